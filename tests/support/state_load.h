#pragma once
// A saved state read as the shell reads it: @serialize, then the file work it leaves once the
// instance lock is free, then the shell's timer ticks for as long as that work has files it can
// still write. One step writes for a bounded time, so a slow disk leaves the rest to the next
// tick; the tests look at the files once those ticks are over.

#include <string>

#include "effect/linear_vxr_program.h"
#include "jsfx/effect_instance.h"

namespace testing_support {

inline bool bankWritesLeft(const linear_vxr::BankWork& work) {
  if (work.error != jsfx::PresetFolderError::kNone) return false;  // busy or refused: it waits
  for (const linear_vxr::PendingSave& s : work.saves)
    if (s.shownAt >= 0) return true;  // it has a slot to go to
  return false;
}

inline void loadStateAsTheShellDoes(jsfx::EffectInstance& instance, LinearVXR_Program& program,
                                    const std::string& bytes) {
  instance.loadSerializedState(bytes);
  instance.finishStateRead();
  for (int tick = 0; tick < linear_vxr::presets::kUserCount && bankWritesLeft(program.bankWork); ++tick)
    instance.runDeferredWork();
}

}  // namespace testing_support
