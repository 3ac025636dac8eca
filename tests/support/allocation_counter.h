#pragma once
// Counts heap allocations made on the current thread while a CountAllocations is alive, all
// of them or only those made while a given spin lock is held. The test binary replaces the
// global operator new to do the counting (link tests/support/allocation_counter.cpp).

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

}  // namespace testing_support
