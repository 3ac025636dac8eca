#pragma once
// The plug-in definition of the shell's unit tests: the demonstration programs behind a
// description record that each test may replace (bus layouts, MIDI, slider tables).

#include "jsfx/descriptor.h"

namespace testing_vst {

// The record pluginDefinition().descriptor() returns; the default is the demo gain's.
void useDescriptor(const jsfx::EffectDescriptor* descriptor);
const jsfx::EffectDescriptor& currentDescriptor();

// Restores the default record when a test ends.
struct DescriptorScope {
  explicit DescriptorScope(const jsfx::EffectDescriptor* d) { useDescriptor(d); }
  ~DescriptorScope() { useDescriptor(nullptr); }
};

}  // namespace testing_vst
