#pragma once
// Two biquad sections run side by side, one per channel, in the two lanes of an SSE2
// register. The left and right objects of a detector or weighting filter do the same work,
// so both run in the time of one. Same arithmetic and store guard as biquadProcess.

#include <emmintrin.h>

#include "effect/variables.h"

namespace linear_vxr {

// finiteOrZero on both lanes: keeps values whose magnitude is 2^-1021 .. DBL_MAX.
inline __m128d finiteOrZero2(__m128d x) {
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
  const __m128d keep = _mm_and_pd(_mm_cmpge_pd(magnitude, _mm_set1_pd(4.450147717014403e-308)),
                                  _mm_cmple_pd(magnitude, _mm_set1_pd(1.7976931348623157e308)));
  return _mm_and_pd(x, keep);
}

inline __m128d lanes(const double& left, const double& right) {
  return _mm_loadh_pd(_mm_load_sd(&left), &right);
}

// y = b0 x + z1; z1 = b1 x - a1 y + z2; z2 = b2 x - a2 y, each stored through the guard.
inline __m128d stereoBiquad(Biquad& left, Biquad& right, __m128d x) {
  const __m128d y = finiteOrZero2(_mm_add_pd(_mm_mul_pd(lanes(left.b0, right.b0), x),
                                             lanes(left.z1, right.z1)));
  const __m128d n1 = finiteOrZero2(
      _mm_add_pd(_mm_sub_pd(_mm_mul_pd(lanes(left.b1, right.b1), x),
                            _mm_mul_pd(lanes(left.a1, right.a1), y)),
                 lanes(left.z2, right.z2)));
  const __m128d n2 = finiteOrZero2(_mm_sub_pd(_mm_mul_pd(lanes(left.b2, right.b2), x),
                                              _mm_mul_pd(lanes(left.a2, right.a2), y)));
  _mm_store_sd(&left.z1, n1);
  _mm_storeh_pd(&right.z1, n1);
  _mm_store_sd(&left.z2, n2);
  _mm_storeh_pd(&right.z2, n2);
  return y;
}

inline double lane0(__m128d v) { return _mm_cvtsd_f64(v); }
inline double lane1(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

}  // namespace linear_vxr
