// Folder settings from the environment and the application-data folder.

#include "vst/folders.h"

#include "sys/environment.h"

namespace jsfx::vst3 {
namespace {

// Gives "" when the application-data folder is unknown; without this check the result would be "/"
// plus relative, a path at the filesystem root.
std::string underApplicationData(const char* relative) {
  const std::string base = sys::applicationDataFolder();
  if (base.empty()) return std::string();
  return base + "/" + relative;
}

}  // namespace

std::string gmemDirectory() {
  // Whether the variable is set is checked apart from its value, so a variable set to "" still
  // wins and yields "".
  if (sys::environmentVariableSet("JSFX_GMEM_DIR")) return sys::environmentVariable("JSFX_GMEM_DIR");
  return underApplicationData("Halvik/JSFX");
}

std::string presetsDirectory() {
  if (sys::environmentVariableSet("HALVIK_PRESETS_DIR"))
    return sys::environmentVariable("HALVIK_PRESETS_DIR");
  return underApplicationData("Halvik Audio/Presets");
}

std::string preferencesDirectory() {
  if (sys::environmentVariableSet("JSFX_PREFERENCES_DIR"))
    return sys::environmentVariable("JSFX_PREFERENCES_DIR");
  return underApplicationData("Halvik/JSFX");
}

}  // namespace jsfx::vst3
