#pragma once
// The FFT engine's inner kernels, built once per instruction set: a baseline (SSE2) set that
// runs on every x86-64 processor and an AVX2/FMA set chosen at run time where the processor
// has it. Both give the same results within rounding.

#include <cstdint>

namespace jsfx {

struct FftKernels {
  const char* name;
  // In-place split-radix transform of n interleaved complex values, n a power of two
  // 2..32768 (the caller checks); twiddles is fftTwiddles().
  void (*forward)(double* data, int32_t n, const double* twiddles);
  void (*inverse)(double* data, int32_t n, const double* twiddles);
  // The step between a real transform of n doubles and its half-size complex transform, on
  // count pairs of fftRealPairs(n / 2): each combines the values at the two positions with the
  // factor e^(2 pi i k / n), found at complex entry k * stride of twiddles. Forward turns the
  // complex spectrum into the packed real one, inverse goes back.
  void (*realForwardPairs)(double* data, const int32_t* pairs, int32_t count, const double* twiddles,
                           int32_t stride);
  void (*realInversePairs)(double* data, const int32_t* pairs, int32_t count, const double* twiddles,
                           int32_t stride);
  // Complex products over n complex values, n >= 0.
  void (*multiplyInPlace)(double* a, const double* b, int32_t n);
  void (*multiply)(double* c, const double* a, const double* b, int32_t n);
  void (*multiplyAdd)(double* c, const double* a, const double* b, int32_t n);
};

extern const FftKernels kFftSse2Kernels;
// Only to be called where fftCpuHasAvx2() is true.
extern const FftKernels kFftAvx2Kernels;

// True when the processor and the operating system support AVX2 and FMA.
bool fftCpuHasAvx2();

// The set every transform uses, chosen once per process.
const FftKernels& fftKernels();

// fftReal on a given kernel set (n a power of two 2..32768, tables built).
void fftRealWith(const FftKernels& kernels, double* data, int32_t n, bool inverse);

}  // namespace jsfx
