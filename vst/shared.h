#pragma once
// jsfx::vst3::Shared: the one object per plug-in instance through which the processor, the
// controller and the editor view work on the same effect program. The processor creates it in
// initialize and registers it; the others find it by its registry number.
//
// Threads: `mutex` (the instance lock) serialises whole-state work: the audio thread holds it
// per block (taken with try_lock), the user-interface thread for state, snapshots and the
// re-initialisation after a rate change. The atomics carry what one side publishes for the
// other. `snapshots` and `nextKey` are touched only under the lock.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "jsfx/effect_instance.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/program.h"
#include "vst/host_set_values.h"
#include "vst/snapshot.h"

namespace jsfx::vst3 {

class Shared {
 public:
  // Builds the instance wrapper around the program (writes the slider defaults and attaches
  // gmem) with the bundle's description record. Always owned by a std::shared_ptr.
  explicit Shared(std::unique_ptr<Program> program);
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  Program& program() { return *instance.program; }

  // Undo snapshots and their keys (vst/snapshot.cpp); the caller holds the instance lock.
  static constexpr int32_t kLastKey = 0xFFFF;
  // The program's state with ser_quick raised, every slider of the description in table order.
  Snapshot captureSnapshot();
  // Loads the snapshot of key into the program and makes key current; false (and nothing
  // changes) when there is none. The latency is reported again.
  bool recallSnapshot(int32_t key);
  // Stores s under the current key (a gesture starts from it).
  void storeCurrentSnapshot(Snapshot s);
  // At the end of a gesture: when the current key has a snapshot that differs from s and keys
  // are left, stores s under the next key, makes it current and answers it; otherwise -1.
  int32_t commitSnapshot(Snapshot s);
  // Whether "Edit state" may ask for key: the current key or one with a snapshot.
  bool knowsKey(int32_t key) const;
  // A state load: no snapshots, a fresh current key, no request.
  void startNewHistory();
  // Publishes the program's latency; a value that differs from the published one raises
  // latencyChanged, so the controller asks the host to read it again (and only then: hosts
  // restart the processor for it).
  void publishLatencyChange();

  // The audio thread, having found the instance lock busy: while a QuickSaveLock holder has
  // it, waits for it without sleeping on the mutex (the holder's work is short and in memory)
  // and takes it into lock; true then. False when no quick-save holder is left and one more
  // try finds the lock still busy (a state load holds it: the block goes silent instead).
  bool waitForQuickSave(std::unique_lock<std::mutex>& lock);

  // The audio thread marks the end of every block it was handed. A user-interface thread about
  // to hold the instance lock first waits for the gap after a block (at most about one block's
  // time, and not at all while no blocks run), so that its short work is over before the next
  // block comes and the audio thread seldom finds the lock held.
  void noteBlockEnd();
  void awaitBlockGap() const;

  // Members in order; destruction runs backwards: snapshots, then gfx, then the instance.
  EffectInstance instance;
  GfxContext gfx;
  std::mutex mutex;
  std::atomic<uint8_t> rateChangeInit{0};
  std::atomic<double> latency{0.0};
  std::atomic<uint8_t> latencyChanged{0};
  std::atomic<double> tail{0.0};
  // How many QuickSaveLock holders wait for or hold the lock; process waits while above 0.
  std::atomic<int32_t> quickSaveInProgress{0};
  // 1 while an audio block waits for a quick-save holder: the next holder lets it in first.
  std::atomic<int32_t> blockWaiting{0};
  std::atomic<int64_t> lastBlobSize{0};
  std::atomic<int64_t> lastBlockEndNs{0};   // steady clock, 0 before the first block
  std::atomic<int64_t> blockIntervalNs{0};  // between the last two block ends
  std::map<int32_t, Snapshot> snapshots;
  std::atomic<int32_t> currentKey{0};
  std::atomic<int32_t> requestedKey{-1};
  int32_t nextKey = 1;
  int64_t registryId = 0;
  // Values the host set on the controller, for the states saved before the processor has them.
  HostSetValues hostValues;
};

// Takes the instance lock on the user-interface thread so that the audio thread waits for it
// instead of going silent. Holders are counted, so two that overlap never clear each other's
// request. A block that waits goes before the next holder, so captures back to back delay
// each block by one capture at most (the mutex itself is not fair).
class QuickSaveLock {
 public:
  explicit QuickSaveLock(Shared& shared);
  ~QuickSaveLock();
  QuickSaveLock(const QuickSaveLock&) = delete;
  QuickSaveLock& operator=(const QuickSaveLock&) = delete;

 private:
  Shared& shared_;
};

// The latency the program asks for: pdc_delay when above 0, else 0 (NaN too).
double programLatency(const Program& program);

}  // namespace jsfx::vst3
