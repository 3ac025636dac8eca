// The string built-ins from two threads on one program, the way @gfx and an audio section
// share a named string: one thread rewrites it, the other copies, formats and measures it.
// Run under ThreadSanitizer to check the string lock.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "jsfx/builtins/strings.h"
#include "string_test_program.h"

namespace {

using namespace strings_test;

TEST(StringsThreads, ReaderSeesWholeValuesWhileWriterRewrites) {
  StringTestProgram program;
  program.set(kNamedB, "%s|%d");
  program.set(3, "short");
  program.set(4, std::string(3000, 'L'));
  std::atomic<bool> done{false};

  const std::string longText(3000, 'L');
  // Every value the writer leaves between two built-ins.
  const std::string values[] = {"",           "short", "shorthello",       "sh",
                                longText, longText + "hello", "LL"};
  auto whole = [&](const std::string& s) {
    for (const std::string& v : values)
      if (s == v) return true;
    return false;
  };

  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      Args copy{kNamedA, double(3 + i % 2)};  // lengths alternate: the buffer is reallocated
      jsfx::strcpy(&program, copy[0], copy[1]);
      Args grow{kNamedA, kLiteralHello};
      jsfx::strcat(&program, grow[0], grow[1]);
      Args cut{kNamedA, 2};
      jsfx::str_setlen(&program, cut[0], cut[1]);
    }
    done = true;
  });

  int torn = 0;
  do {
    Args copy{kTemp0, kNamedA};
    jsfx::strcpy(&program, copy[0], copy[1]);
    Args format{kTemp0 + 1, kNamedB, kNamedA, 7};
    jsfx::sprintf(&program, format.count(), format.refs());
    Args pattern{kLiteralHello, kNamedA};
    jsfx::match(&program, pattern.count(), pattern.refs());
    Args length{kNamedA};
    const double n = jsfx::strlen(&program, length[0]);

    const std::string copied = program.get(kTemp0);
    const std::string formatted = program.get(kTemp0 + 1);
    if (!whole(copied)) ++torn;
    if (formatted.size() < 2 || !whole(formatted.substr(0, formatted.size() - 2)) ||
        formatted.compare(formatted.size() - 2, 2, "|7") != 0)
      ++torn;
    if (n != 0 && n != 2 && n != 5 && n != 10 && n != 3000 && n != 3005) ++torn;
  } while (!done);
  writer.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
