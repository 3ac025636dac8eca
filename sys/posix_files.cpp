// Folder and file operations on POSIX systems.

#include "sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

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

bool readRegularFile(const std::string& path, uint64_t maxBytes, std::unique_ptr<uint8_t[]>* data,
                     size_t* size) noexcept {
  // Non-blocking, so that opening a pipe with no writer returns at once (it is refused next).
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            uint64_t(st.st_size) <= maxBytes && uint64_t(st.st_size) <= SIZE_MAX;
  std::unique_ptr<uint8_t[]> bytes;
  size_t got = 0;
  if (ok) {
    const size_t length = size_t(st.st_size);
    bytes.reset(new (std::nothrow) uint8_t[length ? length : 1]);
    ok = bytes != nullptr;
    while (ok && got < length) {
      const ssize_t n = read(fd, bytes.get() + got, length - got);
      if (n > 0) {
        got += size_t(n);
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        ok = false;
      }
    }
  }
  close(fd);
  if (!ok) return false;
  *data = std::move(bytes);
  *size = got;
  return true;
}

namespace {

// Names already taken (a stale temporary, or anything planted in a shared folder) are passed
// over; this many in a row end the attempt.
constexpr int kTemporaryAttempts = 64;

// Creates the next free temporary of stem for writing. O_EXCL fails on every existing entry,
// a symbolic link included, so the file opened is always a new one inside stem's folder.
int createTemporary(const std::string& stem, std::string* name) {
  static std::atomic<unsigned long> serial{0};
  const std::string unique = stem + "." + std::to_string(long(getpid())) + "-";
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    *name = unique + std::to_string(serial.fetch_add(1, std::memory_order_relaxed));
    const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes a rename in the folder of path durable.
void syncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool replaceFile(const std::string& path, const std::string& temporaryStem,
                 const std::function<bool(std::FILE* file)>& write) {
  std::string temporary;
  const int fd = createTemporary(temporaryStem, &temporary);
  if (fd < 0) return false;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    removeFile(temporary);
    return false;
  }
  bool written = false;
  try {
    written = write(file);
  } catch (...) {
    std::fclose(file);
    removeFile(temporary);
    throw;
  }
  // The data reaches the disk before the rename, so a power cut leaves the old file or the
  // whole new one, never an empty one.
  written = written && std::fflush(file) == 0 && fsync(fd) == 0;
  const bool closed = std::fclose(file) == 0;
  if (written && closed && renameFile(temporary, path)) {
    syncFolderOf(path);  // the file is in place either way; this only makes the rename last
    return true;
  }
  removeFile(temporary);
  return false;
}

}  // namespace sys
