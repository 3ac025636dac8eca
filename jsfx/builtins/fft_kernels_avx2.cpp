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
// A factor's real and imaginary parts, each repeated over both halves of each value.
struct Factors1 {
  __m128d re, im;
};
struct PackFactors {
  __m256d re, im;
};
inline Factors1 factorsOf(__m128d t) { return {_mm_movedup_pd(t), _mm_permute_pd(t, 3)}; }
inline PackFactors factorsOf(__m256d t) { return {_mm256_movedup_pd(t), _mm256_permute_pd(t, 15)}; }
// Two duplicating loads, the second one double further on: no shuffle at all, but it reads
// t[4].
inline PackFactors factorsAt(const double* t) {
  return {_mm256_movedup_pd(_mm256_loadu_pd(t)), _mm256_movedup_pd(_mm256_loadu_pd(t + 1))};
}
// z t = (zr tr - zi ti, zi tr + zr ti); z conj(t) = (zr tr + zi ti, zi tr - zr ti).
inline __m128d cmul(__m128d z, Factors1 t) {
  return _mm_fmaddsub_pd(z, t.re, _mm_mul_pd(_mm_permute_pd(z, 1), t.im));
}
inline __m128d cmulConj(__m128d z, Factors1 t) {
  return _mm_fmsubadd_pd(z, t.re, _mm_mul_pd(_mm_permute_pd(z, 1), t.im));
}
inline __m256d cmul(__m256d z, PackFactors t) {
  return _mm256_fmaddsub_pd(z, t.re, _mm256_mul_pd(_mm256_permute_pd(z, 5), t.im));
}
inline __m256d cmulConj(__m256d z, PackFactors t) {
  return _mm256_fmsubadd_pd(z, t.re, _mm256_mul_pd(_mm256_permute_pd(z, 5), t.im));
}
inline __m128d cmul(__m128d z, __m128d t) { return cmul(z, factorsOf(t)); }
inline __m128d cmulConj(__m128d z, __m128d t) { return cmulConj(z, factorsOf(t)); }
inline __m256d cmul(__m256d z, __m256d t) { return cmul(z, factorsOf(t)); }
inline __m128d conj1(__m128d z) { return _mm_xor_pd(z, _mm_set_pd(-0.0, 0.0)); }

#include "jsfx/builtins/fft_butterflies.h"

// ---- blocks of 8 and 16 values with their first passes two values wide ----

inline __m128d lowHalf(__m256d v) { return _mm256_castpd256_pd128(v); }
inline __m128d highHalf(__m256d v) { return _mm256_extractf128_pd(v, 1); }
inline __m256d joinHalves(__m128d low, __m128d high) { return _mm256_set_m128d(high, low); }
// Factors for the two groups of one pack.
inline PackFactors factorPair(double re0, double im0, double re1, double im1) {
  return {_mm256_setr_pd(re0, re0, re1, re1), _mm256_setr_pd(im0, im0, im1, im1)};
}

inline void forwardL(__m256d& a, __m256d& b, __m256d& c, __m256d& d, PackFactors t) {
  const __m256d u = sub(a, c), iv = mulI(sub(b, d));
  a = add(a, c);
  b = add(b, d);
  c = cmul(add(u, iv), t);
  d = cmulConj(sub(u, iv), t);
}
inline void inverseL(__m256d& a, __m256d& b, __m256d& c, __m256d& d, PackFactors t) {
  const __m256d p = cmulConj(c, t), q = cmul(d, t);
  const __m256d s = add(p, q), it = mulI(sub(p, q));
  c = sub(a, s);
  a = add(a, s);
  d = add(b, it);
  b = sub(b, it);
}

