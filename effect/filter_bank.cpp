// The four-lane biquad groups: one AVX path and one SSE2 path (two lanes at a time) with the
// same lane arithmetic.

#include "effect/filter_bank.h"

#include <immintrin.h>

namespace linear_vxr {

// Set once at static initialisation from the running CPU; runDetectors and runWeighting test it on
// every call, so a CPU without AVX takes the SSE2 path.
bool filterBankUsesAvx = __builtin_cpu_supports("avx");

namespace {

// The guards keep a value only when its magnitude lies in kSmallest..kLargest. Denormals, tiny
// normals and infinities become zero, and NaN fails both ordered comparisons and becomes zero too.
constexpr double kSmallest = 4.450147717014403e-308;  // 2^-1021
constexpr double kLargest = 1.7976931348623157e308;

// ---- SSE2: a group as two halves of two lanes ----

inline __m128d guard2(__m128d x) {
  // Clearing the sign bit with andnot -0.0 gives the magnitude. The mask is all ones only when
  // both comparisons hold, so the result is x itself, sign included, or +0.0. For example, 1e-310
  // lies below kSmallest and gives 0.
  const __m128d m = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
  return _mm_and_pd(x, _mm_and_pd(_mm_cmpge_pd(m, _mm_set1_pd(kSmallest)),
                                  _mm_cmple_pd(m, _mm_set1_pd(kLargest))));
}

// Transposed direct form II on lanes h and h+1 (h is 0 or 2): y = b0 x + z1, z1 = b1 x - a1 y +
// z2, z2 = b2 x - a2 y. The states are stored back, so each call advances those lanes by one
// frame.
inline __m128d step2(BiquadGroup& g, int h, __m128d x) {
  const __m128d y =
      guard2(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(g.b0 + h), x), _mm_loadu_pd(g.z1 + h)));
  const __m128d n1 = guard2(_mm_add_pd(
      _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(g.b1 + h), x), _mm_mul_pd(_mm_loadu_pd(g.a1 + h), y)),
      _mm_loadu_pd(g.z2 + h)));
  const __m128d n2 = guard2(
      _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(g.b2 + h), x), _mm_mul_pd(_mm_loadu_pd(g.a2 + h), y)));
  _mm_storeu_pd(g.z1 + h, n1);
  _mm_storeu_pd(g.z2 + h, n2);
  return y;
}

inline double low(__m128d v) { return _mm_cvtsd_f64(v); }
inline double high(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

DetectorSums detectorsSse2(BiquadGroup* bank, double xl, double xr) {
  // _mm_set_pd takes the high lane first, so xl lands in lane 0 and xr in lane 1, the _l/_r order
  // of the groups.
  const __m128d x = _mm_set_pd(xr, xl);
  // Lanes 0..1 of stages 1 and 2 give lo and lanes 2..3 give hi. Stages 3 and 4 then filter hi in
  // both halves to give mi and to.
  const __m128d lo = step2(bank[kStage2], 0, step2(bank[kStage1], 0, x));
  const __m128d hi = step2(bank[kStage2], 2, step2(bank[kStage1], 2, x));
  const __m128d mi = step2(bank[kStage4], 0, step2(bank[kStage3], 0, hi));
  const __m128d to = step2(bank[kStage4], 2, step2(bank[kStage3], 2, hi));
  const __m128d lo2 = _mm_mul_pd(lo, lo), mi2 = _mm_mul_pd(mi, mi), to2 = _mm_mul_pd(to, to);
  // Each band's sum is left squared plus right squared; lo = (0.5, -0.5) gives 0.25 + 0.25 = 0.5.
  return {low(lo2) + high(lo2), low(mi2) + high(mi2), low(to2) + high(to2)};
}

void weightingSse2(BiquadGroup* bank, double dryL, double dryR, double outL, double outR,
                   double weighted[4]) {
  // Lanes 0..1 of both weighting groups filter the dry pair and lanes 2..3 the output pair, so
  // weighted holds dry L, dry R, out L, out R.
  const __m128d in = step2(bank[kWeight2], 0, step2(bank[kWeight1], 0, _mm_set_pd(dryR, dryL)));
  const __m128d out = step2(bank[kWeight2], 2, step2(bank[kWeight1], 2, _mm_set_pd(outR, outL)));
  _mm_storeu_pd(weighted, in);
  _mm_storeu_pd(weighted + 2, out);
}

// ---- AVX: a group in one register ----

__attribute__((target("avx"))) inline __m256d guard4(__m256d x) {
  const __m256d m = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
  return _mm256_and_pd(x, _mm256_and_pd(_mm256_cmp_pd(m, _mm256_set1_pd(kSmallest), _CMP_GE_OQ),
                                        _mm256_cmp_pd(m, _mm256_set1_pd(kLargest), _CMP_LE_OQ)));
}

__attribute__((target("avx"))) inline __m256d step4(BiquadGroup& g, __m256d x) {
  const __m256d y =
      guard4(_mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(g.b0), x), _mm256_loadu_pd(g.z1)));
  const __m256d n1 = guard4(_mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(g.b1), x),
                                                        _mm256_mul_pd(_mm256_loadu_pd(g.a1), y)),
                                          _mm256_loadu_pd(g.z2)));
  const __m256d n2 = guard4(_mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(g.b2), x),
                                          _mm256_mul_pd(_mm256_loadu_pd(g.a2), y)));
  _mm256_storeu_pd(g.z1, n1);
  _mm256_storeu_pd(g.z2, n2);
  return y;
}

