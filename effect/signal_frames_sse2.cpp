// The frame loop for every x86-64 processor: quads as two SSE2 pairs, log and exp from the C
// library one lane at a time. Its arithmetic is that of the plain per-frame code, step by step.

#include <emmintrin.h>

#include <cmath>

#include "effect/signal_pairs.h"

namespace linear_vxr {
namespace {

struct Isa : PairLanes {
  using PairLanes::add, PairLanes::sub, PairLanes::mul, PairLanes::div;
  struct Quad {
    __m128d lo, hi;
  };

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
