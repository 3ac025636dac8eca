// Copies and clears two doubles at a time.

#include "effect/block_copy.h"

#include <emmintrin.h>

namespace linear_vxr {

void copyDoubles(double* dest, const double* src, int32_t n) {
  int32_t i = 0;
  for (; i + 1 < n; i += 2) _mm_storeu_pd(dest + i, _mm_loadu_pd(src + i));
  if (i < n) dest[i] = src[i];
}

void zeroDoubles(double* dest, int32_t n) {
  const __m128d zero = _mm_setzero_pd();
  int32_t i = 0;
  for (; i + 1 < n; i += 2) _mm_storeu_pd(dest + i, zero);
  if (i < n) dest[i] = 0;
}

}  // namespace linear_vxr
