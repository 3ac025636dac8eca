#pragma once
// Saturating conversions from JSFX values (doubles) to integers. Every place that turns a
// program value into an index, a count or a bit mask goes through these, so NaN, infinities
// and huge values always give a defined result.

#include <cstdint>

namespace jsfx {

// NaN -> 0, x >= 2^31-1 -> 2^31-1, x <= -2^31 -> -2^31, else truncated toward zero.
constexpr int32_t toIntSaturated(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(x);
}

// The same at 64 bits: NaN -> 0, out of range -> the nearest limit.
constexpr int64_t toInt64Saturated(double x) {
  if (!(x == x)) return 0;
  if (x >= 9223372036854775807.0) return INT64_MAX;
  if (x <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(x);
}

// Unsigned 64-bit: NaN and values below 1 -> 0 (after truncation), 2^64 or more -> all ones.
constexpr uint64_t toUint64Saturated(double x) {
  if (!(x >= 1.0)) return 0;
  if (x >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(x);
}

// Index or count argument of a built-in: the value plus a small upward bias, saturated.
constexpr int32_t toIndex(double x) { return toIntSaturated(x + 1e-4); }

// Offset argument of the block built-ins (memcpy, memset, file_mem): like toIndex, but
// rounded down, so that an offset of -2 still names two elements before the start of memory
// (truncating -1.9999 toward zero would shift every negative offset by one).
inline int32_t toOffset(double x) {
  const double v = x + 1e-4;
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  const int32_t t = static_cast<int32_t>(v);
  return (double(t) > v) ? t - 1 : t;
}

// Memory reference of translated code: +1e-5; not above 0 (NaN too) -> 0,
// 4294967295 or more -> 0xFFFFFFFF, else truncated to an unsigned 32-bit integer.
constexpr uint32_t toMemoryIndex(double x) {
  const double i = x + 0.00001;
  if (!(i > 0.0)) return 0;
  if (i >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(i);
}

// String handle: +0.5, saturated at the 32-bit limits (NaN -> 0). Values at or below
// -2^31 name no string; the caller sees them as INT32_MIN.
constexpr int32_t toStringHandle(double x) { return toIntSaturated(x + 0.5); }

}  // namespace jsfx
