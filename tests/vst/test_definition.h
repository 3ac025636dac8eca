#pragma once
// The plug-in definition of the shell's unit tests: the demonstration programs behind a
// description record that each test may replace (bus layouts, MIDI, slider tables).

#include <memory>

#include "jsfx/descriptor.h"
#include "jsfx/program.h"

namespace testing_vst {

// The record pluginDefinition().descriptor() returns; the default is the demo gain's.
void useDescriptor(const jsfx::EffectDescriptor* descriptor);
const jsfx::EffectDescriptor& currentDescriptor();

// The program factory; the default makes the MIDI demo program.
using ProgramFactory = std::unique_ptr<jsfx::Program> (*)();
void useProgramFactory(ProgramFactory factory);

// Restores the default record (and program) when a test ends.
struct DescriptorScope {
  explicit DescriptorScope(const jsfx::EffectDescriptor* d, ProgramFactory f = nullptr) {
    useDescriptor(d);
    useProgramFactory(f);
  }
  ~DescriptorScope() {
    useDescriptor(nullptr);
    useProgramFactory(nullptr);
  }
};

}  // namespace testing_vst
