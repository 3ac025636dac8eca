#pragma once
// The preset store's built-ins: numbered presets kept as files, one folder per category under
// the process-wide presets folder, copied to and from the program's gmem block.
//
// Each call is one step on its category folder (preset_folder.h): serialised with every other
// step of the process and of other processes, and it may wait for them. The built-ins run on
// the thread of the calling section; they do file work, so no section that the audio thread
// waits for may call them.

#include "jsfx/builtins/preset_folder.h"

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

}  // namespace jsfx
