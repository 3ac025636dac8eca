#pragma once
// Counts heap allocations made on the current thread while a CountAllocations is alive.
// The test binary replaces the global operator new to do the counting.

#include <cstddef>

namespace testing_support {

class CountAllocations {
 public:
  CountAllocations();
  ~CountAllocations();
  size_t count() const;
};

}  // namespace testing_support
