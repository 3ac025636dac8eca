// The thread-local switch to the C locale used by the formatting engine.

#include "jsfx/builtins/format_locale.h"

namespace jsfx {
namespace {
locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}
}  // namespace

CLocaleScope::CLocaleScope() {
  if (const locale_t c = cLocale()) previous_ = uselocale(c);
}

CLocaleScope::~CLocaleScope() {
  if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
}

}  // namespace jsfx
