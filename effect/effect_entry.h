#pragma once
// The shell's one way into the effect: its description record, a factory for its program and
// the sample rates it runs at.

#include <memory>

#include "jsfx/descriptor.h"
#include "jsfx/program.h"

// The static description of the compressor (name, channels, sliders, gmem name, ...).
const jsfx::EffectDescriptor& effectDescriptor();

// A new compressor program, constructed but not initialised. Throws std::bad_alloc when its
// memory array cannot be reserved.
std::unique_ptr<jsfx::Program> createEffectProgram();

// Whether the compressor runs at the sample rate: its buffers fit its memory layout there
// (from about 34 Hz to just below 930100 Hz). At other rates it would output only silence.
bool effectRunsAtRate(double srate);