// Blocks of 4 and 2 values stored from, or loaded into, the halves of packs. Named
// variables rather than arrays keep every value in a register.
inline void forward4Store(double* x, __m256d z01, __m256d z23) {
  __m128d z0 = lowHalf(z01), z1 = highHalf(z01), z2 = lowHalf(z23), z3 = highHalf(z23);
  forwardL(z0, z1, z2, z3);
  butterfly2(z0, z1);
  store(x, z0);
  store(x + 2, z1);
  store(x + 4, z2);
  store(x + 6, z3);
}
inline void butterfly2Store(double* x, __m256d z01) {
  __m128d z0 = lowHalf(z01), z1 = highHalf(z01);
  butterfly2(z0, z1);
  store(x, z0);
  store(x + 2, z1);
}
inline void inverse4Load(const double* x, __m256d& z01, __m256d& z23) {
  __m128d z0 = load1(x), z1 = load1(x + 2), z2 = load1(x + 4), z3 = load1(x + 6);
  butterfly2(z0, z1);
  inverseL(z0, z1, z2, z3);
  z01 = joinHalves(z0, z1);
  z23 = joinHalves(z2, z3);
}
inline __m256d butterfly2Load(const double* x) {
  __m128d z0 = load1(x), z1 = load1(x + 2);
  butterfly2(z0, z1);
  return joinHalves(z0, z1);
}

// The 8-point pass: groups (z0, z2, z4, z6) and (z1, z3, z5, z7) are the packs y0..y3.
inline PackFactors eightPointFactors() { return factorPair(1.0, 0.0, kSqrtHalf, kSqrtHalf); }

void leafForward8(double* x) {
  __m256d y0 = loadPack(x), y1 = loadPack(x + 4), y2 = loadPack(x + 8), y3 = loadPack(x + 12);
  forwardL(y0, y1, y2, y3, eightPointFactors());
  forward4Store(x, y0, y1);
  butterfly2Store(x + 8, y2);
  butterfly2Store(x + 12, y3);
}

void leafInverse8(double* x) {
  __m256d y0, y1;
  inverse4Load(x, y0, y1);
  __m256d y2 = butterfly2Load(x + 8), y3 = butterfly2Load(x + 12);
  inverseL(y0, y1, y2, y3, eightPointFactors());
  store(x, y0);
  store(x + 4, y1);
  store(x + 8, y2);
  store(x + 12, y3);
}

// The 16-point pass: groups j = 0, 1 are the packs (y0, y2, y4, y6), j = 2, 3 the packs
// (y1, y3, y5, y7); then the 8-point pass on y0..y3 and the 4-point blocks.
void leafForward16(double* x) {
  __m256d y0 = loadPack(x), y1 = loadPack(x + 4), y2 = loadPack(x + 8), y3 = loadPack(x + 12);
  __m256d y4 = loadPack(x + 16), y5 = loadPack(x + 20), y6 = loadPack(x + 24), y7 = loadPack(x + 28);
  forwardL(y0, y2, y4, y6, factorPair(1.0, 0.0, kCosPi8, kSinPi8));
  forwardL(y1, y3, y5, y7, factorPair(kSqrtHalf, kSqrtHalf, kSinPi8, kCosPi8));
  forward4Store(x + 16, y4, y5);
  forward4Store(x + 24, y6, y7);
  forwardL(y0, y1, y2, y3, eightPointFactors());
  forward4Store(x, y0, y1);
  butterfly2Store(x + 8, y2);
  butterfly2Store(x + 12, y3);
}

void leafInverse16(double* x) {
  __m256d y0, y1, y4, y5, y6, y7;
  inverse4Load(x, y0, y1);
  __m256d y2 = butterfly2Load(x + 8), y3 = butterfly2Load(x + 12);
  inverseL(y0, y1, y2, y3, eightPointFactors());
  inverse4Load(x + 16, y4, y5);
  inverse4Load(x + 24, y6, y7);
  inverseL(y0, y2, y4, y6, factorPair(1.0, 0.0, kCosPi8, kSinPi8));
  inverseL(y1, y3, y5, y7, factorPair(kSqrtHalf, kSqrtHalf, kSinPi8, kCosPi8));
  store(x, y0);
  store(x + 4, y1);
  store(x + 8, y2);
  store(x + 12, y3);
  store(x + 16, y4);
  store(x + 20, y5);
  store(x + 24, y6);
  store(x + 28, y7);
}

#include "jsfx/builtins/fft_split_radix.h"

}  // namespace

const FftKernels kFftAvx2Kernels = {"avx2",         forwardTransform, inverseTransform,
                                    realForwardPairsKernel, realInversePairsKernel,
                                    multiplyInPlaceKernel, multiplyKernel, multiplyAddKernel};

}  // namespace jsfx
