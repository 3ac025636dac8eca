#pragma once
// The pair operations (left and right channel side by side) that both frame loops share: SSE2
// on every x86-64 processor, encoded as AVX where the including file is built for it. In an
// unnamed namespace, so that each including file keeps its own copy for its own instruction
// set. A quad struct deriving from it brings the pair forms of the names it overloads back in.

#include <emmintrin.h>

namespace linear_vxr {
namespace {

struct PairLanes {
  using Pair = __m128d;

  static constexpr double kSmallest = 4.450147717014403e-308;  // 2^-1021
  static constexpr double kLargest = 1.7976931348623157e308;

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
};

}  // namespace
}  // namespace linear_vxr
