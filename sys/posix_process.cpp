// Starting programs on POSIX systems: fork and exec without a shell.

#include "sys/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "sys/environment.h"

extern char** environ;

namespace sys {
namespace {

// argv as the C array exec wants; the strings stay owned by the vector.
std::vector<char*> cArguments(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  out.reserve(argv.size() + 1);
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

bool isExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

pid_t waitFor(pid_t pid, int* status) {
  pid_t done;
  do {
    done = waitpid(pid, status, 0);
  } while (done < 0 && errno == EINTR);
  return done;
}

}  // namespace

std::string findProgram(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::string();
  const std::string path = environmentVariable("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') {  // relative entries would depend on the cwd
      const std::string candidate = folder + "/" + name;
      if (isExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

bool startDetached(const std::vector<std::string>& argv) noexcept {
  try {
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return false;
    std::vector<char*> args = cArguments(argv);
    char** env = environ;
    // Between fork and exec only async-signal-safe calls: the host has other threads.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      const pid_t grandchild = fork();
      if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
      setsid();
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
      }
      close_range(3, ~0U, 0);
      execve(args[0], args.data(), env);
      _exit(127);
    }
    int status = 0;
    return waitFor(child, &status) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  } catch (...) {  // allocation of the argument array
    return false;
  }
}

ProgramResult runProgram(const std::vector<std::string>& argv, size_t maxOutputBytes,
                         const std::function<void()>& idle) {
  ProgramResult result;
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return result;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> args = cArguments(argv);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return result;
  }
  result.started = true;
  char buffer[4096];
  for (;;) {
    pollfd fd{pipeEnds[0], POLLIN, 0};
    const int ready = poll(&fd, 1, 50);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
      if (n == 0) break;  // the program closed its output: it is ending
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        break;
      }
      const size_t room = maxOutputBytes - result.output.size();
      result.output.append(buffer, size_t(n) < room ? size_t(n) : room);
    }
    if (idle) idle();
  }
  close(pipeEnds[0]);
  int status = 0;
  if (waitFor(pid, &status) == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

}  // namespace sys
