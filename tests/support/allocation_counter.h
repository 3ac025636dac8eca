#pragma once
// Counts heap allocations made on the current thread while a CountAllocations is alive, all
// of them or only those made while a given spin lock is held, and makes them fail while a
// FailAllocations is alive. The test binary replaces the global operator new to do this
// (link tests/support/allocation_counter.cpp).

#include <cstddef>

#include "jsfx/spin_lock.h"

namespace testing_support {

class CountAllocations {
 public:
  // With whileHeld, only allocations made while that lock is taken count.
  explicit CountAllocations(const jsfx::SpinLock* whileHeld = nullptr);
  ~CountAllocations();
  size_t count() const;
};

// While alive, every operator new on the current thread fails (std::bad_alloc, or null for
// the non-throwing forms).
class FailAllocations {
 public:
  FailAllocations();
  ~FailAllocations();
};

}  // namespace testing_support
