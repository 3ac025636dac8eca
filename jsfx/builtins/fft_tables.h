#pragma once
// Process-wide tables of the FFT engine: permutations between the scrambled bin order and
// natural order, and the twiddle factors, built once and read-only afterwards.
//
// Scrambled order of size n: order(1) = [0], order(2) = [0, 1]; for n >= 4, order(n) is 2b
// for each b of order(n/2), then (4b - 1) mod n and then (4b + 1) mod n for each b of
// order(n/4). That is the order in which the split-radix transform leaves its bins.
// perm(n) is its inverse: perm(n)[k] is the position that holds bin k.

#include <cstdint>

namespace jsfx {

constexpr int32_t kFftMaxExponent = 15;
constexpr int32_t kFftMaxSize = 1 << kFftMaxExponent;

// Builds every table exactly once; concurrent callers wait until the build is complete.
void fftInitTables();
bool fftTablesReady();

// perm(n) for n = 2, 4, ..., 32768 (null for any other n); builds the tables if needed.
const int32_t* fftPermuteTable(int32_t n);
// perm(n)[i], or -1 when n or i is out of range.
int32_t fftPermuteIndex(int32_t n, int32_t i);

// Twiddles of all sizes 16..32768 in one array: size n holds n/4 interleaved complex
// factors (cos(2 pi j / n), sin(2 pi j / n)), j = 0 .. n/4 - 1, starting at complex entry
// fftTwiddleOffset(n), with at least one readable double after each table. Valid once the
// tables are built.
constexpr int32_t fftTwiddleOffset(int32_t n) { return n / 4 - 4; }
const double* fftTwiddles();

// The permutation perm(n) split into cycles: cycle starts (one entry per cycle longer than
// one) so that a buffer can be permuted in place without a copy.
struct FftCycles {
  const int32_t* starts;
  int32_t count;
};
FftCycles fftPermuteCycles(int32_t n);

// The pairs of bins (k, half - k), 1 <= k < half/2, that the split step of a real transform
// of 2 half doubles combines, for half = 4 .. 16384: (half/2 - 1) triples (k, position of
// bin k, position of bin half - k) in order of the first position, so that the step walks
// the buffer rather than jumping about it. Builds the tables if needed; null for other sizes.
const int32_t* fftRealPairs(int32_t half);

}  // namespace jsfx
