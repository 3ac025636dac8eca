// Shared instance construction and the quick-save lock.

#include "vst/shared.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "vst/plugin_definition.h"

namespace jsfx::vst3 {

Shared::Shared(std::unique_ptr<Program> program)
    : instance(std::move(program), &pluginDefinition().descriptor()) {}

QuickSaveLock::QuickSaveLock(Shared& shared) : shared_(shared) {
  shared_.awaitBlockGap();
  ++shared_.quickSaveInProgress;
  // The waiting block takes the free lock within moments; only then does this holder queue.
  while (shared_.blockWaiting.load() > 0) std::this_thread::yield();
  shared_.mutex.lock();
}

QuickSaveLock::~QuickSaveLock() {
  // Unlock first: a block that finds the lock busy meanwhile still sees this holder's count
  // and waits rather than going silent.
  shared_.mutex.unlock();
  --shared_.quickSaveInProgress;
}

bool Shared::waitForQuickSave(std::unique_lock<std::mutex>& lock) {
  // The holder that made this block's try fail may have let go since: one more try then.
  if (quickSaveInProgress.load() <= 0) return lock.try_lock();
  // Counted while waiting, so that the next quick-save holder lets this block in first.
  ++blockWaiting;
  struct Waiting {
    std::atomic<int32_t>& count;
    ~Waiting() { --count; }
  } waiting{blockWaiting};
  // A short spin catches a holder that is about to finish. After it the block sleeps in short
  // steps rather than spinning on: an audio thread of real-time priority that spins keeps a
  // holder that shares its core from running at all.
  constexpr int kSpins = 512;
  constexpr auto kNap = std::chrono::microseconds(20);
  for (int tries = 0;; ++tries) {
    if (lock.try_lock()) return true;
    if (quickSaveInProgress.load() <= 0) return lock.try_lock();
    if (tries < kSpins)
      __builtin_ia32_pause();
    else
      std::this_thread::sleep_for(kNap);
  }
}

namespace {

int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void Shared::noteBlockEnd() {
  const int64_t now = steadyNanoseconds();
  const int64_t previous = lastBlockEndNs.exchange(now);
  if (previous > 0) blockIntervalNs.store(now - previous);
}

void Shared::awaitBlockGap() const {
  const int64_t end = lastBlockEndNs.load(), interval = blockIntervalNs.load();
  if (end <= 0 || interval <= 0) return;
  constexpr int64_t kIdleNs = 100'000'000;      // no block for this long: none are running
  constexpr int64_t kLongestWaitNs = 50'000'000;
  const int64_t now = steadyNanoseconds(), since = now - end;
  if (since > kIdleNs || since > 4 * interval) return;
  if (since < interval / 2) return;  // inside the gap already
  const int64_t deadline = now + std::min(interval + interval / 2, kLongestWaitNs);
  while (lastBlockEndNs.load() == end && steadyNanoseconds() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void Shared::publishLatencyChange() {
  const double now = programLatency(program());
  if (now == latency.load()) return;
  latency = now;
  latencyChanged = 1;
}

double programLatency(const Program& program) {
  return program.pdc_delay > 0.0 ? program.pdc_delay : 0.0;
}

}  // namespace jsfx::vst3
