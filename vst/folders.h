#pragma once
// The folders the shell hands to the runtime: where gmem blocks and preset files live.
// Overrides come from the environment; the defaults lie under the application-data folder.

#include <string>

namespace jsfx::vst3 {

// JSFX_GMEM_DIR when set (even empty); else <application data>/Halvik/JSFX; else "".
std::string gmemDirectory();
// HALVIK_PRESETS_DIR when set; else <application data>/Halvik Audio/Presets; else "".
std::string presetsDirectory();

}  // namespace jsfx::vst3
