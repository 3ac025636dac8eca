// jsfx::GMem: the process-wide map of gmem blocks and their files.

#include "jsfx/gmem.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "jsfx/program.h"
#include "sys/files.h"
#include "sys/memory.h"
#include "sys/module_lifetime.h"

namespace jsfx {

namespace {

// The mutex guards the map, the folder, the reading of files and every write of a block's file.
// They outlast every static destructor: the last program of a block may go during the
// process's exit (a host releasing its instances from its own static destructors) and writes
// the block's file then.
struct GMemBlocks {
  std::mutex mutex;
  std::string folder;
  std::map<std::string, std::weak_ptr<GMem>> blocks;
};
std::mutex& gmemMutex() { return sys::moduleLifetime<GMemBlocks>().mutex; }
std::string& gmemFolder() { return sys::moduleLifetime<GMemBlocks>().folder; }
std::map<std::string, std::weak_ptr<GMem>>& gmemBlocks() {
  return sys::moduleLifetime<GMemBlocks>().blocks;
}

constexpr size_t kBlockBytes = GMem::kSize * sizeof(double);

// Whole values from the start of the file; a short file leaves the rest at zero, a trailing
// partial value is not taken and bytes beyond the block are never read. A file that is not a
// regular file (a pipe or device in its place) is not read at all.
void readBlock(GMem& g) {
  size_t got = 0;
  if (!sys::readRegularFileStart(g.path, g.block, kBlockBytes, &got)) got = 0;
  const size_t whole = got / sizeof(double);
  if (whole < GMem::kSize) g.block[whole] = 0.0;
}

}  // namespace

std::string gmemFileName(const std::string& name) {
  if (name.empty()) return "default";
  std::string out = name;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool keep = (u < 0x80 && std::isalnum(u)) || c == '-' || c == '_';
    if (!keep) c = '_';
  }
  return out;
}

GMem::~GMem() { sys::releaseReserved(block, kBlockBytes); }

bool GMem::saveToFile() const {
  if (path.empty() || block == nullptr) return false;
  size_t n = kSize;
  while (n > 0 && block[n - 1] == 0.0) --n;
  // Through a sibling file renamed over the old one, so a full disk or a cut write leaves the
  // previous bank intact.
  const std::string temporary = path + ".tmp";
  sys::removeStaleTemporaries(temporary);  // left by a process that died while saving
  return sys::replaceFile(path, temporary, [this, n](std::FILE* f) {
    return std::fwrite(block, sizeof(double), n, f) == n;
  });
}

namespace {

std::atomic<void (*)()> releaseHook{nullptr};

// Drops the program's hold on its block, with the gmem lock held; the last holder saves.
// Returns the program's reference, to be let go after the lock (freeing 8 MiB takes time).
std::shared_ptr<GMem> dropHold(Program* program) {
  std::shared_ptr<GMem> held = std::move(program->gmem);
  if (held && held->holders > 0 && --held->holders == 0) held->saveToFile();
  return held;
}

}  // namespace

void attachGmem(Program* program, const char* name) {
  const std::string key = name ? name : "";
  program->gmemName = key;
  std::shared_ptr<GMem> previous;
  std::lock_guard<std::mutex> lock(gmemMutex());
  std::weak_ptr<GMem>& entry = gmemBlocks()[key];
  std::shared_ptr<GMem> block = entry.lock();
  // A block whose holders are gone has saved its file, even while a stray reference keeps
  // its memory: the name starts over from that file.
  if (!block || block->holders == 0) {
    block = std::make_shared<GMem>();
    block->block = static_cast<double*>(sys::reserveZeroed(kBlockBytes));
    if (!gmemFolder().empty()) {
      block->path = gmemFolder() + "/" + gmemFileName(key) + ".gmem";
      if (block->block) readBlock(*block);
    }
    entry = block;
  }
  ++block->holders;  // before the earlier hold goes, so re-attaching one name never saves
  previous = dropHold(program);
  program->gmem = std::move(block);
  // previous is let go after the lock: it was declared before the lock guard.
}

void releaseGmem(Program* program) {
  if (void (*hook)() = releaseHook.load()) hook();
  std::shared_ptr<GMem> dropped;
  std::lock_guard<std::mutex> lock(gmemMutex());
  dropped = dropHold(program);
}

void setGmemReleaseHook(void (*hook)()) { releaseHook.store(hook); }

double* gmem(Program* program, double* index) {
  const uint32_t i = toMemoryIndex(*index);
  GMem* g = program->gmem.get();
  if (g == nullptr || g->block == nullptr || i >= GMem::kSize) return &program->dummy;
  return &g->block[i];
}

void setGmemDirectory(const std::string& folder) {
  std::lock_guard<std::mutex> lock(gmemMutex());
  gmemFolder() = folder;
}

void Program::flushGmem() {
  std::lock_guard<std::mutex> lock(gmemMutex());
  if (gmem) gmem->saveToFile();
}

}  // namespace jsfx
