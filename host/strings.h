// UTF-16 texts of the VST3 interfaces to and from UTF-8.
#pragma once
#include <string>
#include "pluginterfaces/base/ftypes.h"

namespace vsthost {

// Stops at the first 0 unit or after `maxUnits`; lone surrogates become U+FFFD.
std::string utf16ToUtf8(const Steinberg::char16* text, size_t maxUnits);
// Writes at most capacity - 1 units and a terminating 0; bad bytes become U+FFFD.
void utf8ToUtf16(const std::string& text, Steinberg::char16* out, size_t capacity);

}  // namespace vsthost
