// The transforms against DFTs computed in long double, on every kernel set the processor runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fft_reference.h"
#include "jsfx/builtins/fft.h"
#include "jsfx/builtins/fft_kernels.h"
#include "jsfx/builtins/fft_tables.h"

namespace {

using fft_test::KernelCase;
using fft_test::LComplex;

// Runs each test once per kernel set the processor supports. The kernels are called directly with
// fftTwiddles(), so SetUp builds the tables first.
class KernelTransform : public ::testing::TestWithParam<KernelCase> {
 protected:
  void SetUp() override { jsfx::fftInitTables(); }
  const jsfx::FftKernels& k() const { return *GetParam().kernels; }
};

// Euclidean distance between the complex value at v[0], v[1] and expected, measured in long
// double.
double distance(const double* v, LComplex expected) {
  return double(std::abs(LComplex(v[0], v[1]) - expected));
}

TEST_P(KernelTransform, ForwardMatchesDftAtEverySize) {
  for (int32_t n : fft_test::allSizes(2)) {
    std::vector<double> x = fft_test::randomDoubles(2 * n, uint32_t(n));
    const fft_test::NaiveDft dft(x.data(), n, -1);
    // The forward pass is unscaled and leaves bin k at complex position perm[k], so each checked
    // bin is read through the table. The seed is n, which gives each size its own input.
    k().forward(x.data(), n, jsfx::fftTwiddles());
    const int32_t* perm = jsfx::fftPermuteTable(n);
    double worst = 0;
    for (int32_t bin : fft_test::binsToCheck(n))
      worst = std::max(worst, distance(&x[2 * perm[bin]], dft.bin(bin)));
    EXPECT_LT(worst, fft_test::tolerance(n)) << "n = " << n;
  }
}

TEST_P(KernelTransform, InverseOfScrambledSpectrumMatchesInverseDft) {
  for (int32_t n : fft_test::allSizes(2)) {
    const std::vector<double> spectrum = fft_test::randomDoubles(2 * n, uint32_t(n) + 7);
    const fft_test::NaiveDft idft(spectrum.data(), n, +1);
    // Bin k goes to position perm(n)[k]: the order the inverse reads.
    const int32_t* perm = jsfx::fftPermuteTable(n);
    std::vector<double> x(2 * n);
    for (int32_t bin = 0; bin < n; ++bin) {
      x[2 * perm[bin]] = spectrum[2 * bin];
      x[2 * perm[bin] + 1] = spectrum[2 * bin + 1];
    }
    // The inverse reads that scrambled order and writes natural order, unscaled, to match the sign
    // +1 DFT.
    k().inverse(x.data(), n, jsfx::fftTwiddles());
    double worst = 0;
    for (int32_t j : fft_test::binsToCheck(n)) worst = std::max(worst, distance(&x[2 * j], idft.bin(j)));
    EXPECT_LT(worst, fft_test::tolerance(n)) << "n = " << n;
  }
}

TEST_P(KernelTransform, InverseAfterForwardScalesByN) {
  for (int32_t n : fft_test::allSizes(2)) {
    const std::vector<double> input = fft_test::randomDoubles(2 * n, uint32_t(n) + 3);
    std::vector<double> x = input;
    k().forward(x.data(), n, jsfx::fftTwiddles());
    // Neither direction scales, so the round trip gives n times the input. For n = 1024 the
    // allowance is 4e-15 · log2(1025) ≈ 4.0e-14.
    k().inverse(x.data(), n, jsfx::fftTwiddles());
    double worst = 0;
    for (int32_t i = 0; i < 2 * n; ++i) worst = std::max(worst, std::fabs(x[i] / n - input[i]));
    EXPECT_LT(worst, 1e-15 * std::log2(double(n) + 1) * 4) << "n = " << n;
  }
}

TEST_P(KernelTransform, ProductsCoverEveryValueIncludingAnOddTail) {
  // The odd counts 1, 3 and 7 are the tail in the test's name. product starts at 9.0, so multiply
  // must overwrite it, and sum starts at 0.5, so multiplyAdd must add to it.
  for (int32_t n : {1, 2, 3, 7, 8}) {
    const std::vector<double> a = fft_test::randomDoubles(2 * n, 11), b = fft_test::randomDoubles(2 * n, 12);
    std::vector<double> inPlace = a, product(2 * n, 9.0), sum(2 * n, 0.5);
    k().multiplyInPlace(inPlace.data(), b.data(), n);
    k().multiply(product.data(), a.data(), b.data(), n);
    k().multiplyAdd(sum.data(), a.data(), b.data(), n);
    for (int32_t i = 0; i < n; ++i) {
      const std::complex<double> expected =
          std::complex<double>(a[2 * i], a[2 * i + 1]) * std::complex<double>(b[2 * i], b[2 * i + 1]);
      SCOPED_TRACE("n = " + std::to_string(n) + ", value " + std::to_string(i));
      EXPECT_NEAR(inPlace[2 * i], expected.real(), 1e-15);
      EXPECT_NEAR(inPlace[2 * i + 1], expected.imag(), 1e-15);
      EXPECT_NEAR(product[2 * i], expected.real(), 1e-15);
      EXPECT_NEAR(product[2 * i + 1], expected.imag(), 1e-15);
      EXPECT_NEAR(sum[2 * i], 0.5 + expected.real(), 1e-15);
      EXPECT_NEAR(sum[2 * i + 1], 0.5 + expected.imag(), 1e-15);
    }
  }
}

// Real transforms: the split step around a half-size complex transform.
TEST_P(KernelTransform, RealForwardGivesTwiceThePackedDft) {
  for (int32_t n : fft_test::allSizes(2)) {
    const std::vector<double> input = fft_test::randomDoubles(n, uint32_t(n) + 21);
    std::vector<double> asComplex(2 * n);
    // The real input goes into the real parts of a complex signal with zero imaginary parts, for
    // the reference DFT.
    for (int32_t j = 0; j < n; ++j) asComplex[2 * j] = input[j];
    const fft_test::NaiveDft dft(asComplex.data(), n, -1);
    std::vector<double> x = input;
    jsfx::fftRealWith(k(), x.data(), n, false);
    const int32_t half = n / 2;
    const int32_t* perm = jsfx::fftPermuteTable(half);
    const double tol = 2 * fft_test::tolerance(n);
    // The output is twice the DFT: x[0] holds bin 0 and x[1] holds bin half, both real, and bins 1
    // to half − 1 sit at perm(half) positions. For n = 8, perm(4) = {0, 3, 1, 2} puts bin 1 in
    // x[6], x[7], bin 2 in x[2], x[3] and bin 3 in x[4], x[5].
    EXPECT_NEAR(x[0], 2 * double(dft.bin(0).real()), tol) << "n = " << n;
    EXPECT_NEAR(x[1], 2 * double(dft.bin(half).real()), tol) << "n = " << n;
    double worst = 0;
    for (int32_t bin : fft_test::binsToCheck(half)) {
      // Position 0 holds the two real edge bins, which are checked above.
      if (bin == 0) continue;
      worst = std::max(worst, distance(&x[2 * perm[bin]], 2.0L * dft.bin(bin)));
    }
    EXPECT_LT(worst, tol) << "n = " << n;
  }
}

TEST_P(KernelTransform, RealInverseAfterForwardScalesByTwiceN) {
  for (int32_t n : fft_test::allSizes(2)) {
    const std::vector<double> input = fft_test::randomDoubles(n, uint32_t(n) + 31);
    std::vector<double> x = input;
    jsfx::fftRealWith(k(), x.data(), n, false);
    jsfx::fftRealWith(k(), x.data(), n, true);
    double worst = 0;
    // The forward output is twice the DFT and the inverse is unscaled, so the round trip scales by
    // 2n.
    for (int32_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(x[i] / (2.0 * n) - input[i]));
    EXPECT_LT(worst, 1e-15 * std::log2(double(n) + 1) * 4) << "n = " << n;
  }
}

TEST_P(KernelTransform, RealInverseOfPackedSpectrumIsHermitianSum) {
  const int32_t n = 64, half = n / 2;
  const std::vector<double> spectrum = fft_test::randomDoubles(n, 41);  // natural order pairs
  const int32_t* perm = jsfx::fftPermuteTable(half);
  std::vector<double> x(n);
  // This is the packed layout the forward pass produces: bin 0 and bin half as reals in x[0] and
  // x[1], and bins 1 to half − 1 at perm(half).
  x[0] = spectrum[0];
  x[1] = spectrum[1];
  for (int32_t k = 1; k < half; ++k) {
    x[2 * perm[k]] = spectrum[2 * k];
    x[2 * perm[k] + 1] = spectrum[2 * k + 1];
  }
  jsfx::fftRealWith(k(), x.data(), n, true);
  const long double pi = 3.14159265358979323846264338327950288L;
  for (int32_t j = 0; j < n; ++j) {
    // Bin 0 plus bin half times e^(iπj) = ±1. Each bin k and its conjugate mirror then add
    // 2·Re(X_k·e^(2πijk/n)), with no 1/n factor.
    long double y = spectrum[0] + (j % 2 ? -1 : 1) * (long double)spectrum[1];
    for (int32_t k = 1; k < half; ++k) {
      const long double angle = 2 * pi * j * k / n;
      y += 2 * (spectrum[2 * k] * cosl(angle) - spectrum[2 * k + 1] * sinl(angle));
    }
    EXPECT_NEAR(x[j], double(y), 1e-12) << "j = " << j;
  }
}

// Each test's name ends in its set's name, sse2 or avx2.
INSTANTIATE_TEST_SUITE_P(AllKernels, KernelTransform, ::testing::ValuesIn(fft_test::availableKernels()),
                         [](const auto& info) { return info.param.name; });

// The run-time choice must not change results beyond rounding.
TEST(KernelChoice, SetsAgreeWithinRounding) {
  if (!jsfx::fftCpuHasAvx2()) GTEST_SKIP() << "processor has no AVX2/FMA";
  jsfx::fftInitTables();
  for (int32_t n : fft_test::allSizes(2)) {
    std::vector<double> a = fft_test::randomDoubles(2 * n, uint32_t(n) + 5), b = a;
    // Both sets run the same forward transform, so their scrambled outputs are compared value by
    // value.
    jsfx::kFftSse2Kernels.forward(a.data(), n, jsfx::fftTwiddles());
    jsfx::kFftAvx2Kernels.forward(b.data(), n, jsfx::fftTwiddles());
    double worst = 0;
    for (int32_t i = 0; i < 2 * n; ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    EXPECT_LT(worst, fft_test::tolerance(n)) << "n = " << n;
  }
}

TEST(KernelChoice, ActiveSetFollowsTheProcessor) {
  // fftKernels() must return the AVX2 set exactly when the processor reports AVX2, and the SSE2
  // set otherwise.
  EXPECT_EQ(&jsfx::fftKernels(), jsfx::fftCpuHasAvx2() ? &jsfx::kFftAvx2Kernels : &jsfx::kFftSse2Kernels);
}

TEST(ComplexEntry, RejectsSizesThatAreNotPowersOfTwo) {
  // Both entries refuse each of these sizes and must leave all 64 doubles untouched.
  for (int32_t n : {0, 1, 3, 12, 65536, -16}) {
    std::vector<double> x = fft_test::randomDoubles(64, 1), before = x;
    jsfx::fftComplex(x.data(), n, false);
    jsfx::fftReal(x.data(), n, false);
    EXPECT_EQ(x, before) << "n = " << n;
  }
}

}  // namespace
