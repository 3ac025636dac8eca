#pragma once
// Folder and file operations that report failure through their result and never throw.
// Paths are narrow strings handed to the system as they are.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace sys {

// Calls visit with the name of every entry of folder except "." and "..", in the order the
// system lists them, until visit returns false. An entry that cannot be read ends the listing
// as if the folder held no more. False when the folder cannot be opened. Throws only what
// visit throws.
bool listFolder(const std::string& folder, const std::function<bool(const char* name)>& visit);

// True when path names a directory, following symbolic links; false also when its status
// cannot be read.
bool isDirectory(const std::string& path) noexcept;

// Removes a file (never a directory); true on success, else errno tells why.
bool removeFile(const std::string& path) noexcept;

// Renames from to to, replacing a file of that name; true on success.
bool renameFile(const std::string& from, const std::string& to) noexcept;

// Every file that comes from outside is read through the two calls below. They open path
// without blocking and take only a regular file (links followed): a folder, device, pipe or
// socket put in a file's place could block the caller or never end, and is refused at once.

// Reads the whole of a regular file of at most maxBytes bytes into *data (*size bytes). False,
// with nothing read, when path cannot be opened, names anything but a regular file, is larger
// than maxBytes, or the memory cannot be had. A file that shrinks while it is read gives the
// bytes that were there.
bool readRegularFile(const std::string& path, uint64_t maxBytes, std::unique_ptr<uint8_t[]>* data,
                     size_t* size) noexcept;

// The same for the start of a regular file of any size: up to capacity bytes into into
// (*got bytes); the rest of the file is never read.
bool readRegularFileStart(const std::string& path, void* into, size_t capacity,
                          size_t* got) noexcept;

// The modification time of path in nanoseconds, or -1 when its status cannot be read.
int64_t modificationTime(const std::string& path) noexcept;

// Replaces the file at path without ever leaving it half written: write fills a new
// temporary file, and only when it reports success and the data is flushed to the disk and
// closed is the temporary renamed over path (and the folder synced). On any failure the
// temporary is removed, path keeps its old contents and the result is false, with errno
// telling why (ENOSPC for a full disk, EACCES or EROFS for a folder that takes no files).
//
// Every call makes its own temporary, temporaryStem + "." + process id + "-" + a serial
// number, created exclusively: an existing entry of that name (a symbolic link included) is
// never opened or followed, the next name is tried instead. So writers in several threads or
// processes never share a temporary. temporaryStem must lie in path's folder.
bool replaceFile(const std::string& path, const std::string& temporaryStem,
                 const std::function<bool(std::FILE* file)>& write);

// True when name (a file name without folder) is a temporary that replaceFile made for the
// stem's file name (stemName + "." + process id + "-" + serial) in a process that no longer
// runs: a save cut short by a crash, which nothing will ever rename.
bool isStaleTemporary(const std::string& name, const std::string& stemName);

// Removes the stale temporaries of temporaryStem from its folder.
void removeStaleTemporaries(const std::string& temporaryStem);

// An advisory lock on a folder, exclusive among the threads and processes that lock the same
// folder. The folder itself is locked, so every path that reaches it (through symbolic links,
// say) shares one lock, and taking it needs no more than read access: no lock file that one
// user creates and another cannot open. A lock whose path was pointed at another folder while
// it was being taken is taken again on that folder.
class FolderLock {
 public:
  enum class State {
    kLocked,
    kBusy,    // another holder kept it for the whole wait
    kFailed,  // the folder cannot be opened (error() tells why)
  };
  // Waits at most timeoutSeconds (0: one try) for the lock.
  FolderLock(const std::string& folder, double timeoutSeconds);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  bool locked() const { return state_ == State::kLocked; }
  int error() const { return error_; }  // errno of a failure, else 0

 private:
  int fd_ = -1;
  State state_ = State::kFailed;
  int error_ = 0;
};

}  // namespace sys
