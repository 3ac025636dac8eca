// The test binary's global operator new, counting while an AllocationCounter is open.

#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace testing_vst {
namespace {
// Thread-local, so only allocations made on the thread that opened a counter are counted; other
// threads neither add to the count nor switch counting on or off.
thread_local bool counting = false;
thread_local size_t allocations = 0;

// Counts only while this thread's flag is set. A zero-byte request is passed to malloc as one byte
// so a usable pointer comes back, and a failed malloc throws std::bad_alloc as the throwing
// operator new must.
void* allocate(size_t size) {
  if (counting) ++allocations;
  void* p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

// Opening a counter resets this thread's shared count to zero before counting starts.
AllocationCounter::AllocationCounter() {
  allocations = 0;
  counting = true;
}
AllocationCounter::~AllocationCounter() { counting = false; }
size_t AllocationCounter::count() const { return allocations; }

}  // namespace testing_vst

// Every form of new ends in allocate and every form of delete in std::free, so each block comes
// from malloc and goes back to it.
void* operator new(size_t size) { return testing_vst::allocate(size); }
void* operator new[](size_t size) { return testing_vst::allocate(size); }
// The nothrow form turns the bad_alloc of a failed malloc into a null return.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return testing_vst::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
