#pragma once
// FFT and convolution built-ins. Each works in place on the program's memory array and
// returns the address of its first argument, so the value of a call is that argument.
//
// The forward transforms leave their bins in the engine's scrambled order and the inverse
// transforms read that same order (see fft_tables.h); fft_permute / fft_ipermute convert to
// and from natural bin order. No transform scales its result: ifft(fft(x)) is n * x and
// ifft_real(fft_real(x)) is 2n * x.

#include <cstdint>

namespace jsfx {

class Program;

// buffer: index of the first double; size: number of complex values (fft, ifft, the
// permutations) or doubles (fft_real, ifft_real). Sizes round down to a power of two and
// are capped at 32768; a call whose range leaves the array or crosses a 65536-double block
// changes nothing.
double* fft(Program* p, double* buffer, double* size);
double* ifft(Program* p, double* buffer, double* size);
double* fft_real(Program* p, double* buffer, double* size);
double* ifft_real(Program* p, double* buffer, double* size);
double* fft_permute(Program* p, double* buffer, double* size);
double* fft_ipermute(Program* p, double* buffer, double* size);

// Multiplies size complex values of destination by those of source, bin by bin, in place.
// Both ranges must lie inside the array and each inside one 65536-double block.
double* convolve_c(Program* p, double* destination, double* source, double* size);

// ---- the engine under the built-ins ----

// Operation modes of fftDispatch: bit 0 inverse, bit 1 real, bit 2 permute.
enum FftMode : int32_t {
  kFftForward = 0,
  kFftInverse = 1,
  kFftRealForward = 2,
  kFftRealInverse = 3,
  kFftPermute = 4,
  kFftInversePermute = 5,
};

// Builds the tables on first use, checks and converts the arguments, runs fftApply on the
// range and returns buffer.
double* fftDispatch(double* ram, uint32_t ramSize, int32_t mode, double* buffer, double* size);

// Runs one mode on 2^sizeExponent values at data (no argument checks beyond the exponent).
void fftApply(int32_t sizeExponent, double* data, int32_t mode);

// In-place complex transform of n interleaved complex values; n a power of two 2..32768,
// any other n does nothing. The forward result and the inverse input are in scrambled order.
void fftComplex(double* data, int32_t n, bool inverse);

// In-place real transform of n doubles to / from the packed spectrum: pair 0 holds the DC
// and Nyquist bins, bin k (1 <= k < n/2) is the pair at position perm(n/2)[k]. The forward
// result is twice the DFT. n a power of two 2..32768, any other n does nothing.
void fftReal(double* data, int32_t n, bool inverse);

// Complex products over n interleaved complex values (any n >= 0):
// a[k] *= b[k]; c[k] = a[k] * b[k]; c[k] += a[k] * b[k].
void complexMultiplyInPlace(double* a, const double* b, int32_t n);
void complexMultiply(double* c, const double* a, const double* b, int32_t n);
void complexMultiplyAdd(double* c, const double* a, const double* b, int32_t n);

}  // namespace jsfx
