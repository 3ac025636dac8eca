// The FFT engine: complex and real transforms, in-place permutations and complex products,
// run through the kernel set that suits the processor.

#include "jsfx/builtins/fft.h"
#include "jsfx/builtins/fft_kernels.h"
#include "jsfx/builtins/fft_tables.h"

namespace jsfx {
namespace {

bool isTransformSize(int32_t n) { return n >= 2 && n <= kFftMaxSize && (n & (n - 1)) == 0; }

// The factors e^(2 pi i k / n), 1 <= k < n/4, come from the size-n table, or for the sizes
// below the smallest table from the 16-point table at the same angles.
struct RealFactors {
  const double* table;
  int32_t stride;
};
RealFactors realFactors(int32_t n) {
  const int32_t tableSize = n < 16 ? 16 : n;
  return {fftTwiddles() + 2 * fftTwiddleOffset(tableSize), tableSize / n};
}

// Bin n/4 of the packed spectrum pairs with itself: both directions double and conjugate it.
void doubleConjugateQuarterBin(double* x, int32_t half, const int32_t* perm) {
  if (half < 2) return;
  double* q = x + 2 * perm[half / 2];
  q[0] = 2 * q[0];
  q[1] = -2 * q[1];
}

// Half-size complex spectrum Z (scrambled) to the packed real spectrum 2X: pair 0 becomes
// (2 X[0], 2 X[n/2]) and bin n/4 is 2 conj(Z[n/4]).
void realForwardSplit(const FftKernels& kernels, double* x, int32_t n) {
  const int32_t half = n / 2;
  const int32_t* perm = fftPermuteTable(half);
  const double zr = x[0], zi = x[1];
  x[0] = 2 * (zr + zi);
  x[1] = 2 * (zr - zi);
  const RealFactors f = realFactors(n);
  if (half >= 4) kernels.realForwardPairs(x, fftRealPairs(half), half / 2 - 1, f.table, f.stride);
  doubleConjugateQuarterBin(x, half, perm);
}

// The reverse step: packed real spectrum X to the half-size complex spectrum (scrambled).
void realInverseSplit(const FftKernels& kernels, double* x, int32_t n) {
  const int32_t half = n / 2;
  const int32_t* perm = fftPermuteTable(half);
  const double dc = x[0], nyquist = x[1];
  x[0] = dc + nyquist;
  x[1] = dc - nyquist;
  const RealFactors f = realFactors(n);
  if (half >= 4) kernels.realInversePairs(x, fftRealPairs(half), half / 2 - 1, f.table, f.stride);
  doubleConjugateQuarterBin(x, half, perm);
}

// In place along the permutation's cycles, so neither direction needs a copy of the buffer.
void permuteToNatural(double* x, int32_t n) {
  const int32_t* perm = fftPermuteTable(n);
  const FftCycles cycles = fftPermuteCycles(n);
  for (int32_t c = 0; c < cycles.count; ++c) {
    const int32_t start = cycles.starts[c];
    const double keepRe = x[2 * start], keepIm = x[2 * start + 1];
    int32_t i = start;
    for (;;) {
      const int32_t j = perm[i];  // value i becomes the old value perm[i]
      if (j == start) break;
      x[2 * i] = x[2 * j];
      x[2 * i + 1] = x[2 * j + 1];
      i = j;
    }
    x[2 * i] = keepRe;
    x[2 * i + 1] = keepIm;
  }
}

void permuteToScrambled(double* x, int32_t n) {
  const int32_t* perm = fftPermuteTable(n);
  const FftCycles cycles = fftPermuteCycles(n);
  for (int32_t c = 0; c < cycles.count; ++c) {
    const int32_t start = cycles.starts[c];
    double carryRe = x[2 * start], carryIm = x[2 * start + 1];
    int32_t i = start;
    do {
      const int32_t j = perm[i];  // value perm[i] becomes the old value i
      const double nextRe = x[2 * j], nextIm = x[2 * j + 1];
      x[2 * j] = carryRe;
      x[2 * j + 1] = carryIm;
      carryRe = nextRe;
      carryIm = nextIm;
      i = j;
    } while (i != start);
  }
}

}  // namespace

bool fftCpuHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return has;
}

const FftKernels& fftKernels() {
  static const FftKernels* const chosen = fftCpuHasAvx2() ? &kFftAvx2Kernels : &kFftSse2Kernels;
  return *chosen;
}

void fftComplex(double* data, int32_t n, bool inverse) {
  if (!isTransformSize(n)) return;
  fftInitTables();
  const FftKernels& k = fftKernels();
  (inverse ? k.inverse : k.forward)(data, n, fftTwiddles());
}

void fftRealWith(const FftKernels& kernels, double* data, int32_t n, bool inverse) {
  if (inverse) {
    realInverseSplit(kernels, data, n);
    kernels.inverse(data, n / 2, fftTwiddles());
  } else {
    kernels.forward(data, n / 2, fftTwiddles());
    realForwardSplit(kernels, data, n);
  }
}

void fftReal(double* data, int32_t n, bool inverse) {
  if (!isTransformSize(n)) return;
  fftInitTables();
  fftRealWith(fftKernels(), data, n, inverse);
}

void fftApply(int32_t sizeExponent, double* data, int32_t mode) {
  if (sizeExponent < 1 || sizeExponent > kFftMaxExponent) return;
  const int32_t n = 1 << sizeExponent;
  switch (mode) {
    case kFftForward: fftComplex(data, n, false); break;
    case kFftInverse: fftComplex(data, n, true); break;
    case kFftRealForward: fftReal(data, n, false); break;
    case kFftRealInverse: fftReal(data, n, true); break;
    case kFftPermute: permuteToNatural(data, n); break;
    case kFftInversePermute: permuteToScrambled(data, n); break;
    default: break;
  }
}

void complexMultiplyInPlace(double* a, const double* b, int32_t n) {
  if (n > 0) fftKernels().multiplyInPlace(a, b, n);
}
void complexMultiply(double* c, const double* a, const double* b, int32_t n) {
  if (n > 0) fftKernels().multiply(c, a, b, n);
}
void complexMultiplyAdd(double* c, const double* a, const double* b, int32_t n) {
  if (n > 0) fftKernels().multiplyAdd(c, a, b, n);
}

}  // namespace jsfx
