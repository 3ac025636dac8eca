#pragma once
// Test helpers for the FFT engine: deterministic signals, DFT bins computed in long double
// and the kernel sets that this processor can run.

#include <cmath>
#include <complex>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "jsfx/builtins/fft_kernels.h"

namespace fft_test {

using LComplex = std::complex<long double>;

// n interleaved complex values (or 2n doubles) uniform in [-1, 1].
inline std::vector<double> randomDoubles(size_t count, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = dist(gen);
  return v;
}

// Bins of a DFT of n complex values (sign -1 forward, +1 inverse), unscaled, in long double.
class NaiveDft {
 public:
  NaiveDft(const double* interleaved, int32_t n, int sign) : n_(n), x_(n), root_(n) {
    const long double step = 2.0L * 3.14159265358979323846264338327950288L / n;
    for (int32_t j = 0; j < n; ++j) {
      x_[j] = LComplex(interleaved[2 * j], interleaved[2 * j + 1]);
      root_[j] = LComplex(cosl(step * j), sign * sinl(step * j));
    }
  }
  LComplex bin(int32_t k) const {
    LComplex sum = 0;
    for (int32_t j = 0; j < n_; ++j) sum += x_[j] * root_[(int64_t(j) * k) % n_];
    return sum;
  }

 private:
  int32_t n_;
  std::vector<LComplex> x_, root_;
};

// All bins for small sizes; for large ones the edges, the quarters and a spread between.
inline std::vector<int32_t> binsToCheck(int32_t n) {
  std::vector<int32_t> bins;
  if (n <= 1024) {
    for (int32_t k = 0; k < n; ++k) bins.push_back(k);
    return bins;
  }
  for (int32_t k : {0, 1, 2, 3, n / 4 - 1, n / 4, n / 4 + 1, n / 2 - 1, n / 2, n / 2 + 1,
                    3 * n / 4, n - 2, n - 1})
    bins.push_back(k);
  for (int32_t k = 5; k < n; k += n / 61 + 3) bins.push_back(k);
  return bins;
}

// Round-off allowance for a transform of n values of magnitude up to 1: a few units in the
// last place of the result's size, growing with the number of passes.
inline double tolerance(int32_t n) { return 4e-16 * std::sqrt(double(n)) * std::log2(double(n) + 1); }

struct KernelCase {
  std::string name;
  const jsfx::FftKernels* kernels;
};
inline void PrintTo(const KernelCase& c, std::ostream* os) { *os << c.name; }

inline std::vector<KernelCase> availableKernels() {
  std::vector<KernelCase> sets = {{"sse2", &jsfx::kFftSse2Kernels}};
  if (jsfx::fftCpuHasAvx2()) sets.push_back({"avx2", &jsfx::kFftAvx2Kernels});
  return sets;
}

inline std::vector<int32_t> allSizes(int32_t from) {
  std::vector<int32_t> sizes;
  for (int32_t n = from; n <= 32768; n *= 2) sizes.push_back(n);
  return sizes;
}

}  // namespace fft_test
