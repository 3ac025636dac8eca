#pragma once
// The ways a presets folder keeps a change from being made, for the tests of what the user is
// told: another host holding the folder's lock, a full disk, and a folder the user may not
// write (as an unprivileged user: permissions do not bind the superuser).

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
