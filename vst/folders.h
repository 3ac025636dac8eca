#pragma once
// The folders of the shell: where gmem blocks, preset files and the editor's settings live.
// Overrides come from the environment; the defaults lie under the application-data folder.

#include <string>

namespace jsfx::vst3 {

// JSFX_GMEM_DIR when set (even empty); else <application data>/Halvik/JSFX; else "".
std::string gmemDirectory();
// HALVIK_PRESETS_DIR when set; else <application data>/Halvik Audio/Presets; else "".
std::string presetsDirectory();
// Where the editor keeps its zoom file: JSFX_PREFERENCES_DIR when set (an empty value turns
// the file off); else <application data>/Halvik/JSFX; else "" (off).
std::string preferencesDirectory();

}  // namespace jsfx::vst3
