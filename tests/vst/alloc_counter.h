#pragma once
// Counts heap allocations made on the calling thread while a scope is open, through a
// replacement of the global operator new in this test binary.

#include <cstddef>

namespace testing_vst {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  size_t count() const;
};

}  // namespace testing_vst
