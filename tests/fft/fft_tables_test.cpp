// The permutation and twiddle tables of the FFT engine.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "jsfx/builtins/fft_tables.h"

namespace {

// perm(n) through the second rule: order(n)[m] = (n - r(m, n)) mod n.
int32_t r(int32_t a, int32_t b) {
  if (b <= 2) return a;
  // Halves recurse on b / 2 and quarters on b / 4. For n = 4: r(1, 4) = 2·r(1, 2) = 2, r(2, 4) =
  // 4·r(0, 1) + 1 = 1, and r(3, 4) = (4·r(0, 1) − 1 + 4) % 4 = 3.
  if (a < b / 2) return 2 * r(a, b / 2);
  if (a - b / 2 < b / 4) return 4 * r(a - b / 2, b / 4) + 1;
  return (4 * r(a - b / 2 - b / 4, b / 4) - 1 + b) % b;
}

std::vector<int32_t> permByReversalRule(int32_t n) {
  std::vector<int32_t> perm(n, 0);
  // Position m holds bin (n − r(m, n)) mod n, and the table is stored the other way round. For n =
  // 4, positions 1, 2 and 3 hold bins 2, 3 and 1, so perm = {0, 3, 1, 2}. Slot 0 keeps its initial
  // 0.
  for (int32_t m = 1; m < n; ++m) perm[(n - r(m, n)) % n] = m;
  return perm;
}

std::vector<int32_t> tableOf(int32_t n) {
  const int32_t* t = jsfx::fftPermuteTable(n);
  return std::vector<int32_t>(t, t + n);
}

// Inverts the bin-to-position map into the bin held at each position.
std::vector<int32_t> orderOf(int32_t n) {
  std::vector<int32_t> order(n);
  for (int32_t k = 0; k < n; ++k) order[jsfx::fftPermuteIndex(n, k)] = k;
  return order;
}

TEST(FftTables, ScrambledOrderOfSmallSizes) {
  EXPECT_EQ(orderOf(2), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(orderOf(4), (std::vector<int32_t>{0, 2, 3, 1}));
  EXPECT_EQ(orderOf(8), (std::vector<int32_t>{0, 4, 6, 2, 7, 3, 1, 5}));
  EXPECT_EQ(orderOf(16), (std::vector<int32_t>{0, 8, 12, 4, 14, 6, 2, 10, 15, 7, 11, 3, 1, 9, 13, 5}));
  // tableOf(8) is the inverse of orderOf(8): bin 1 goes to position 6, and position 6 holds bin 1.
  EXPECT_EQ(tableOf(8), (std::vector<int32_t>{0, 6, 3, 5, 1, 7, 2, 4}));
}

TEST(FftTables, BothConstructionRulesGiveTheSamePermutations) {
  for (int32_t n = 2; n <= jsfx::kFftMaxSize; n *= 2) EXPECT_EQ(tableOf(n), permByReversalRule(n)) << "n = " << n;
}

// Sizes that are not a power of two or are out of range give null, and positions outside [0, n)
// give -1. Bin 3 of 16 sits at position 11, which agrees with orderOf(16)[11] = 3.
TEST(FftTables, AccessorsRejectOtherSizesAndPositions) {
  EXPECT_EQ(jsfx::fftPermuteTable(1), nullptr);
  EXPECT_EQ(jsfx::fftPermuteTable(12), nullptr);
  EXPECT_EQ(jsfx::fftPermuteTable(65536), nullptr);
  EXPECT_EQ(jsfx::fftPermuteIndex(16, 16), -1);
  EXPECT_EQ(jsfx::fftPermuteIndex(16, -1), -1);
  EXPECT_EQ(jsfx::fftPermuteIndex(16, 3), 11);
}

TEST(FftTables, CyclesVisitEveryMovedPositionOnce) {
  for (int32_t n = 2; n <= jsfx::kFftMaxSize; n *= 2) {
    const int32_t* perm = jsfx::fftPermuteTable(n);
    const jsfx::FftCycles cycles = jsfx::fftPermuteCycles(n);
    std::vector<int> seen(n, 0);
    for (int32_t c = 0; c < cycles.count; ++c) {
      int32_t i = cycles.starts[c];
      do {
        ++seen[i];
        i = perm[i];
      } while (i != cycles.starts[c]);
    }
    // A fixed point must be in no cycle, and each moved position must be in exactly one.
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(seen[i], perm[i] == i ? 0 : 1) << "n = " << n << ", i = " << i;
  }
}

// Each triple is (k, perm[k], perm[half − k]) for k in [1, half / 2), sorted by rising perm[k].
// For half = 4 there is the single triple {1, 3, 2}.
TEST(FftTables, RealPairsListEveryBinPairOnceInPositionOrder) {
  EXPECT_EQ(jsfx::fftRealPairs(2), nullptr);
  EXPECT_EQ(jsfx::fftRealPairs(32768), nullptr);
  for (int32_t half = 4; half <= jsfx::kFftMaxSize / 2; half *= 2) {
    const int32_t* perm = jsfx::fftPermuteTable(half);
    const int32_t* pairs = jsfx::fftRealPairs(half);
    std::vector<int> seen(half, 0);
    int32_t lastPosition = -1;
    for (int32_t i = 0; i < half / 2 - 1; ++i) {
      const int32_t k = pairs[3 * i];
      ASSERT_TRUE(k >= 1 && k < half / 2) << "half = " << half << ", k = " << k;
      ++seen[k];
      EXPECT_EQ(pairs[3 * i + 1], perm[k]);
      EXPECT_EQ(pairs[3 * i + 2], perm[half - k]);
      EXPECT_GT(pairs[3 * i + 1], lastPosition);
      lastPosition = pairs[3 * i + 1];
    }
    for (int32_t k = 1; k < half / 2; ++k) ASSERT_EQ(seen[k], 1) << "half = " << half << ", k = " << k;
  }
}

TEST(FftTables, TwiddlesAreTheUnitRootsOfEachSize) {
  // Builds the tables here, because no transform call in this test would build them before
  // fftTwiddles is read.
  jsfx::fftInitTables();
  const long double pi = 3.14159265358979323846264338327950288L;
  for (int32_t n = 16; n <= jsfx::kFftMaxSize; n *= 2) {
    const double* t = jsfx::fftTwiddles() + 2 * jsfx::fftTwiddleOffset(n);
    for (int32_t j = 0; j < n / 4; ++j) {
      ASSERT_NEAR(t[2 * j], double(cosl(2 * pi * j / n)), 2e-16) << "n = " << n << ", j = " << j;
      ASSERT_NEAR(t[2 * j + 1], double(sinl(2 * pi * j / n)), 2e-16) << "n = " << n << ", j = " << j;
    }
  }
}

}  // namespace
