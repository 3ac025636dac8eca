#pragma once
// Starting other programs directly (never through a shell): detached, or followed with their
// standard output collected.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sys {

// The full path of an executable file name found in $PATH, "" when there is none.
std::string findProgram(const std::string& name);

// Starts the program argv[0] (a full path) with the rest of argv as its arguments and returns
// without waiting for it: an intermediate child starts it and exits at once, so nothing is
// left to reap. Its standard streams go to /dev/null and it inherits no other descriptors.
// False when it could not be started.
bool startDetached(const std::vector<std::string>& argv) noexcept;

// A program started with its standard output in a pipe and followed without waiting: its
// owner reads the output as it comes and learns of the program's end by polling (on a timer,
// or when outputDescriptor is readable), so the calling thread never blocks on it.
// Threads: one thread at a time.
class ChildProgram {
 public:
  // Starts argv[0] (a full path) with the rest of argv as its arguments, its standard input
  // from /dev/null, in a process group of its own, inheriting no other descriptors. At most
  // maxOutputBytes of its output are kept; the rest is read and dropped, so it never blocks
  // on a full pipe. Null when it could not be started.
  static std::unique_ptr<ChildProgram> start(const std::vector<std::string>& argv,
                                             size_t maxOutputBytes);
  // A program still running is killed with its process group and reaped.
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Readable when output waits; -1 once the output has closed.
  int outputDescriptor() const { return pipe_; }
  // Reads the output that waits and reaps the program when it has ended, never waiting. True
  // once it has ended; then everything it wrote before its end has been read. A program that
  // closes its output early is still running until it ends.
  bool poll();
  // The exit code once it has ended; -1 when it ended by a signal or someone else reaped it.
  int exitStatus() const { return exitStatus_; }
  const std::string& output() const { return output_; }

 private:
  explicit ChildProgram(size_t maxOutputBytes) : maxOutputBytes_(maxOutputBytes) {}
  void readOutput();
  void closeOutput();

  int pid_ = -1;
  int pipe_ = -1;  // the read end of the program's standard output, -1 once closed
  size_t maxOutputBytes_;
  std::string output_;
  bool ended_ = true;  // until the program runs
  int exitStatus_ = -1;
};

}  // namespace sys
