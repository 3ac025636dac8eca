// Environment variables and folders on POSIX systems.

#include "sys/environment.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sys {

std::string environmentVariable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool environmentVariableSet(const char* name) { return std::getenv(name) != nullptr; }

std::string applicationDataFolder() {
  std::string appData = environmentVariable("APPDATA");
  // A set but empty variable counts as unset, so the search falls through to the next source.
  if (!appData.empty()) return appData;
  std::string xdg = environmentVariable("XDG_DATA_HOME");
  if (!xdg.empty()) return xdg;
  std::string home = environmentVariable("HOME");
  if (!home.empty()) return home + "/.local/share";
  return std::string();
}

bool createFolders(const std::string& path) noexcept {
  // An empty path fails at once and leaves errno as it was.
  if (path.empty()) return false;
  try {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The cause is saved first because is_directory reuses ec and would overwrite it.
    const int cause = ec ? ec.value() : 0;
    // An existing directory counts as success even when create_directories reported an error.
    if (std::filesystem::is_directory(path, ec)) return true;
    // With no reported error but no directory at path, ENOTDIR is the cause.
    errno = cause != 0 ? cause : ENOTDIR;
    return false;
  } catch (...) {  // allocation failure inside the filesystem library
    errno = ENOMEM;
    return false;
  }
}

}  // namespace sys
