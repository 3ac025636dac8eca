#pragma once
// Counts the mutex calls a thread makes while it asks to be counted. pthread_mutex_lock and
// pthread_mutex_trylock are defined in the benchmark executable (mutex_calls.cpp) and exported
// from it, so every call of them in the process, those of the dlopen-ed bundle included,
// reaches them first; each counts and forwards to the C library's own function.

#include <cstdint>

namespace mutex_calls {

struct Counts {
  uint64_t locks = 0;     // pthread_mutex_lock: the calls that may block
  uint64_t tryLocks = 0;  // pthread_mutex_trylock
};

// Counts the calling thread's calls from now on, from zero.
void startCounting();
// Stops counting on the calling thread; its counts stay readable.
void stopCounting();
// The calling thread's counts so far. Reading them neither locks nor allocates.
Counts counted();

}  // namespace mutex_calls
