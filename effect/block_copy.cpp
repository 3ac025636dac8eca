// Copies and clears of double buffers: four doubles at a time with AVX where the processor
// has it, else two with SSE2.

#include "effect/block_copy.h"

#include <immintrin.h>

namespace linear_vxr {

namespace {

const bool kAvx = __builtin_cpu_supports("avx");

__attribute__((target("avx"))) void copyAvx(double* dest, const double* src, int32_t n) {
  int32_t i = 0;
  for (; i + 3 < n; i += 4) _mm256_storeu_pd(dest + i, _mm256_loadu_pd(src + i));
  for (; i < n; ++i) dest[i] = src[i];
}

__attribute__((target("avx"))) void zeroAvx(double* dest, int32_t n) {
  const __m256d zero = _mm256_setzero_pd();
  int32_t i = 0;
  for (; i + 3 < n; i += 4) _mm256_storeu_pd(dest + i, zero);
  for (; i < n; ++i) dest[i] = 0;
}

}  // namespace

void copyDoubles(double* dest, const double* src, int32_t n) {
  if (kAvx) return copyAvx(dest, src, n);
  int32_t i = 0;
  for (; i + 1 < n; i += 2) _mm_storeu_pd(dest + i, _mm_loadu_pd(src + i));
  if (i < n) dest[i] = src[i];
}

void zeroDoubles(double* dest, int32_t n) {
  if (kAvx) return zeroAvx(dest, n);
  const __m128d zero = _mm_setzero_pd();
  int32_t i = 0;
  for (; i + 1 < n; i += 2) _mm_storeu_pd(dest + i, zero);
  if (i < n) dest[i] = 0;
}

}  // namespace linear_vxr
