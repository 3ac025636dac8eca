#pragma once
// How presets are named on disk: the slot prefix, the category folder's name, the preset's name
// built from character codes, and which directory entries belong to a slot.

#include <cstdint>
#include <string>

namespace jsfx {

constexpr char kPresetExtension[] = ".hkpreset";
// A save's temporary file starts with the slot prefix and this ("01 .writing"); the safe-write
// helper makes each one unique. It never ends with the extension, so it is never a preset.
constexpr char kPresetTemporarySuffix[] = ".writing";

// The slot number plus one, at least two digits, and a blank: "01 " for slot 0. Taken in 64
// bits so that the largest slot gives "2147483648 ".
std::string presetFilePrefix(int64_t slot);

// The folder name of a category: the category when given and not empty, else the gmem name;
// reserved characters and NUL bytes become "_"; a name of dots only becomes as many "_" (so it
// never names the presets folder or its parent); an empty result is "default".
std::string presetCategoryName(const std::string* category, const std::string& gmemName);

// A preset's name from up to length character codes: stops at the first code that is not a
// positive 32-bit integer; codes outside printable ASCII and reserved characters become "_";
// trailing blanks and dots are cut; nothing left gives "User " and the slot number plus one.
std::string presetNameFromCodes(const double* codes, uint32_t length, int32_t slot);

// True when a directory entry's name is a preset file of the slot with this prefix: longer than
// the prefix plus the extension, beginning with the prefix and ending with the extension (bytes
// compared exactly).
bool isPresetFileOf(const std::string& fileName, const std::string& prefix);

// folder/component, without doubling a trailing slash.
std::string joinPath(const std::string& folder, const std::string& component);

}  // namespace jsfx
