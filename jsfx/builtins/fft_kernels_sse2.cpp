// Baseline FFT kernels: SSE2 only, one complex value per register.

#include <emmintrin.h>

#include <cstdint>

#include "jsfx/builtins/fft_kernels.h"
#include "jsfx/builtins/fft_tables.h"

namespace jsfx {
namespace {

using Pack = __m128d;
constexpr int kPackComplex = 1;

inline __m128d load1(const double* p) { return _mm_loadu_pd(p); }
inline __m128d loadPack(const double* p) { return _mm_loadu_pd(p); }
inline void store(double* p, __m128d v) { _mm_storeu_pd(p, v); }
inline __m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128d sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline __m128d swapParts(__m128d z) { return _mm_shuffle_pd(z, z, 1); }
// Sign bit in the real or the imaginary half only.
inline __m128d signOfReal() { return _mm_set_pd(0.0, -0.0); }
inline __m128d signOfImag() { return _mm_set_pd(-0.0, 0.0); }
// i z = (-zi, zr)
inline __m128d mulI(__m128d z) { return _mm_xor_pd(swapParts(z), signOfReal()); }
// A factor's real and imaginary parts, each repeated over both halves of a value.
struct Factors1 {
  __m128d re, im;
};
using PackFactors = Factors1;
inline Factors1 factorsOf(__m128d t) { return {_mm_unpacklo_pd(t, t), _mm_unpackhi_pd(t, t)}; }
inline Factors1 factorsAt(const double* t) { return {_mm_load1_pd(t), _mm_load1_pd(t + 1)}; }
// z t = (zr tr - zi ti, zi tr + zr ti)
inline __m128d cmul(__m128d z, Factors1 t) {
  return _mm_add_pd(_mm_mul_pd(z, t.re), _mm_xor_pd(_mm_mul_pd(swapParts(z), t.im), signOfReal()));
}
// z conj(t) = (zr tr + zi ti, zi tr - zr ti)
inline __m128d cmulConj(__m128d z, Factors1 t) {
  return _mm_add_pd(_mm_mul_pd(z, t.re), _mm_xor_pd(_mm_mul_pd(swapParts(z), t.im), signOfImag()));
}
inline __m128d cmul(__m128d z, __m128d t) { return cmul(z, factorsOf(t)); }
inline __m128d cmulConj(__m128d z, __m128d t) { return cmulConj(z, factorsOf(t)); }
inline __m128d conj1(__m128d z) { return _mm_xor_pd(z, signOfImag()); }

#include "jsfx/builtins/fft_butterflies.h"

void leafForward8(double* x) { inRegisters<8, forward8>(x); }
void leafForward16(double* x) { inRegisters<16, forward16>(x); }
void leafInverse8(double* x) { inRegisters<8, inverse8>(x); }
void leafInverse16(double* x) { inRegisters<16, inverse16>(x); }

#include "jsfx/builtins/fft_split_radix.h"

}  // namespace

const FftKernels kFftSse2Kernels = {"sse2",         forwardTransform, inverseTransform,
                                    realForwardPairsKernel, realInversePairsKernel,
                                    multiplyInPlaceKernel, multiplyKernel, multiplyAddKernel};

}  // namespace jsfx
