// HeldChanges: parameter values kept from dropped audio blocks.

#include "vst/held_changes.h"

namespace jsfx::vst3 {

void HeldChanges::reset(const std::vector<int32_t>& ids) {
  std::vector<Slot> slots(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) slots[i].id = ids[i];
  slots_.swap(slots);
  heldCount_ = 0;
}

void HeldChanges::hold(int32_t id, double value) {
  for (Slot& slot : slots_) {
    if (slot.id != id) continue;
    if (!slot.held) ++heldCount_;
    slot.held = true;
    slot.value = value;
    return;
  }
}

}  // namespace jsfx::vst3
