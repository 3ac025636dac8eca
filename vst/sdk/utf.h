#pragma once
// UTF-8 <-> UTF-16 conversion for the texts that cross the VST3 interfaces. Surrogate pairs are
// joined and split; every malformed sequence or unpaired surrogate becomes U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace jsfx::vst3 {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// Reads up to the first zero unit, but never more than maxUnits units.
std::string utf16ToUtf8(const char16_t* text, size_t maxUnits);

// Writes text as UTF-16 into a fixed field of fieldUnits units, cut at a character boundary
// and always zero-terminated (fieldUnits > 0).
void copyUtf8ToField(std::string_view text, char16_t* field, size_t fieldUnits);

}  // namespace jsfx::vst3
