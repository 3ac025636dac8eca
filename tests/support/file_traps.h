#pragma once
// Fixtures for the file-safety tests: symbolic links planted where sys::replaceFile puts its
// temporaries, a file-size limit that makes a write fail even for the superuser, and pipes and
// devices where a reader expects a file.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

// Links at the temporary stem itself and at the first names a fresh process tries for it
// (stem.<pid>-<serial>), all pointing at victim, a file outside the folder.
class TemporaryTraps {
 public:
  static constexpr int kCount = 16;  // fewer than the names replaceFile tries before giving up

  TemporaryTraps(const std::string& stem, const std::string& victim) : victim_(victim) {
    std::ofstream(victim) << kContent;
    plant(stem);
    for (int i = 0; i < kCount; ++i) plant(stem + "." + std::to_string(long(getpid())) + "-" + std::to_string(i));
  }

  // The victim still holds its text and every link is still a link to it.
  bool intact() const {
    std::ifstream in(victim_);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (text != kContent) return false;
    for (const std::string& link : links_) {
      std::error_code ec;
      if (!std::filesystem::is_symlink(link, ec) || std::filesystem::read_symlink(link, ec) != victim_)
        return false;
    }
    return true;
  }

 private:
  static constexpr const char* kContent = "outside the folder";
  void plant(const std::string& link) {
    std::error_code ec;
    std::filesystem::create_symlink(victim_, link, ec);
    if (!ec) links_.push_back(link);
  }
  std::string victim_;
  std::vector<std::string> links_;
};

// Files this process writes cannot grow past bytes while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousSignal_ = signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousSignal_)(int) = SIG_DFL;
};

// Runs body in a child process that an alarm ends after seconds, so that a hang (a blocking
// open, an endless read) fails the test instead of holding it. Body returns true for success.
// True when the child exited on its own with body's success.
template <typename Body>
bool succeedsInChildWithin(unsigned seconds, Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The things that may stand where a file is expected and would hold an ordinary open or read:
// a pipe without a writer, a link to one, and a link to an endless device.
enum class Blocking { kPipe, kLinkToPipe, kLinkToDevice };
constexpr Blocking kBlockingKinds[] = {Blocking::kPipe, Blocking::kLinkToPipe,
                                       Blocking::kLinkToDevice};

// Makes one at path (a link's pipe lives beside it, at path + ".pipe"); removeBlocking takes
// both away again.
inline void plantBlocking(Blocking kind, const std::string& path) {
  std::error_code ec;
  if (kind == Blocking::kPipe) mkfifo(path.c_str(), 0644);
  if (kind == Blocking::kLinkToPipe) {
    mkfifo((path + ".pipe").c_str(), 0644);
    std::filesystem::create_symlink(path + ".pipe", path, ec);
  }
  if (kind == Blocking::kLinkToDevice) std::filesystem::create_symlink("/dev/zero", path, ec);
}
inline void removeBlocking(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::remove(path + ".pipe", ec);
}

}  // namespace testing_support
