#pragma once
// Starting other programs directly (never through a shell): detached, or waited for with
// their standard output collected.

#include <cstddef>
#include <functional>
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

struct ProgramResult {
  bool started = false;
  int exitStatus = -1;  // the exit code, -1 when it ended by a signal
  std::string output;   // standard output, at most the asked number of bytes
};

// Runs argv[0] (a full path) and waits for it, collecting up to maxOutputBytes of its
// standard output (the rest is read and dropped, so the program never blocks on it). idle is
// called about every 50 ms while it runs (a modal loop keeps its window alive from there).
ProgramResult runProgram(const std::vector<std::string>& argv, size_t maxOutputBytes,
                         const std::function<void()>& idle);

}  // namespace sys
