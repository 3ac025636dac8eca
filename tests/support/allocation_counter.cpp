// The replacement operator new behind CountAllocations.

#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
// The state is per thread, so allocations made by other threads never touch this thread's count or
// failure switch.
thread_local bool counting = false;
thread_local const jsfx::SpinLock* watched = nullptr;
thread_local size_t allocations = 0;
thread_local bool failing = false;
}  // namespace

void* operator new(std::size_t size) {
  if (failing) throw std::bad_alloc();
  // The watched lock is checked at the moment of each allocation, so only allocations made while
  // it is held count.
  if (counting && (watched == nullptr || watched->locked())) ++allocations;
  // Asks for at least one byte so that a zero-size new still gets its own pointer, since malloc(0)
  // may return null.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The non-throwing forms too, so that every delete below frees what malloc gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    // Goes through the throwing form, so counting and FailAllocations apply here too, and its
    // bad_alloc becomes a null pointer.
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace testing_support {
CountAllocations::CountAllocations(const jsfx::SpinLock* whileHeld) {
  // Each new counter starts from zero.
  allocations = 0;
  watched = whileHeld;
  counting = true;
}
CountAllocations::~CountAllocations() {
  counting = false;
  watched = nullptr;
}
size_t CountAllocations::count() const { return allocations; }
FailAllocations::FailAllocations() { failing = true; }
FailAllocations::~FailAllocations() { failing = false; }
}  // namespace testing_support
