#pragma once
// The arithmetic of translated JSFX code: the store guard, remainder, bitwise and, loop
// counts and the truth and equality tests. Every section of the effect computes with these.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "jsfx/numbers.h"

namespace linear_vxr {

// A stored result: finite, normal-sized values pass; NaN, infinities, zeros and everything
// smaller in magnitude than 2^-1021 (denormals included) become +0.0. Keeps recursive
// filter and envelope states clean of non-finite and denormal values.
// Read on the exponent field: biased exponents 2 .. 2046 are exactly those magnitudes.
inline double finiteOrZero(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const uint32_t exponent = uint32_t(bits >> 52) & 0x7ff;
  return exponent - 2 <= 2044 ? x : 0.0;
}

// a % b on the magnitudes as unsigned 64-bit integers; a zero divisor gives |a| itself.
inline double eelModulo(double a, double b) {
  const uint64_t ua = jsfx::toUint64Saturated(std::fabs(a));
  const uint64_t ub = jsfx::toUint64Saturated(std::fabs(b));
  if (ub == 0) return double(ua);
  return double(ua % ub);
}

// a & b as saturated signed 64-bit integers; a NaN right operand gives 0.
inline double eelAnd(double a, double b) {
  if (std::isnan(b)) return 0.0;
  return double(jsfx::toInt64Saturated(a) & jsfx::toInt64Saturated(b));
}

// Passes of a JSFX loop(n, ...): NaN none, at most 0x100000, below 1 none.
inline int32_t loopCount(double n) {
  constexpr int32_t kMaxPasses = 0x100000;
  if (std::isnan(n)) return 0;
  if (n >= 2147483647.0) return kMaxPasses;
  const int32_t c = jsfx::toIntSaturated(n);
  if (c < 1) return 0;
  return c > kMaxPasses ? kMaxPasses : c;
}

inline bool truth(double x) { return std::fabs(x) >= 1e-5; }
inline bool nearlyEqual(double a, double b) { return std::fabs(a - b) < 1e-5; }
// lo <= x < hi: the hit test of a row, a button or a box edge.
inline bool inRange(double x, double lo, double hi) { return lo <= x && x < hi; }

// min and max whose NaN argument never wins: a NaN limit falls to the bound.
inline double clampTo(double x, double lo, double hi) {
  if (!(x >= lo)) return lo;  // NaN lands here
  return x > hi ? hi : x;
}

}  // namespace linear_vxr
