#pragma once
// Copies between the host's sample buffers (32- or 64-bit) and the program's doubles in the
// audio callback, several samples per instruction. A float widens to its exact double; a
// double narrows to the float that a plain conversion gives, under the same MXCSR mode.

#include <cstdint>

namespace jsfx::vst3 {

void copySamples(double* to, const float* from, int32_t count);
void copySamples(float* to, const double* from, int32_t count);
void copySamples(double* to, const double* from, int32_t count);

}  // namespace jsfx::vst3
