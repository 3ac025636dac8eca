// AVX2/FMA FFT kernels: two complex values per register in the long passes. This file alone
// is compiled with -mavx2 -mfma; nothing here runs unless fftCpuHasAvx2() said so.

#include <immintrin.h>

#include <cstdint>

#include "jsfx/builtins/fft_kernels.h"
#include "jsfx/builtins/fft_tables.h"

namespace jsfx {
namespace {

using Pack = __m256d;
constexpr int kPackComplex = 2;

inline __m128d load1(const double* p) { return _mm_loadu_pd(p); }
inline __m256d loadPack(const double* p) { return _mm256_loadu_pd(p); }
inline void store(double* p, __m128d v) { _mm_storeu_pd(p, v); }
inline void store(double* p, __m256d v) { _mm256_storeu_pd(p, v); }
inline __m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
inline __m128d sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline __m256d sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }

// i z = (-zi, zr): swap the halves of each value, then flip the sign of the new real part.
inline __m128d mulI(__m128d z) {
  return _mm_xor_pd(_mm_permute_pd(z, 1), _mm_set_pd(0.0, -0.0));
}
inline __m256d mulI(__m256d z) {
  return _mm256_xor_pd(_mm256_permute_pd(z, 5), _mm256_set_pd(0.0, -0.0, 0.0, -0.0));
}
// z t = (zr tr - zi ti, zi tr + zr ti); z conj(t) = (zr tr + zi ti, zi tr - zr ti).
inline __m128d cmul(__m128d z, __m128d t) {
  return _mm_fmaddsub_pd(z, _mm_movedup_pd(t), _mm_mul_pd(_mm_permute_pd(z, 1), _mm_permute_pd(t, 3)));
}
inline __m128d cmulConj(__m128d z, __m128d t) {
  return _mm_fmsubadd_pd(z, _mm_movedup_pd(t), _mm_mul_pd(_mm_permute_pd(z, 1), _mm_permute_pd(t, 3)));
}
inline __m256d cmul(__m256d z, __m256d t) {
  return _mm256_fmaddsub_pd(z, _mm256_movedup_pd(t),
                            _mm256_mul_pd(_mm256_permute_pd(z, 5), _mm256_permute_pd(t, 15)));
}
inline __m256d cmulConj(__m256d z, __m256d t) {
  return _mm256_fmsubadd_pd(z, _mm256_movedup_pd(t),
                            _mm256_mul_pd(_mm256_permute_pd(z, 5), _mm256_permute_pd(t, 15)));
}

inline __m128d conj1(__m128d z) { return _mm_xor_pd(z, _mm_set_pd(-0.0, 0.0)); }

#include "jsfx/builtins/fft_split_radix.h"

}  // namespace

const FftKernels kFftAvx2Kernels = {"avx2",         forwardTransform, inverseTransform,
                                    realForwardPairsKernel, realInversePairsKernel,
                                    multiplyInPlaceKernel, multiplyKernel, multiplyAddKernel};

}  // namespace jsfx
