// Starting programs on POSIX systems: fork and exec without a shell.

#include "sys/process.h"

#include <fcntl.h>
#include <signal.h>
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

std::unique_ptr<ChildProgram> ChildProgram::start(const std::vector<std::string>& argv,
                                                 size_t maxOutputBytes) {
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return nullptr;
  // Everything that allocates comes first: once the program runs, nothing may throw.
  std::vector<char*> args = cArguments(argv);
  std::unique_ptr<ChildProgram> made(new ChildProgram(maxOutputBytes));
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return nullptr;
  fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A group of its own, so that ending the program also ends whatever it started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return nullptr;
  }
  made->pid_ = pid;
  made->pipe_ = pipeEnds[0];
  made->ended_ = false;
  return made;
}

ChildProgram::~ChildProgram() {
  if (!ended_) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);  // also when it has left its group, so the wait below ends
    int status = 0;
    waitFor(pid_, &status);
  }
  closeOutput();
}

// At most a few pipe-fulls per call, so a program that writes without end cannot hold the
// caller; it waits on the full pipe until the next call.
void ChildProgram::readOutput() {
  char buffer[16384];
  for (int reads = 0; pipe_ >= 0 && reads < 16; ++reads) {
    const ssize_t n = read(pipe_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {  // closed, or broken
      closeOutput();
      return;
    }
    const size_t room = maxOutputBytes_ - output_.size();
    output_.append(buffer, size_t(n) < room ? size_t(n) : room);
  }
}

void ChildProgram::closeOutput() {
  if (pipe_ < 0) return;
  close(pipe_);
  pipe_ = -1;
}

bool ChildProgram::poll() {
  if (ended_) return true;
  readOutput();
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return false;  // still running
  // Ended (or reaped by someone else, when the host reaps every child itself).
  ended_ = true;
  if (done == pid_ && WIFEXITED(status)) exitStatus_ = WEXITSTATUS(status);
  readOutput();  // what it wrote before it ended; a descendant holding the pipe is not waited for
  closeOutput();
  return true;
}

}  // namespace sys
