// Large zeroed memory through anonymous private mappings.

#include "sys/memory.h"

#include <sys/mman.h>

#include <cstring>

namespace sys {

void* reserveZeroed(size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void releaseReserved(void* memory, size_t bytes) noexcept {
  if (memory != nullptr) munmap(memory, bytes);
}

void zeroReserved(void* memory, size_t bytes) noexcept {
  if (memory == nullptr) return;
  // Dropping the pages of a private anonymous mapping makes them read as zero again.
  if (madvise(memory, bytes, MADV_DONTNEED) != 0) std::memset(memory, 0, bytes);
}

}  // namespace sys
