#pragma once
// The host's audio thread: blocks of the bundle stream's size, one per block period of real
// time (a block that ends past its deadline is followed at once, with no burst to catch up),
// each process call timed and its mutex calls counted. The records are preallocated, so the
// thread allocates and locks nothing of its own while it runs.

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench/host/bundle_stream.h"
#include "bench/host/mutex_calls.h"

namespace bundle_bench {

inline int64_t monotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One process call.
struct BlockRecord {
  int64_t startNs = 0;     // monotonic clock
  int64_t durationNs = 0;  // the call's wall time
  uint32_t locks = 0;      // pthread_mutex_lock calls made during it
  uint32_t tryLocks = 0;   // pthread_mutex_trylock calls made during it
  bool silent = false;     // both output channels exactly 0 for the whole block

  bool overlaps(int64_t from, int64_t to) const {
    return startNs < to && startNs + durationNs > from;
  }
};

class PacedAudio {
 public:
  // Starts the thread at once; at most `capacity` blocks are recorded.
  PacedAudio(BundleStream& stream, size_t capacity) : stream_(stream) {
    records_.reserve(capacity);
    thread_ = std::thread([this] { run(); });
  }
  ~PacedAudio() { stop(); }
  PacedAudio(const PacedAudio&) = delete;
  PacedAudio& operator=(const PacedAudio&) = delete;

  // Stops and joins the thread; the records are complete afterwards.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<BlockRecord>& records() const { return records_; }
  // Whether the thread got real-time scheduling (SCHED_FIFO), as a host's audio thread has;
  // read after stop().
  bool realtime() const { return realtime_; }
  double periodUs() const { return double(stream_.block()) / stream_.rate() * 1e6; }

 private:
  void run() {
    sched_param priority{};
    priority.sched_priority = 70;
    realtime_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
    mutex_calls::startCounting();
    const int64_t period = int64_t(periodUs() * 1000.0);
    const size_t first = stream_.warmUpBlocks();
    size_t next = first;
    int64_t deadline = monotonicNs();
    while (!stop_.load(std::memory_order_relaxed)) {
      if (next >= stream_.blocks()) next = first;
      stream_.prepare(next++, false);
      const mutex_calls::Counts before = mutex_calls::counted();
      const int64_t start = monotonicNs();
      stream_.process();
      const int64_t end = monotonicNs();
      const mutex_calls::Counts after = mutex_calls::counted();
      if (records_.size() < records_.capacity())
        records_.push_back({start, end - start, uint32_t(after.locks - before.locks),
                            uint32_t(after.tryLocks - before.tryLocks), stream_.outputSilent()});
      deadline += period;
      if (deadline < end) deadline = end;
      const timespec wake{time_t(deadline / 1000000000), long(deadline % 1000000000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    }
    mutex_calls::stopCounting();
  }

  BundleStream& stream_;
  std::vector<BlockRecord> records_;
  std::atomic<bool> stop_{false};
  bool realtime_ = false;
  std::thread thread_;
};

}  // namespace bundle_bench
