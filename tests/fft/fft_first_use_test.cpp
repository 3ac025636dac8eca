// The tables' first use, each test in a fresh process (CTest runs every test on its own):
// a rejected call still builds them, and two threads starting together both see them whole.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fft_reference.h"
#include "jsfx/builtins/fft.h"
#include "jsfx/builtins/fft_tables.h"

namespace {

TEST(FftFirstUse, ARejectedCallStillBuildsTheTables) {
  std::vector<double> ram(64, 0.0);
  double buffer = 0, size = 3;  // too small: rejected
  jsfx::fftDispatch(ram.data(), 64, jsfx::kFftForward, &buffer, &size);
  EXPECT_TRUE(jsfx::fftTablesReady());
}

TEST(FftFirstUse, TwoThreadsStartingTogetherBothGetCompleteTables) {
  const int32_t n = 32768;  // the largest size reads the last tables that the build writes
  const std::vector<double> input = fft_test::randomDoubles(2 * n, 77);
  std::vector<double> a = input, b = input;
  double bufferA = 0, bufferB = 0, sizeA = n, sizeB = n;
  std::thread first([&] {
    jsfx::fftDispatch(a.data(), uint32_t(a.size()), jsfx::kFftForward, &bufferA, &sizeA);
    jsfx::fftDispatch(a.data(), uint32_t(a.size()), jsfx::kFftPermute, &bufferA, &sizeA);
  });
  std::thread second([&] {
    jsfx::fftDispatch(b.data(), uint32_t(b.size()), jsfx::kFftForward, &bufferB, &sizeB);
    jsfx::fftDispatch(b.data(), uint32_t(b.size()), jsfx::kFftPermute, &bufferB, &sizeB);
  });
  first.join();
  second.join();
  // Both results are the natural-order spectrum.
  const fft_test::NaiveDft dft(input.data(), n, -1);
  for (int32_t k : fft_test::binsToCheck(n)) {
    const fft_test::LComplex expected = dft.bin(k);
    ASSERT_NEAR(a[2 * k], double(expected.real()), fft_test::tolerance(n)) << k;
    ASSERT_NEAR(a[2 * k + 1], double(expected.imag()), fft_test::tolerance(n)) << k;
  }
  EXPECT_EQ(a, b);
}

}  // namespace
