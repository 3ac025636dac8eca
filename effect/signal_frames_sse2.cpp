// The frame loop for every x86-64 processor: quads as two SSE2 pairs, log and exp from the C
// library one lane at a time. Its arithmetic is that of the plain per-frame code, step by step.

#include <emmintrin.h>

#include <cmath>

namespace linear_vxr {
namespace {

struct Isa {
  using Pair = __m128d;
  struct Quad {
    __m128d lo, hi;
  };

  static constexpr double kSmallest = 4.450147717014403e-308;  // 2^-1021
  static constexpr double kLargest = 1.7976931348623157e308;

  // ---- pairs ----
  static Pair pairOf(double a, double b) { return _mm_set_pd(b, a); }
  static Pair pairSplat(double x) { return _mm_set1_pd(x); }
  static Pair loadPair(const double* p) { return _mm_loadu_pd(p); }
  static void storePair(double* p, Pair v) { _mm_storeu_pd(p, v); }
  static double low(Pair v) { return _mm_cvtsd_f64(v); }
  static double high(Pair v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
  static Pair add(Pair a, Pair b) { return _mm_add_pd(a, b); }
  static Pair sub(Pair a, Pair b) { return _mm_sub_pd(a, b); }
  static Pair mul(Pair a, Pair b) { return _mm_mul_pd(a, b); }
  static Pair div(Pair a, Pair b) { return _mm_div_pd(a, b); }
  static Pair magnitude(Pair v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
  static bool anyAtLeast(Pair v, Pair limit) { return _mm_movemask_pd(_mm_cmpge_pd(v, limit)) != 0; }
  // The store guard: finite values of magnitude 2^-1021 and up pass, all else is +0.0.
  static Pair guardPair(Pair x) {
    const __m128d m = magnitude(x);
    return _mm_and_pd(x, _mm_and_pd(_mm_cmpge_pd(m, _mm_set1_pd(kSmallest)),
                                    _mm_cmple_pd(m, _mm_set1_pd(kLargest))));
  }
  static double guardOne(double x) { return low(guardPair(_mm_set_sd(x))); }

  // ---- quads ----
  static Quad loadQuad(const double* p) { return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)}; }
  static void storeQuad(double* p, Quad v) {
    _mm_storeu_pd(p, v.lo);
    _mm_storeu_pd(p + 2, v.hi);
  }
  static Quad quadOf(double a, double b, double c, double d) { return {pairOf(a, b), pairOf(c, d)}; }
  static Quad splat(double x) { return {_mm_set1_pd(x), _mm_set1_pd(x)}; }
  static Quad add(Quad a, Quad b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
  static Quad sub(Quad a, Quad b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
  static Quad mul(Quad a, Quad b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }
  static Quad div(Quad a, Quad b) { return {_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)}; }
  // a > b ? a : b and a < b ? a : b, lane by lane (a NaN in a gives b).
  static Quad max(Quad a, Quad b) { return {_mm_max_pd(a.lo, b.lo), _mm_max_pd(a.hi, b.hi)}; }
  static Quad min(Quad a, Quad b) { return {_mm_min_pd(a.lo, b.lo), _mm_min_pd(a.hi, b.hi)}; }
  static Quad guard(Quad x) { return {guardPair(x.lo), guardPair(x.hi)}; }
  template <int k>
  static double lane(Quad v) {
    return k == 0 ? low(v.lo) : k == 1 ? high(v.lo) : k == 2 ? low(v.hi) : high(v.hi);
  }
  template <int k>
  static Pair lanePair(Quad v) {
    const __m128d half = k < 2 ? v.lo : v.hi;
    return k % 2 == 0 ? _mm_unpacklo_pd(half, half) : _mm_unpackhi_pd(half, half);
  }
  static Quad twice(Pair p) { return {p, p}; }
  static Quad upperTwice(Quad v) { return {v.hi, v.hi}; }
  static Quad join(Pair lo, Pair hi) { return {lo, hi}; }
  static Quad withLane3(Quad v, double x) { return {v.lo, _mm_unpacklo_pd(v.hi, _mm_set_sd(x))}; }
  // [a0 + a1, b0 + b1, b2 + b3, a2 + a3]
  static Quad bandSums(Quad a, Quad b) {
    return {_mm_add_pd(_mm_unpacklo_pd(a.lo, b.lo), _mm_unpackhi_pd(a.lo, b.lo)),
            _mm_add_pd(_mm_unpacklo_pd(b.hi, a.hi), _mm_unpackhi_pd(b.hi, a.hi))};
  }
  static Pair evenLanes(Quad v) { return _mm_unpacklo_pd(v.lo, v.hi); }
  static Pair oddLanes(Quad v) { return _mm_unpackhi_pd(v.lo, v.hi); }
  // The first three lanes; the fourth of exp only when asked for.
  static Quad log(Quad v) {
    return quadOf(std::log(lane<0>(v)), std::log(lane<1>(v)), std::log(lane<2>(v)), 0.0);
  }
  static Quad exp(Quad v, bool fourth) {
    return quadOf(std::exp(lane<0>(v)), std::exp(lane<1>(v)), std::exp(lane<2>(v)),
                  fourth ? std::exp(lane<3>(v)) : 0.0);
  }
  static Quad cos(Quad v) {
    return quadOf(std::cos(lane<0>(v)), std::cos(lane<1>(v)), std::cos(lane<2>(v)),
                  std::cos(lane<3>(v)));
  }
  static Quad tenToThe(Quad v) {
    return quadOf(std::pow(10.0, lane<0>(v)), std::pow(10.0, lane<1>(v)),
                  std::pow(10.0, lane<2>(v)), std::pow(10.0, lane<3>(v)));
  }
};

}  // namespace
}  // namespace linear_vxr

#include "effect/signal_frames.h"

namespace linear_vxr {

const VectorPath kVectorPathSse2 = {"SSE2", runFrames<Isa>, logLanes<Isa>, expLanes<Isa>,
                                    tenToTheLanes<Isa>, cosLanes<Isa>,
                                    predictLoudness<Isa>, gaussianTaps<Isa>};

}  // namespace linear_vxr
