#pragma once
// A private X server for one test process: Xvfb on a display number it picks itself
// (-displayfd), with $DISPLAY pointing at it while the object lives. Tests skip with the
// reason when Xvfb is not installed or does not start.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sys/process.h"

extern char** environ;

namespace testing_support {

class PrivateXServer {
 public:
  explicit PrivateXServer(const char* screen = "1280x1024x24") {
    const std::string xvfb = sys::findProgram("Xvfb");
    if (xvfb.empty()) {
      reason_ = "Xvfb is not installed";
      return;
    }
    int ends[2];
    if (pipe(ends) != 0) {
      reason_ = "no pipe";
      return;
    }
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(ends[1]);
    std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
      close(ends[0]);
      pid_ = -1;
      reason_ = "Xvfb did not start";
      return;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd p{ends[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(ends[0]);
    if (number.empty()) {
      reason_ = "Xvfb gave no display";
      return;
    }
    if (const char* old = std::getenv("DISPLAY")) oldDisplay_ = old, hadDisplay_ = true;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    available_ = true;
  }
  ~PrivateXServer() {
    if (available_) {
      if (hadDisplay_) setenv("DISPLAY", oldDisplay_.c_str(), 1);
      else unsetenv("DISPLAY");
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  bool available() const { return available_; }
  const std::string& reason() const { return reason_; }

 private:
  pid_t pid_ = -1;
  bool available_ = false;
  bool hadDisplay_ = false;
  std::string oldDisplay_;
  std::string reason_;
};

}  // namespace testing_support
