#pragma once
// The ways a presets folder keeps a change from being made, for the tests of what the user is
// told: another host holding the folder's lock, a full disk, and a folder the user may not
// write (as an unprivileged user: permissions do not bind the superuser).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "sys/files.h"
#include "tests/support/file_traps.h"

namespace testing_support {

// Another host in the middle of a step on the folder: its lock, taken as every process of
// the module takes it, held while this lives.
class HeldFolder {
 public:
  explicit HeldFolder(const std::string& folder) : lock_(folder, 0) {}
  bool held() const { return lock_.locked(); }

 private:
  sys::FolderLock lock_;
};

// Another host, in a process of its own, in the middle of a step on the folder: it takes the
// folder's lock as every process of the module takes it and keeps it until letGo() (or the
// end of this object); an alarm ends it should this process never let it go.
class FolderHeldByAnotherProcess {
 public:
  explicit FolderHeldByAnotherProcess(const std::string& folder) {
    int ready[2], release[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    if (pipe2(release, O_CLOEXEC) != 0) {
      close(ready[0]), close(ready[1]);
      return;
    }
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      alarm(60);
      close(ready[0]);
      close(release[1]);
      const sys::FolderLock lock(folder, 0);
      const char held = lock.locked() ? 1 : 0;
      if (write(ready[1], &held, 1) != 1) _exit(2);
      char unused;
      while (read(release[0], &unused, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char held = 0;
    held_ = pid_ > 0 && read(ready[0], &held, 1) == 1 && held == 1;
    close(ready[0]);
  }
  ~FolderHeldByAnotherProcess() { letGo(); }
  FolderHeldByAnotherProcess(const FolderHeldByAnotherProcess&) = delete;
  FolderHeldByAnotherProcess& operator=(const FolderHeldByAnotherProcess&) = delete;

  bool held() const { return held_; }
  // The other host lets go and ends; it has, by the time this returns.
  void letGo() {
    if (release_ >= 0) close(release_), release_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0), pid_ = -1;
    held_ = false;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;  // its end closed lets the other host go
  bool held_ = false;
};

// A full disk, as far as this process's writes go: no file grows past a few bytes (EFBIG)
// while this lives.
struct FullDisk : FileSizeLimit {
  FullDisk() : FileSizeLimit(64) {}
};

constexpr int kCannotChangeUser = 77;

// Runs body in a child process as an unprivileged user; 0 when it answered true, 1 when
// false, kCannotChangeUser when the user could not be changed, -1 when it did not exit.
inline int asAnotherUser(const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(60);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(kCannotChangeUser);
    if (geteuid() == 0) _exit(kCannotChangeUser);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
