#pragma once
// A saved state read as the shell reads it: @serialize, then the file work it leaves once the
// instance lock is free, then the shell's timer ticks for as long as that work has files it can
// still write. One step writes for a bounded time, so a slow disk leaves the rest to the next
// tick; the tests look at the files once those ticks are over.

#include <string>

#include "effect/linear_vxr_program.h"
#include "jsfx/effect_instance.h"

namespace testing_support {

// Saves with a slot to go to, on a folder that neither is busy nor refused them.
inline bool bankWritesLeft(const linear_vxr::BankWork& work) {
  return work.error == jsfx::PresetFolderError::kNone &&
         int(work.saves.size()) > work.waitingForRoom();
}

inline void loadStateAsTheShellDoes(jsfx::EffectInstance& instance, LinearVXR_Program& program,
                                    const std::string& bytes) {
  instance.loadSerializedState(bytes);
  instance.finishStateRead();
  for (int tick = 0; tick < linear_vxr::presets::kUserCount && bankWritesLeft(program.bankWork); ++tick)
    instance.runDeferredWork();
}

}  // namespace testing_support
