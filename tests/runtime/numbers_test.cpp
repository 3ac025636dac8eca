// The saturating conversions every built-in relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "jsfx/numbers.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct IntCase {
  double in;
  int32_t out;
};

TEST(Numbers, ToIntSaturatedTable) {
  // Values truncate toward zero, NaN becomes 0, and the int32 limits saturate.
  const IntCase cases[] = {{0.0, 0},          {1.9, 1},         {-1.9, -1},
                           {kNaN, 0},         {kInf, INT32_MAX}, {-kInf, INT32_MIN},
                           {1e30, INT32_MAX}, {-1e30, INT32_MIN}, {2147483647.0, INT32_MAX},
                           {-2147483648.0, INT32_MIN}, {2147483646.5, 2147483646}};
  for (const IntCase& c : cases) EXPECT_EQ(jsfx::toIntSaturated(c.in), c.out) << c.in;
}

TEST(Numbers, IndexBiasCountsNearIntegers) {
  // Values within the small bias of the next integer count as that integer.
  EXPECT_EQ(jsfx::toIndex(2.99995), 3);
  EXPECT_EQ(jsfx::toIndex(0.99995), 1);
  EXPECT_EQ(jsfx::toIndex(kNaN), 0);
}

TEST(Numbers, OffsetsRoundDown) {
  // Offsets floor, so -0.5 gives -1. Values just below an integer first snap to it, so -0.00001
  // gives 0 and 2.99995 gives 3.
  const IntCase cases[] = {{-2.0, -2}, {-3.0, -3}, {-0.5, -1}, {2.99995, 3}, {-1e300, INT32_MIN},
                           {kNaN, 0}, {1e300, INT32_MAX}, {0.0, 0}, {-0.00001, 0}};
  for (const IntCase& c : cases) EXPECT_EQ(jsfx::toOffset(c.in), c.out) << c.in;
}

TEST(Numbers, MemoryIndexTable) {
  // The unsigned 32-bit index maps negatives and NaN to 0 and saturates at 0xFFFFFFFF.
  EXPECT_EQ(jsfx::toMemoryIndex(-1.0), 0u);
  EXPECT_EQ(jsfx::toMemoryIndex(kNaN), 0u);
  EXPECT_EQ(jsfx::toMemoryIndex(-kInf), 0u);
  EXPECT_EQ(jsfx::toMemoryIndex(0.99999), 1u);
  EXPECT_EQ(jsfx::toMemoryIndex(kInf), 0xFFFFFFFFu);
  EXPECT_EQ(jsfx::toMemoryIndex(1e30), 0xFFFFFFFFu);
  EXPECT_EQ(jsfx::toMemoryIndex(4294967294.0), 4294967294u);
}

TEST(Numbers, Unsigned64Table) {
  EXPECT_EQ(jsfx::toUint64Saturated(kNaN), 0u);
  EXPECT_EQ(jsfx::toUint64Saturated(-5.0), 0u);
  EXPECT_EQ(jsfx::toUint64Saturated(kInf), UINT64_MAX);
  EXPECT_EQ(jsfx::toUint64Saturated(1e30), UINT64_MAX);
  EXPECT_EQ(jsfx::toUint64Saturated(5.5), 5u);
  EXPECT_EQ(jsfx::toInt64Saturated(kNaN), 0);
  // The 64-bit signed form truncates toward zero and saturates at its limits.
  EXPECT_EQ(jsfx::toInt64Saturated(-1.5), -1);
  EXPECT_EQ(jsfx::toInt64Saturated(-kInf), INT64_MIN);
}

}  // namespace
