// jsfx::GMem: the process-wide map of gmem blocks and their files.

#include "jsfx/gmem.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "jsfx/program.h"
#include "sys/files.h"
#include "sys/memory.h"

namespace jsfx {

namespace {

// Guards the map, the folder, the reading of files and every write of a block's file.
std::mutex& gmemMutex() {
  static std::mutex m;
  return m;
}
std::string& gmemFolder() {
  static std::string folder;
  return folder;
}
std::map<std::string, std::weak_ptr<GMem>>& gmemBlocks() {
  static std::map<std::string, std::weak_ptr<GMem>> blocks;
  return blocks;
}

constexpr size_t kBlockBytes = GMem::kSize * sizeof(double);

void readBlock(GMem& g) {
  FILE* f = std::fopen(g.path.c_str(), "rb");
  if (f == nullptr) return;
  const size_t got = std::fread(g.block, sizeof(double), GMem::kSize, f);
  std::fclose(f);
  // A short file leaves the rest at zero. fread may have stored the bytes of a trailing
  // partial value; that value is not taken.
  if (got < GMem::kSize) g.block[got] = 0.0;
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

GMem::~GMem() {
  {
    std::lock_guard<std::mutex> lock(gmemMutex());
    saveToFile();
  }
  sys::releaseReserved(block, kBlockBytes);
}

bool GMem::saveToFile() const {
  if (path.empty() || block == nullptr) return false;
  size_t n = kSize;
  while (n > 0 && block[n - 1] == 0.0) --n;
  // Through a sibling file renamed over the old one, so a full disk or a cut write leaves the
  // previous bank intact.
  return sys::replaceFile(path, path + ".tmp", [this, n](std::FILE* f) {
    return std::fwrite(block, sizeof(double), n, f) == n;
  });
}

void attachGmem(Program* program, const char* name) {
  const std::string key = name ? name : "";
  program->gmemName = key;
  std::shared_ptr<GMem> previous;  // released after the lock: its destructor takes the lock
  {
    std::lock_guard<std::mutex> lock(gmemMutex());
    std::weak_ptr<GMem>& entry = gmemBlocks()[key];
    std::shared_ptr<GMem> block = entry.lock();
    if (!block) {
      block = std::make_shared<GMem>();
      block->block = static_cast<double*>(sys::reserveZeroed(kBlockBytes));
      if (!gmemFolder().empty()) {
        block->path = gmemFolder() + "/" + gmemFileName(key) + ".gmem";
        if (block->block) readBlock(*block);
      }
      entry = block;
    }
    previous = std::move(program->gmem);
    program->gmem = std::move(block);
  }
}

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
