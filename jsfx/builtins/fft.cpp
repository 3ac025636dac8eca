// The FFT and convolution built-ins: argument checks in front of the engine.

#include "jsfx/builtins/fft.h"

#include "jsfx/builtins/fft_tables.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"

namespace jsfx {
namespace {

constexpr int64_t kBlockDoubles = 65536;

// floor(log2(size + 1e-4)) capped at 15; NaN and anything not above 1 give 0. Rounding down
// to a power of two (100 -> 64) and capping (1e6, +inf -> 32768) are part of the contract.
int32_t sizeExponent(double size) {
  const double s = size + 1e-4;
  if (s != s) return 0;
  if (s >= 2147483647.0) return kFftMaxExponent;
  if (s <= -2147483648.0) return 0;
  int64_t v = static_cast<int64_t>(s);
  int32_t e = 0;
  while (v > 1 && e < kFftMaxExponent) {
    v /= 2;
    ++e;
  }
  return e;
}

}  // namespace

double* fftDispatch(double* ram, uint32_t ramSize, int32_t mode, double* buffer, double* size) {
  fftInitTables();  // even a rejected call leaves the tables built
  if (mode < kFftForward || mode > kFftInversePermute || !ram) return buffer;
  const int64_t start = toIndex(*buffer);
  const int32_t e = sizeExponent(*size);
  const bool permute = mode >= kFftPermute;
  if (e < (permute ? 3 : 4)) return buffer;
  const bool real = mode == kFftRealForward || mode == kFftRealInverse;
  const int64_t length = int64_t(1) << (real ? e : e + 1);  // doubles
  const int64_t end = start + length;
  if (start < 0 || end > int64_t(ramSize)) return buffer;
  if (start / kBlockDoubles != (end - 1) / kBlockDoubles) return buffer;
  fftApply(e, ram + start, mode);
  return buffer;
}

double* fft(Program* p, double* buffer, double* size) {
  return fftDispatch(p->ram, p->ramSize, kFftForward, buffer, size);
}
double* ifft(Program* p, double* buffer, double* size) {
  return fftDispatch(p->ram, p->ramSize, kFftInverse, buffer, size);
}
double* fft_real(Program* p, double* buffer, double* size) {
  return fftDispatch(p->ram, p->ramSize, kFftRealForward, buffer, size);
}
double* ifft_real(Program* p, double* buffer, double* size) {
  return fftDispatch(p->ram, p->ramSize, kFftRealInverse, buffer, size);
}
double* fft_permute(Program* p, double* buffer, double* size) {
  return fftDispatch(p->ram, p->ramSize, kFftPermute, buffer, size);
}
double* fft_ipermute(Program* p, double* buffer, double* size) {
  return fftDispatch(p->ram, p->ramSize, kFftInversePermute, buffer, size);
}

double* convolve_c(Program* p, double* destination, double* source, double* size) {
  const int64_t d = toIndex(*destination), s = toIndex(*source);
  const double count = *size + 1e-4;
  if (!(count < 2147483647.0 && count > -2147483648.0)) return destination;  // NaN, inf, huge
  // 64-bit arithmetic: 2 x count and the range ends cannot overflow.
  const int64_t length = 2 * static_cast<int64_t>(count);  // doubles
  if (length < 1 || length > kBlockDoubles) return destination;
  const int64_t m = p->ramSize;
  if (d < 0 || s < 0 || d + length > m || s + length > m) return destination;
  if (d % kBlockDoubles + length > kBlockDoubles || s % kBlockDoubles + length > kBlockDoubles)
    return destination;
  complexMultiplyInPlace(p->ram + d, p->ram + s, static_cast<int32_t>(length / 2));
  return destination;
}

}  // namespace jsfx
