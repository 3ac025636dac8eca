// The FFT engine's permutation, cycle and twiddle tables, built once per process.

#include "jsfx/builtins/fft_tables.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace jsfx {
namespace {

// perm(n) occupies entries n .. 2n - 1; entries 0 and 1 belong to no table.
constexpr int32_t kPermuteEntries = 2 * kFftMaxSize;
// Sizes 16..32768, n/4 complex factors each.
constexpr int32_t kTwiddleComplexCount = fftTwiddleOffset(2 * kFftMaxSize);

alignas(64) int32_t gPermute[kPermuteEntries];
// Cycle starts of perm(n) at entries n .. n + count - 1 (a size has at most n/2 cycles
// longer than one).
int32_t gCycleStarts[kPermuteEntries];
int32_t gCycleCount[kFftMaxExponent + 1];
// One spare double after the last table: a kernel may read one double past a table.
alignas(64) double gTwiddles[2 * kTwiddleComplexCount + 1];

// Pair triples of half = 4 .. kFftMaxSize / 2: half/2 slots from triple half/2 - 2 on.
constexpr int32_t kRealPairSlots = kFftMaxSize / 2;
int32_t gRealPairs[3 * kRealPairSlots];
constexpr int32_t realPairOffset(int32_t half) { return 3 * (half / 2 - 2); }

std::once_flag gBuildOnce;
std::atomic<bool> gReady{false};

// order(n)[p]: the bin held at position p after a forward transform of size n.
int32_t binAtPosition(int32_t n, int32_t p) {
  if (n <= 2) return p;
  const int32_t half = n / 2, quarter = n / 4;
  if (p < half) return 2 * binAtPosition(half, p);
  p -= half;
  if (p < quarter) return (4 * binAtPosition(quarter, p) - 1 + n) % n;
  return (4 * binAtPosition(quarter, p - quarter) + 1) % n;
}

int32_t exponentOf(int32_t n) {
  int32_t e = 0;
  while ((1 << e) < n) ++e;
  return e;
}

void buildTwiddles() {
  const double twoPi = 6.283185307179586;
  const double sqrtHalf = std::cos(0.7853981633974483);
  for (int32_t n = 16; n <= kFftMaxSize; n *= 2) {
    double* t = gTwiddles + 2 * fftTwiddleOffset(n);
    const double step = twoPi / n;
    const int32_t quarter = n / 4, eighth = n / 8;
    // From 1024 up only the first eighth is evaluated; the second eighth mirrors it
    // (cos(2 pi (n/4 - j) / n) = sin(2 pi j / n)), which keeps every factor as accurate as
    // a small angle's sine.
    const int32_t direct = n >= 1024 ? eighth : quarter;
    for (int32_t j = 0; j < direct; ++j) {
      t[2 * j] = j == 0 ? 1.0 : std::cos(j * step);
      t[2 * j + 1] = j == 0 ? 0.0 : std::sin(j * step);
    }
    if (n >= 1024) {
      t[2 * eighth] = sqrtHalf;
      t[2 * eighth + 1] = sqrtHalf;
      for (int32_t j = eighth + 1; j < quarter; ++j) {
        t[2 * j] = t[2 * (quarter - j) + 1];
        t[2 * j + 1] = t[2 * (quarter - j)];
      }
    }
  }
}

void buildPermutations() {
  static bool visited[kFftMaxSize];  // scratch, used only inside the one-time build
  for (int32_t e = 1; e <= kFftMaxExponent; ++e) {
    const int32_t n = 1 << e;
    int32_t* perm = gPermute + n;
    perm[0] = 0;
    for (int32_t m = 1; m < n; ++m) perm[binAtPosition(n, m)] = m;

    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) visited[i] = false;
    for (int32_t i = 0; i < n; ++i) {
      if (visited[i]) continue;
      int32_t j = i, length = 0;
      do {
        visited[j] = true;
        j = perm[j];
        ++length;
      } while (j != i);
      if (length > 1) gCycleStarts[n + count++] = i;
    }
    gCycleCount[e] = count;
  }
}

void buildRealPairs() {
  for (int32_t half = 4; half <= kFftMaxSize / 2; half *= 2) {
    const int32_t* perm = gPermute + half;
    int32_t* out = gRealPairs + realPairOffset(half);
    for (int32_t p = 0; p < half; ++p) {
      const int32_t k = binAtPosition(half, p);
      if (k < 1 || k >= half / 2) continue;
      *out++ = k;
      *out++ = p;
      *out++ = perm[half - k];
    }
  }
}

void buildTables() {
  buildTwiddles();
  buildPermutations();
  buildRealPairs();
  gReady.store(true, std::memory_order_release);
}

bool isTableSize(int32_t n) { return n >= 2 && n <= kFftMaxSize && (n & (n - 1)) == 0; }

}  // namespace

void fftInitTables() { std::call_once(gBuildOnce, buildTables); }

bool fftTablesReady() { return gReady.load(std::memory_order_acquire); }

const int32_t* fftPermuteTable(int32_t n) {
  if (!isTableSize(n)) return nullptr;
  fftInitTables();
  return gPermute + n;
}

int32_t fftPermuteIndex(int32_t n, int32_t i) {
  const int32_t* perm = fftPermuteTable(n);
  return perm && i >= 0 && i < n ? perm[i] : -1;
}

const double* fftTwiddles() { return gTwiddles; }

FftCycles fftPermuteCycles(int32_t n) {
  if (!isTableSize(n)) return {nullptr, 0};
  fftInitTables();
  return {gCycleStarts + n, gCycleCount[exponentOf(n)]};
}

const int32_t* fftRealPairs(int32_t half) {
  if (half < 4 || half > kFftMaxSize / 2 || (half & (half - 1)) != 0) return nullptr;
  fftInitTables();
  return gRealPairs + realPairOffset(half);
}

}  // namespace jsfx
