// The audio callback's sample copies give exactly what a plain conversion gives, for every
// count (the vector steps and the tail).

#include "vst/sample_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Ten values that probe the conversions: a negative zero whose sign must survive, values at and
// past the float range that overflow or go subnormal when narrowed, a double subnormal, and an
// infinity.
const double kValues[] = {0.25, -0.0, 1e-40, -3.4e38, 1e300, 0.1, -1e-320, 7.0, 0.3333333333333333,
                          std::numeric_limits<double>::infinity()};

// Compares bit patterns rather than values, so a negative zero is told apart from a positive one,
// which == would call equal.
template <typename A, typename B>
bool sameBits(A a, B b) {
  static_assert(sizeof(A) == sizeof(B), "compare like with like");
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SampleCopy, MatchesPlainConversionsAtEveryCount) {
  // kMax is 10, so counts run 0 through 10: an empty copy, then every length, covering the vector
  // steps and every tail length.
  constexpr int kMax = int(sizeof kValues / sizeof kValues[0]);
  for (int count = 0; count <= kMax; ++count) {
    // Each buffer is one longer than the largest count and filled with 99, so index count always
    // exists and still holds 99 if no write went past the end.
    std::vector<float> floats(kMax + 1, 99.0f), narrowed(kMax + 1, 99.0f);
    std::vector<double> widened(kMax + 1, 99.0), copied(kMax + 1, 99.0);
    for (int i = 0; i < kMax; ++i) floats[i] = static_cast<float>(kValues[i]);
    jsfx::vst3::copySamples(widened.data(), floats.data(), count);
    // Double source into a float destination, so this call narrows, and must round exactly as
    // static_cast<float> does, including overflow to infinity.
    jsfx::vst3::copySamples(narrowed.data(), kValues, count);
    jsfx::vst3::copySamples(copied.data(), kValues, count);
    for (int i = 0; i < count; ++i) {
      EXPECT_TRUE(sameBits(widened[i], double(floats[i]))) << count << " " << i;
      EXPECT_TRUE(sameBits(narrowed[i], static_cast<float>(kValues[i]))) << count << " " << i;
      EXPECT_TRUE(sameBits(copied[i], kValues[i])) << count << " " << i;
    }
    // Nothing past the count is written.
    EXPECT_EQ(widened[count], 99.0);
    EXPECT_EQ(narrowed[count], 99.0f);
    EXPECT_EQ(copied[count], 99.0);
  }
}

}  // namespace
