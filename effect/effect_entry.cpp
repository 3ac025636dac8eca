// The effect's entry point for the plug-in shell.

#include "effect/effect_entry.h"

#include "effect/linear_vxr_program.h"
#include "effect/signal_sizes.h"

const jsfx::EffectDescriptor& effectDescriptor() { return linear_vxr::kDescriptor; }

std::unique_ptr<jsfx::Program> createEffectProgram() {
  return std::make_unique<LinearVXR_Program>();
}

// The rate passes only when the FFT size, block length and delay length that signalSizesAt derives
// for it fit the memory layout's limits in sizesFitLayout.
bool effectRunsAtRate(double srate) {
  const linear_vxr::SignalSizes s = linear_vxr::signalSizesAt(srate);
  return linear_vxr::sizesFitLayout(s.fftSize, s.block, s.delayLength);
}
