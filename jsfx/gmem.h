#pragma once
// jsfx::GMem: the gmem block of 1,048,576 doubles shared by every program of the process that
// names the same gmem, found through a process-wide map and kept in a file in the gmem folder.

#include <cstddef>
#include <memory>
#include <string>

namespace jsfx {

class Program;

// Which programs hold a block is counted under the gmem lock, not by the shared pointer:
// the release of the last holder saves the file in the same locked step that makes the next
// attach of the name start a new block, so that attach either shares this block or reads
// the file the last holder wrote.
class GMem {
 public:
  static constexpr size_t kSize = 0x100000;

  GMem() = default;
  GMem(const GMem&) = delete;
  GMem& operator=(const GMem&) = delete;
  ~GMem();  // frees the block; the file was written when the last holder let go

  // Writes the block to its file now. Call with the gmem lock held (see Program::flushGmem).
  // The file is replaced only once the whole new content was written and closed.
  bool saveToFile() const;

  std::string path;          // "" when no gmem folder was set at creation: never written
  double* block = nullptr;   // kSize zeroed doubles, or null when allocation failed
  int holders = 0;           // attached programs, guarded by the gmem lock
};

// Attaches the program to the process-wide block of that name (null counts as ""), releasing
// its earlier block.
void attachGmem(Program* program, const char* name);
// Lets the program's block go (the program's destructor calls it); the last holder writes
// the file.
void releaseGmem(Program* program);
// The gmem element at index, or the program's dummy variable.
double* gmem(Program* program, double* index);
// Sets the process-wide gmem folder; blocks made earlier keep their path.
void setGmemDirectory(const std::string& folder);
// The file name for a gmem name: unsafe bytes become "_", "" becomes "default".
std::string gmemFileName(const std::string& name);

// For tests: called at the start of every releaseGmem, before the gmem lock is taken, so a
// test can run an attach of the same name at exactly that moment. Null: no call.
void setGmemReleaseHook(void (*hook)());

}  // namespace jsfx
