// Folder and file operations on POSIX systems.

#include "sys/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace sys {

namespace {
struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
}  // namespace

bool listFolder(const std::string& folder, const std::function<bool(const char* name)>& visit) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return false;
  // readdir gives null both at the end and on an error; either way the listing ends.
  while (const dirent* entry = readdir(dir.get())) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (!visit(name)) break;
  }
  return true;
}

bool isDirectory(const std::string& path) noexcept {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool removeFile(const std::string& path) noexcept { return unlink(path.c_str()) == 0; }

bool renameFile(const std::string& from, const std::string& to) noexcept {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool replaceFile(const std::string& path, const std::string& temporary,
                 const std::function<bool(std::FILE* file)>& write) {
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = write(file);
  const bool closed = std::fclose(file) == 0;
  if (written && closed && renameFile(temporary, path)) return true;
  removeFile(temporary);
  return false;
}

}  // namespace sys
