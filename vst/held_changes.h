#pragma once
// HeldChanges: the newest value of each parameter from audio blocks that process had to drop
// while a state load held the instance lock. A host sends a change once, so instead of being
// lost the values are applied at the start of the next block that runs.
//
// Audio thread only, after reset() sized it on the set-up thread: hold() and drain() never
// allocate or lock.

#include <cstdint>
#include <vector>

#include "vst/param_changes.h"

namespace jsfx::vst3 {

class HeldChanges {
 public:
  // One slot per parameter id, in the given order; forgets anything held.
  void reset(const std::vector<int32_t>& ids);
  // Keeps value as the newest of parameter id; an id without a slot is ignored.
  void hold(int32_t id, double value);
  bool empty() const { return heldCount_ == 0; }
  // Hands every held value to apply as a change at offset 0, in slot order, and forgets them.
  template <typename Apply>
  void drain(Apply&& apply) {
    for (Slot& slot : slots_) {
      if (!slot.held) continue;
      slot.held = false;
      apply(QueuedParamChange{0, slot.id, slot.value});
    }
    heldCount_ = 0;
  }

 private:
  struct Slot {
    int32_t id = 0;
    bool held = false;
    double value = 0.0;
  };
  std::vector<Slot> slots_;
  int32_t heldCount_ = 0;
};

}  // namespace jsfx::vst3
