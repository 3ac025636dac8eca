#pragma once
// The shell's one way into the effect: its description record and a factory for its program.

#include <memory>

#include "jsfx/descriptor.h"
#include "jsfx/program.h"

// The static description of the compressor (name, channels, sliders, gmem name, ...).
const jsfx::EffectDescriptor& effectDescriptor();

// A new compressor program, constructed but not initialised. Throws std::bad_alloc when its
// memory array cannot be reserved.
std::unique_ptr<jsfx::Program> createEffectProgram();
