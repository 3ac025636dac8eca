#pragma once
// jsfx::GMem: the gmem block of 1,048,576 doubles shared by every program of the process that
// names the same gmem, found through a process-wide map and kept in a file in the gmem folder.

#include <cstddef>
#include <memory>
#include <string>

namespace jsfx {

class Program;

class GMem {
 public:
  static constexpr size_t kSize = 0x100000;

  GMem() = default;
  GMem(const GMem&) = delete;
  GMem& operator=(const GMem&) = delete;
  // Writes the block to its file (under the gmem lock), then frees it.
  ~GMem();

  // Writes the block to its file now. Call with the gmem lock held (see Program::flushGmem).
  // The file is replaced only once the whole new content was written and closed.
  bool saveToFile() const;

  std::string path;          // "" when no gmem folder was set at creation: never written
  double* block = nullptr;   // kSize zeroed doubles, or null when allocation failed
};

// Attaches the program to the process-wide block of that name (null counts as "").
void attachGmem(Program* program, const char* name);
// The gmem element at index, or the program's dummy variable.
double* gmem(Program* program, double* index);
// Sets the process-wide gmem folder; blocks made earlier keep their path.
void setGmemDirectory(const std::string& folder);
// The file name for a gmem name: unsafe bytes become "_", "" becomes "default".
std::string gmemFileName(const std::string& name);

}  // namespace jsfx