__attribute__((target("avx"))) DetectorSums detectorsAvx(BiquadGroup* bank, double xl, double xr) {
  // The last argument goes to lane 0, giving xl xr xl xr.
  const __m256d x = _mm256_set_pd(xr, xl, xr, xl);
  const __m256d loHi = step4(bank[kStage2], step4(bank[kStage1], x));   // lo_l lo_r hi_l hi_r
  // Immediate 0x11 picks the upper 128-bit half of loHi for both halves, so stages 3 and 4 filter
  // the high-pass pair twice.
  const __m256d hi = _mm256_permute2f128_pd(loHi, loHi, 0x11);          // hi_l hi_r hi_l hi_r
  const __m256d miTo = step4(bank[kStage4], step4(bank[kStage3], hi));  // mi_l mi_r to_l to_r
  // hadd pairs neighbours: lo_l^2 + lo_r^2, mi_l^2 + mi_r^2, hi.., to_l^2 + to_r^2.
  const __m256d sums = _mm256_hadd_pd(_mm256_mul_pd(loHi, loHi), _mm256_mul_pd(miTo, miTo));
  alignas(32) double s[4];
  _mm256_store_pd(s, sums);
  // s[2] is the high-pass pair's sum, which is not one of the bands, so only s[0], s[1] and s[3]
  // are returned.
  return {s[0], s[1], s[3]};
}

__attribute__((target("avx"))) void weightingAvx(BiquadGroup* bank, double dryL, double dryR,
                                                 double outL, double outR, double weighted[4]) {
  // The lane order matches the SSE2 path's stores, so weighted gets the same layout.
  const __m256d x = _mm256_set_pd(outR, outL, dryR, dryL);
  _mm256_storeu_pd(weighted, step4(bank[kWeight2], step4(bank[kWeight1], x)));
}

}  // namespace

// Either path returns the low, mid and top sums in that order and updates the same running states
// in the bank.
DetectorSums runDetectors(BiquadGroup* bank, double xl, double xr) {
  return filterBankUsesAvx ? detectorsAvx(bank, xl, xr) : detectorsSse2(bank, xl, xr);
}

void runWeighting(BiquadGroup* bank, double dryL, double dryR, double outL, double outR,
                  double weighted[4]) {
  if (filterBankUsesAvx)
    weightingAvx(bank, dryL, dryR, outL, outR, weighted);
  else
    weightingSse2(bank, dryL, dryR, outL, outR, weighted);
}

}  // namespace linear_vxr
