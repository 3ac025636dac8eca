#pragma once
// Counts heap allocations made on the current thread while a CountAllocations is alive, and
// makes them fail while a FailAllocations is alive. The test binary replaces the global
// operator new to do this.

#include <cstddef>

namespace testing_support {

class CountAllocations {
 public:
  CountAllocations();
  ~CountAllocations();
  size_t count() const;
};

// While alive, every operator new on the current thread throws std::bad_alloc.
class FailAllocations {
 public:
  FailAllocations();
  ~FailAllocations();
};

}  // namespace testing_support
