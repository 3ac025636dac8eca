// The effect's entry point for the plug-in shell.

#include "effect/effect_entry.h"

#include "effect/linear_vxr_program.h"

const jsfx::EffectDescriptor& effectDescriptor() { return linear_vxr::kDescriptor; }

std::unique_ptr<jsfx::Program> createEffectProgram() {
  return std::make_unique<LinearVXR_Program>();
}
