#pragma once
// Environment variables and the user's folders.

#include <string>

namespace sys {

// The variable's value, or "" when it is not set.
std::string environmentVariable(const char* name);
bool environmentVariableSet(const char* name);

// The application-data folder: $APPDATA when set, else $XDG_DATA_HOME, else ~/.local/share;
// "" when none can be found.
std::string applicationDataFolder();

// Creates a folder and its parents; true when it exists afterwards, else errno tells why.
// Never throws.
bool createFolders(const std::string& path) noexcept;

}  // namespace sys
