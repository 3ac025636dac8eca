// The interposed pthread mutex calls of mutex_calls.h. The counters are thread-local, so a
// counted thread pays one flag test and one increment per call, and nothing here locks,
// allocates or touches another thread's data. The C library's functions are looked up with
// dlsym(RTLD_NEXT, ...) at the first call.

#include "bench/host/mutex_calls.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

namespace {

thread_local bool counting = false;
thread_local mutex_calls::Counts counts;

using MutexFunction = int (*)(pthread_mutex_t*);

// A racing first call on two threads looks the same function up twice; both get it.
MutexFunction next(std::atomic<MutexFunction>& slot, const char* name) {
  MutexFunction f = slot.load(std::memory_order_acquire);
  if (f == nullptr) {
    f = reinterpret_cast<MutexFunction>(dlsym(RTLD_NEXT, name));
    slot.store(f, std::memory_order_release);
  }
  return f;
}

std::atomic<MutexFunction> libraryLock{nullptr};
std::atomic<MutexFunction> libraryTryLock{nullptr};

}  // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
  if (counting) ++counts.locks;
  return next(libraryLock, "pthread_mutex_lock")(mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept {
  if (counting) ++counts.tryLocks;
  return next(libraryTryLock, "pthread_mutex_trylock")(mutex);
}

namespace mutex_calls {

void startCounting() {
  counts = Counts{};
  counting = true;
}

void stopCounting() { counting = false; }

Counts counted() { return counts; }

}  // namespace mutex_calls
