#pragma once
// Large zero-filled memory from the system. The pages are mapped on demand and read as zero
// until written, so reserving a big array costs nothing until it is used.

#include <cstddef>

namespace sys {

// Returns zeroed memory of the given size, or null when the system refuses.
void* reserveZeroed(size_t bytes) noexcept;
// Gives back what reserveZeroed returned (null is ignored).
void releaseReserved(void* memory, size_t bytes) noexcept;
// Makes a reserved range read as zero again, returning its pages to the system.
void zeroReserved(void* memory, size_t bytes) noexcept;

}  // namespace sys
