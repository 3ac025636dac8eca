#pragma once
// Fixtures for the safe-write tests: symbolic links planted where sys::replaceFile puts its
// temporaries, and a file-size limit that makes a write fail even for the superuser.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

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

}  // namespace testing_support
