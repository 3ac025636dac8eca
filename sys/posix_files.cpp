// Folder and file operations on POSIX systems.

#include "sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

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

namespace {

// Opens a regular file for reading without blocking: a pipe with no writer, or a device, would
// hold an ordinary open; opened non-blocking they are seen and refused before any read. The
// descriptor and the file's size, or -1.
int openRegularFile(const std::string& path, uint64_t* size) noexcept {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    close(fd);
    return -1;
  }
  *size = uint64_t(st.st_size);
  return fd;
}

// Reads up to length bytes from fd into into; false on a read error.
bool readUpTo(int fd, uint8_t* into, size_t length, size_t* got) noexcept {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = read(fd, into + done, length - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n == 0) {
      break;  // the file shrank meanwhile
    } else if (errno != EINTR) {
      return false;
    }
  }
  *got = done;
  return true;
}

}  // namespace

bool readRegularFile(const std::string& path, uint64_t maxBytes, std::unique_ptr<uint8_t[]>* data,
                     size_t* size) noexcept {
  uint64_t fileSize = 0;
  const int fd = openRegularFile(path, &fileSize);
  if (fd < 0) return false;
  std::unique_ptr<uint8_t[]> bytes;
  size_t got = 0;
  bool ok = fileSize <= maxBytes && fileSize <= SIZE_MAX;
  if (ok) {
    bytes.reset(new (std::nothrow) uint8_t[fileSize ? size_t(fileSize) : 1]);
    ok = bytes != nullptr && readUpTo(fd, bytes.get(), size_t(fileSize), &got);
  }
  close(fd);
  if (!ok) return false;
  *data = std::move(bytes);
  *size = got;
  return true;
}

bool readRegularFileStart(const std::string& path, void* into, size_t capacity,
                          size_t* got) noexcept {
  uint64_t fileSize = 0;
  const int fd = openRegularFile(path, &fileSize);
  if (fd < 0) return false;
  const size_t length = fileSize < capacity ? size_t(fileSize) : capacity;
  const bool ok = readUpTo(fd, static_cast<uint8_t*>(into), length, got);
  close(fd);
  return ok;
}

int64_t modificationTime(const std::string& path) noexcept {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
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
  // The first failure's errno is the cause; removing the temporary must not change it.
  const auto fail = [&temporary](int cause) {
    removeFile(temporary);
    errno = cause;
    return false;
  };
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int cause = errno;
    close(fd);
    return fail(cause);
  }
  bool written = false;
  errno = 0;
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
  int cause = written ? 0 : (errno != 0 ? errno : EIO);
  const bool closed = std::fclose(file) == 0;
  if (cause == 0 && !closed) cause = errno;
  if (cause == 0 && !renameFile(temporary, path)) cause = errno;
  if (cause != 0) return fail(cause);
  syncFolderOf(path);  // the file is in place either way; this only makes the rename last
  return true;
}

namespace {

// The process id of a temporary name stemName.<pid>-<serial>, or 0 when name is not one.
long temporaryOwner(const std::string& name, const std::string& stemName) {
  if (name.size() <= stemName.size() + 1 || name.compare(0, stemName.size(), stemName) != 0 ||
      name[stemName.size()] != '.')
    return 0;
  const char* p = name.c_str() + stemName.size() + 1;
  long pid = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 10; ++p, ++digits) pid = pid * 10 + (*p - '0');
  if (digits == 0 || *p != '-' || p[1] == '\0') return 0;
  for (++p; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return 0;
  return pid;
}

}  // namespace

bool isStaleTemporary(const std::string& name, const std::string& stemName) {
  const long pid = temporaryOwner(name, stemName);
  // A process that runs (or exists under another user: EPERM) may still rename its file.
  return pid > 0 && pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void removeStaleTemporaries(const std::string& temporaryStem) {
  const size_t slash = temporaryStem.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : temporaryStem.substr(0, slash + 1);
  const std::string stemName = temporaryStem.substr(slash == std::string::npos ? 0 : slash + 1);
  std::vector<std::string> stale;
  try {
    listFolder(folder, [&](const char* name) {
      if (isStaleTemporary(name, stemName)) stale.emplace_back(folder + name);
      return true;
    });
  } catch (const std::bad_alloc&) {
    // Only tidying: what was found so far goes.
  }
  for (const std::string& path : stale) removeFile(path);
}

FolderLock::FolderLock(const std::string& folder, double timeoutSeconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0));
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    // O_DIRECTORY refuses anything else before it is opened; links are followed on purpose.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      error_ = errno;
      state_ = State::kFailed;
      return;
    }
    int result;
    while ((result = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EWOULDBLOCK &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(pause);
      if (pause < std::chrono::milliseconds(2)) pause *= 2;
    }
    if (result != 0) {
      const bool busy = errno == EWOULDBLOCK;
      error_ = busy ? 0 : errno;
      state_ = busy ? State::kBusy : State::kFailed;
      close(fd);
      return;
    }
    // The lock counts only while the path still reaches the folder that was locked.
    struct stat held, now;
    if (fstat(fd, &held) == 0 && stat(folder.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
        now.st_ino == held.st_ino) {
      fd_ = fd;
      state_ = State::kLocked;
      return;
    }
    close(fd);
    if (Clock::now() >= deadline) {
      state_ = State::kBusy;
      return;
    }
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // closing the only descriptor of the open file releases the lock
}

}  // namespace sys
