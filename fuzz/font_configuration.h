// fontconfig keeps a little of what it allocates while it parses its configuration files, once
// per process. The fuzzers that draw text load it before their first input with the leak check
// off, so that the check sees only what the runs themselves leave behind.
#pragma once

#include <sanitizer/lsan_interface.h>

#include "font/face_lookup.h"

inline void loadFontConfiguration() {
  __lsan_disable();
  font::findFace("Arial", false, false, nullptr);
  __lsan_enable();
}
