#pragma once
// The preset store: numbered presets kept as files, one folder per category under the
// process-wide presets folder, copied to and from the program's gmem block.
//
// One process-wide lock serialises every call below, including its folder listing and file
// work. The built-ins run on the thread of the calling section (here the user-interface
// thread); callers that hold an instance lock take it before this one, never after.

#include <cstdint>
#include <string>

namespace jsfx {

class Program;

// preset_save(slot, base, count, name index, name length [, category]): writes gmem[base ..
// base + count - 1] as the file of slot 0 .. 98, named after the character codes at gmem[name
// index ..]; count 0 removes the slot's files. 1 on success, 0 otherwise.
double preset_save(Program* program, int argc, double** argv);

// preset_load(slot, base, maximum [, category]): reads the slot's file into gmem[base ..], at
// most maximum values, and zeroes the rest of the maximum. The number of values read, 0 when
// none. A negative slot asks for the category folder: 0 when it is a directory, else -1.
double preset_load(Program* program, int argc, double** argv);

// How loadPresetSlots found the category folder.
enum class PresetFolderState { kAbsent, kUnlistable, kListed };

// The whole category in one listing of its folder, for a caller that reads every slot at once:
// slot s = 0 .. slotCount - 1 is read as preset_load(s, base + s * stride, maximum, category)
// would read it, and counts[s] receives the number of values read (0 when none). kAbsent when
// no presets folder is set or the category folder is not a directory; kUnlistable when it is
// one but cannot be opened (or memory ran out on the way). In both cases counts is left as it
// was; for kAbsent and a folder that cannot be opened nothing is read.
PresetFolderState loadPresetSlots(Program* program, const double* category, int32_t slotCount,
                                  uint32_t base, uint32_t stride, uint32_t maximum,
                                  uint32_t* counts);

// Sets the presets folder ("" switches the store off). The store never creates it itself; a
// save creates it together with the category folder.
void setPresetsDirectory(const std::string& folder);

// The category folder for a category (null or empty: the gmem name); "" while no presets
// folder is set.
std::string presetFolder(const std::string* category, const std::string& gmemName);

}  // namespace jsfx
