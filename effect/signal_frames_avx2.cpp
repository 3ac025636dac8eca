// The frame loop for processors with AVX2 and FMA: a quad in one register, log, exp, powers of
// ten and cosines four lanes at a time (the C library's vector forms, libmvec, within a few ulp),
// and the whole file built with fused multiply-adds. Nothing here runs unless
// jsfx::fftCpuHasAvx2() said so.

#include <immintrin.h>

#include <cmath>

#include "effect/signal_pairs.h"

extern "C" {
// glibc's four-lane log, exp, exp10 and cos for AVX2 (x86-64 vector function ABI).
__m256d _ZGVdN4v_log(__m256d);
__m256d _ZGVdN4v_exp(__m256d);
__m256d _ZGVdN4v_exp10(__m256d);
__m256d _ZGVdN4v_cos(__m256d);
}

namespace linear_vxr {
namespace {

struct Isa : PairLanes {
  using PairLanes::add, PairLanes::sub, PairLanes::mul, PairLanes::div;
  using Quad = __m256d;

  // ---- quads ----
  static Quad loadQuad(const double* p) { return _mm256_loadu_pd(p); }
  static void storeQuad(double* p, Quad v) { _mm256_storeu_pd(p, v); }
  static Quad quadOf(double a, double b, double c, double d) { return _mm256_set_pd(d, c, b, a); }
  static Quad splat(double x) { return _mm256_set1_pd(x); }
  static Quad add(Quad a, Quad b) { return _mm256_add_pd(a, b); }
  static Quad sub(Quad a, Quad b) { return _mm256_sub_pd(a, b); }
  static Quad mul(Quad a, Quad b) { return _mm256_mul_pd(a, b); }
  static Quad div(Quad a, Quad b) { return _mm256_div_pd(a, b); }
  static Quad max(Quad a, Quad b) { return _mm256_max_pd(a, b); }
  static Quad min(Quad a, Quad b) { return _mm256_min_pd(a, b); }
  static Quad guard(Quad x) {
    const __m256d m = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    return _mm256_and_pd(x, _mm256_and_pd(_mm256_cmp_pd(m, _mm256_set1_pd(kSmallest), _CMP_GE_OQ),
                                          _mm256_cmp_pd(m, _mm256_set1_pd(kLargest), _CMP_LE_OQ)));
  }
  template <int k>
  static double lane(Quad v) {
    const __m128d half = k < 2 ? _mm256_castpd256_pd128(v) : _mm256_extractf128_pd(v, 1);
    return k % 2 == 0 ? low(half) : high(half);
  }
  template <int k>
  static Pair lanePair(Quad v) {
    const __m128d half = k < 2 ? _mm256_castpd256_pd128(v) : _mm256_extractf128_pd(v, 1);
    return k % 2 == 0 ? _mm_movedup_pd(half) : _mm_permute_pd(half, 3);
  }
  static Quad twice(Pair p) { return _mm256_insertf128_pd(_mm256_castpd128_pd256(p), p, 1); }
  static Quad upperTwice(Quad v) { return _mm256_permute2f128_pd(v, v, 0x11); }
  static Quad join(Pair lo, Pair hi) { return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1); }
  static Quad withLane3(Quad v, double x) { return _mm256_blend_pd(v, _mm256_set1_pd(x), 8); }
  // [a0 + a1, b0 + b1, b2 + b3, a2 + a3]
  static Quad bandSums(Quad a, Quad b) { return _mm256_permute4x64_pd(_mm256_hadd_pd(a, b), 0xb4); }
  static Pair evenLanes(Quad v) {
    return _mm_unpacklo_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  }
  static Pair oddLanes(Quad v) {
    return _mm_unpackhi_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  }
  static Quad log(Quad v) { return _ZGVdN4v_log(v); }
  static Quad exp(Quad v, bool) { return _ZGVdN4v_exp(v); }
  static Quad tenToThe(Quad v) { return _ZGVdN4v_exp10(v); }
  static Quad cos(Quad v) { return _ZGVdN4v_cos(v); }
};

}  // namespace
}  // namespace linear_vxr

#include "effect/signal_frames.h"

namespace linear_vxr {

const VectorPath kVectorPathAvx2 = {"AVX2/FMA", runFrames<Isa>, logLanes<Isa>, expLanes<Isa>,
                                    tenToTheLanes<Isa>, cosLanes<Isa>,
                                    predictLoudness<Isa>, gaussianTaps<Isa>};

}  // namespace linear_vxr
