#pragma once
// Runs number formatting and parsing in the C locale on the calling thread, whatever locale
// the host chose for the process (a host's setlocale(LC_ALL, "") would print "2,5" for 2.5).

#include <locale.h>

namespace jsfx {

// Switches the calling thread to the C locale for the scope and back afterwards. Cheap: the
// C locale object is created once and the switch only sets a thread-local pointer.
class CLocaleScope {
 public:
  CLocaleScope();
  ~CLocaleScope();
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace jsfx
