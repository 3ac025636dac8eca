#pragma once
// Switches the process to a comma-decimal locale for a scope, the way a host's
// setlocale(LC_ALL, "") may, and back to "C" afterwards. The locale is built into the build
// tree (jsfx_use_comma_locale in tests/CMakeLists.txt); without it active() is false.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testing_support {

class CommaLocale {
 public:
  CommaLocale() {
    setenv("LOCPATH", JSFX_TEST_LOCALE_DIR, 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    active_ = active_ && std::strcmp(text, "2,5") == 0;  // the C library itself prints a comma
  }
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace testing_support
