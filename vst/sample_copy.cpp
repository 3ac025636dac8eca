// Sample copies with SSE2: four floats widen or narrow per step.

#include "vst/sample_copy.h"

#include <emmintrin.h>

#include <cstring>

namespace jsfx::vst3 {

void copySamples(double* to, const float* from, int32_t count) {
  int32_t i = 0;
  // Each step widens the low two floats, then movehl brings the high two down for a second
  // widening. With count 7, one step copies 0 to 3 and the tail loop copies 4 to 6.
  for (; i + 4 <= count; i += 4) {
    const __m128 four = _mm_loadu_ps(from + i);
    _mm_storeu_pd(to + i, _mm_cvtps_pd(four));
    _mm_storeu_pd(to + i + 2, _mm_cvtps_pd(_mm_movehl_ps(four, four)));
  }
  for (; i < count; ++i) to[i] = from[i];
}

void copySamples(float* to, const double* from, int32_t count) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    // Each cvtpd_ps narrows two doubles into a low half; movelh joins both halves so one store
    // writes four floats.
    const __m128 low = _mm_cvtpd_ps(_mm_loadu_pd(from + i));
    const __m128 high = _mm_cvtpd_ps(_mm_loadu_pd(from + i + 2));
    _mm_storeu_ps(to + i, _mm_movelh_ps(low, high));
  }
  for (; i < count; ++i) to[i] = static_cast<float>(from[i]);
}

void copySamples(double* to, const double* from, int32_t count) {
  // memmove accepts overlapping buffers; a zero or negative count copies nothing.
  if (count > 0) std::memmove(to, from, size_t(count) * sizeof(double));
}

}  // namespace jsfx::vst3
