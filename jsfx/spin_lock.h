#pragma once
// A tiny lock for data that two threads touch for a few instructions at a time (one string
// copied or replaced). It never sleeps and never allocates, so the audio thread may take it.
// A waiter spins briefly, then yields its time slice between tries, so a holder that lost
// its processor gets it back instead of the waiter burning it.

#include <atomic>
#include <thread>

namespace jsfx {

class SpinLock {
 public:
  // About the time a holder needs for the longest copy it makes under the lock.
  static constexpr int kSpinsBeforeYielding = 1024;

  void lock() noexcept {
    for (int spins = 0; !try_lock(); ++spins) {
      // Wait on a plain read, so waiters do not fight over the cache line.
      while (locked_.load(std::memory_order_relaxed)) {
        if (spins < kSpinsBeforeYielding) {
          ++spins;
#if defined(__x86_64__) || defined(__i386__)
          __builtin_ia32_pause();
#endif
        } else {
          std::this_thread::yield();
        }
      }
    }
  }
  bool try_lock() noexcept { return !locked_.exchange(true, std::memory_order_acquire); }
  void unlock() noexcept { locked_.store(false, std::memory_order_release); }
  // Whether some thread holds the lock now (for checks in tests).
  bool locked() const noexcept { return locked_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> locked_{false};
};

}  // namespace jsfx
