// The FFT and convolution built-ins on a program's memory: argument checks, ranges, the
// permutations and convolution through the transforms.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "fft_reference.h"
#include "jsfx/builtins/fft.h"
#include "jsfx/builtins/fft_tables.h"
#include "jsfx/program.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Three blocks of 65536 doubles. The range tables place calls at and across the block ends 65536
// and 131072, and near kRam itself, to check where a call is accepted.
constexpr uint32_t kRam = 3 * 65536;

// Every hook is empty, so running a built-in on this program acts only on its memory.
class MemoryProgram : public jsfx::Program {
 public:
  MemoryProgram() : Program(nullptr, 0, nullptr, 0, 0, kRam) {}
  void onInit() override {}
  void onSlider() override {}
  void onBlock() override {}
  void onSample() override {}
  void onGfx() override {}
  void onSerialize() override {}
  void resetVariables() override {}
  void enumerateVariables(void (*)(const char*, double*, void*), void*) override {}
};

using Builtin = double* (*)(jsfx::Program*, double*, double*);

class FftBuiltins : public ::testing::Test {
 protected:
  // The table tests call this again before each case, so every case starts from the same memory
  // and sees only its own writes.
  void SetUp() override {
    // Memory filled with a distinct pattern so that any write shows.
    for (uint32_t i = 0; i < p.ramSize; ++i) p.ram[i] = std::sin(0.37 * i) + 0.01 * (i % 7);
    // This is the reference for spotting writes. The convolution table also takes its expected
    // inputs from here, since the destination has already been overwritten by the time it is
    // checked.
    original.assign(p.ram, p.ram + p.ramSize);
  }
  // The [first, last) doubles that differ from the pattern.
  std::pair<int64_t, int64_t> changedRange() const {
    // {-1, -1} means no double changed, which is the same encoding RangeCase and ConvolveCase use
    // for a rejected call.
    int64_t first = -1, last = -1;
    for (uint32_t i = 0; i < p.ramSize; ++i)
      if (p.ram[i] != original[i]) {
        if (first < 0) first = i;
        // The range runs from the lowest to one past the highest changed double, so unchanged
        // doubles inside it do not split it.
        last = i + 1;
      }
    return {first, last};
  }
  MemoryProgram p;
  std::vector<double> original;
};

struct RangeCase {
  const char* name;
  Builtin builtin;
  double buffer, size;
  // Example: fft at 0 with size 16 rewrites 16 complex values, that is 32 doubles, giving {0, 32}.
  int64_t first, last;  // doubles expected to change, or -1, -1 for a rejected call
};

// The range each call works on. A transform changes every double of its range (the pattern
// has no symmetry that leaves one in place), so [first, last) shows the range exactly.
TEST_F(FftBuiltins, RangesOfAcceptedAndRejectedCalls) {
  // Worked numbers: 65520 + 32 doubles crosses the block end at 65536, so that call is rejected. A
  // size of 100 rounds down to 64, which writes 128 doubles. The permute of size 8 at 64 ends at
  // 64 + 16 = 80, and value 0 is left alone, so the first change is at 66.
  const RangeCase cases[] = {
      {"fft at 0, 16", jsfx::fft, 0, 16, 0, 32},
      {"fft across a block", jsfx::fft, 65520, 16, -1, -1},
      {"fft over the whole second block", jsfx::fft, 65536, 32768, 65536, 131072},
      {"size with the upward bias", jsfx::fft, 64, 15.99995, 64, 96},
      {"size just below 16", jsfx::fft, 64, 15.9, -1, -1},
      {"size 8 is too small for fft", jsfx::fft, 64, 8, -1, -1},
      {"size 8 permutes (value 0 stays)", jsfx::fft_permute, 64, 8, 66, 80},
      {"size 4 does not permute", jsfx::fft_ipermute, 64, 4, -1, -1},
      {"100 rounds down to 64", jsfx::fft, 0, 100, 0, 128},
      {"a million caps at 32768", jsfx::fft, 0, 1e6, 0, 65536},
      {"+inf caps at 32768", jsfx::ifft, 65536, kInf, 65536, 131072},
      {"NaN size", jsfx::fft, 0, kNaN, -1, -1},
      {"-inf size", jsfx::fft, 0, -kInf, -1, -1},
      {"negative size", jsfx::fft, 0, -16, -1, -1},
      {"-1 biases to position 0", jsfx::fft, -1, 16, 0, 32},
      {"-1.5 is negative", jsfx::fft, -1.5, 16, -1, -1},
      {"NaN buffer is position 0", jsfx::fft, kNaN, 16, 0, 32},
      {"buffer past the end", jsfx::fft, double(kRam) - 16, 16, -1, -1},
      {"huge buffer", jsfx::fft, 1e300, 16, -1, -1},
      {"real size counts doubles", jsfx::fft_real, 128, 16, 128, 144},
      {"real inverse", jsfx::ifft_real, 128, 32, 128, 160},
      {"real size 8 is too small", jsfx::fft_real, 128, 8, -1, -1},
      {"real range up to a block end", jsfx::fft_real, 65536 - 32768, 32768, 32768, 65536},
  };
  for (const RangeCase& c : cases) {
    SetUp();
    double buffer = c.buffer, size = c.size;
    // Accepted or rejected, each built-in returns the pointer to its first argument.
    EXPECT_EQ(c.builtin(&p, &buffer, &size), &buffer) << c.name;
    EXPECT_EQ(changedRange(), std::make_pair(c.first, c.last)) << c.name;
  }
}

TEST_F(FftBuiltins, ImpulseGivesOnesAndAToneLandsOnItsPosition) {
  // An impulse at value 0 among 16 complex values transforms to 1 + 0i in every output.
  for (int i = 0; i < 32; ++i) p.ram[i] = 0;
  p.ram[0] = 1;
  double buffer = 0, size = 16;
  jsfx::fft(&p, &buffer, &size);
  for (int i = 0; i < 16; ++i) {
    EXPECT_DOUBLE_EQ(p.ram[2 * i], 1.0);
    EXPECT_DOUBLE_EQ(p.ram[2 * i + 1], 0.0);
  }
  // A unit tone with 3 cycles over 16 values. It sums to 16 in a single output, and position 11 is
  // where the transform's own, unpermuted output order puts it.
  for (int j = 0; j < 16; ++j) {
    p.ram[2 * j] = std::cos(2 * M_PI * 3 * j / 16);
    p.ram[2 * j + 1] = std::sin(2 * M_PI * 3 * j / 16);
  }
  jsfx::fft(&p, &buffer, &size);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(p.ram[2 * i], i == 11 ? 16.0 : 0.0, 1e-13) << i;
    EXPECT_NEAR(p.ram[2 * i + 1], 0.0, 1e-13) << i;
  }
}

TEST_F(FftBuiltins, PermuteAfterFftGivesNaturalOrder) {
  const int32_t n = 256;
  const std::vector<double> input = fft_test::randomDoubles(2 * n, 5);
  std::copy(input.begin(), input.end(), p.ram);
  // The reference uses sign -1. It matches fft only after fft_permute has put the bins in natural
  // order.
  const fft_test::NaiveDft dft(input.data(), n, -1);
  double buffer = 0, size = n;
  jsfx::fft(&p, &buffer, &size);
  jsfx::fft_permute(&p, &buffer, &size);
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_NEAR(p.ram[2 * k], double(dft.bin(k).real()), 1e-12) << k;
    EXPECT_NEAR(p.ram[2 * k + 1], double(dft.bin(k).imag()), 1e-12) << k;
  }
  // ipermute undoes permute exactly: both only move values.
  const std::vector<double> natural(p.ram, p.ram + 2 * n);
  // The comparison is exact, not near, because the two permutations only move values.
  jsfx::fft_ipermute(&p, &buffer, &size);
  jsfx::fft_permute(&p, &buffer, &size);
  EXPECT_EQ(std::vector<double>(p.ram, p.ram + 2 * n), natural);
}

TEST_F(FftBuiltins, IpermuteThenIfftInvertsANaturalSpectrum) {
  const int32_t n = 64;
  const std::vector<double> spectrum = fft_test::randomDoubles(2 * n, 6);
  std::copy(spectrum.begin(), spectrum.end(), p.ram + 65536);
  // With sign +1 this is the inverse reference. The spectrum goes through ipermute first, because
  // ifft expects its input in the transform's order.
  const fft_test::NaiveDft idft(spectrum.data(), n, +1);
  double buffer = 65536, size = n;
  jsfx::fft_ipermute(&p, &buffer, &size);
  jsfx::ifft(&p, &buffer, &size);
  for (int32_t j = 0; j < n; ++j) {
    EXPECT_NEAR(p.ram[65536 + 2 * j], double(idft.bin(j).real()), 1e-12) << j;
    EXPECT_NEAR(p.ram[65536 + 2 * j + 1], double(idft.bin(j).imag()), 1e-12) << j;
  }
}

TEST_F(FftBuiltins, RealSpectrumOfAConstantAndItsNaturalOrder) {
  // Sixteen ones are read as 16 real doubles. The packed result holds 32, twice the complex DFT's
  // bin 0 of 16, and zero everywhere else.
  for (int i = 0; i < 16; ++i) p.ram[i] = 1.0;
  double buffer = 0, size = 16;
  jsfx::fft_real(&p, &buffer, &size);
  EXPECT_DOUBLE_EQ(p.ram[0], 32.0);
  for (int i = 1; i < 16; ++i) EXPECT_NEAR(p.ram[i], 0.0, 1e-14) << i;

  // Permuting the pairs of a packed spectrum sorts bins 1..N/2-1 and keeps pair 0.
  const int32_t n = 64, half = n / 2;
  const std::vector<double> input = fft_test::randomDoubles(n, 8);
  std::copy(input.begin(), input.end(), p.ram);
  std::vector<double> asComplex(2 * n);
  for (int32_t j = 0; j < n; ++j) asComplex[2 * j] = input[j];
  const fft_test::NaiveDft dft(asComplex.data(), n, -1);
  // fft_real takes its size as a count of doubles (64), while permute takes a count of complex
  // pairs (32).
  double realSize = n, pairs = half;
  jsfx::fft_real(&p, &buffer, &realSize);
  jsfx::fft_permute(&p, &buffer, &pairs);
  EXPECT_NEAR(p.ram[0], 2 * double(dft.bin(0).real()), 1e-12);
  EXPECT_NEAR(p.ram[1], 2 * double(dft.bin(half).real()), 1e-12);
  for (int32_t k = 1; k < half; ++k) {
    EXPECT_NEAR(p.ram[2 * k], 2 * double(dft.bin(k).real()), 1e-12) << k;
    EXPECT_NEAR(p.ram[2 * k + 1], 2 * double(dft.bin(k).imag()), 1e-12) << k;
  }
}

// Circular convolution the way the effect filters a block: fft both, convolve_c, ifft.
TEST_F(FftBuiltins, CircularConvolutionThroughTheTransformsEqualsTheDirectSum) {
  // With n = 16 every output is checked. With n = 2048 only every 37th output is checked, which
  // bounds the O(n²) direct sum.
  for (int32_t n : {16, 2048}) {
    const std::vector<double> signal = fft_test::randomDoubles(2 * n, uint32_t(n));
    const std::vector<double> kernel = fft_test::randomDoubles(2 * n, uint32_t(n) + 1);
    std::copy(signal.begin(), signal.end(), p.ram);
    std::copy(kernel.begin(), kernel.end(), p.ram + 65536);
    // The signal and the kernel sit in different blocks, so no range crosses a block end.
    double a = 0, b = 65536, size = n;
    jsfx::fft(&p, &a, &size);
    jsfx::fft(&p, &b, &size);
    // convolve_c multiplies a by b value by value and writes the result into a.
    EXPECT_EQ(jsfx::convolve_c(&p, &a, &b, &size), &a);
    jsfx::ifft(&p, &a, &size);
    using C = std::complex<long double>;
    double worst = 0;
    for (int32_t j = 0; j < n; j += (n > 64 ? 37 : 1)) {
      C sum = 0;
      for (int32_t m = 0; m < n; ++m) {
        // Adding n keeps the index non-negative. For example j = 0, m = 5, n = 16 gives k = 11.
        const int32_t k = (j - m + n) % n;
        sum += C(signal[2 * m], signal[2 * m + 1]) * C(kernel[2 * k], kernel[2 * k + 1]);
      }
      // fft followed by ifft scales by n, so the result is divided by n before it is compared with
      // the long double direct sum.
      worst = std::max(worst, double(std::abs(C(p.ram[2 * j], p.ram[2 * j + 1]) / (long double)n - sum)));
    }
    EXPECT_LT(worst, 1e-12) << "n = " << n;
  }
}

struct ConvolveCase {
  const char* name;
  double destination, source, size;
  // Changed doubles are counted as 2 * changedValues, starting at the destination.
  int64_t changedValues;  // complex values of the destination that change; 0 = rejected
};

TEST_F(FftBuiltins, ConvolveArgumentTable) {
  // Worked numbers: 131074 + 65536 runs past kRam (196608), and 65538 + 65536 crosses 131072, so
  // both are rejected. 65528 + 8 ends exactly at 65536 and is accepted, while 65530 + 8 crosses it
  // and is rejected. +inf and 2147483646 are rejected, whereas fft caps +inf.
  const ConvolveCase cases[] = {
      {"three values, odd count", 0, 65536, 3, 3},
      {"a single value", 0, 65536, 1, 1},
      {"bias reaches 2", 0, 65536, 1.99995, 2},
      {"zero", 0, 65536, 0, 0},
      {"below one", 0, 65536, 0.9, 0},
      {"negative", 0, 65536, -4, 0},
      {"NaN", 0, 65536, kNaN, 0},
      {"+inf is rejected, not capped", 0, 65536, kInf, 0},
      {"huge", 0, 65536, 1e12, 0},
      {"just below the 32-bit limit", 0, 65536, 2147483646.0, 0},
      {"whole block, both aligned", 65536, 131072, 32768, 32768},
      {"whole block, source misaligned", 65536, 131074, 32768, 0},
      {"whole block, destination misaligned", 65538, 131072, 32768, 0},
      {"range up to a block end", 65536 - 8, 131072 - 8, 4, 4},
      {"range across a block end", 65536 - 6, 131072, 4, 0},
      {"negative destination", -8, 65536, 4, 0},
      {"-1 biases to position 0", -1, 65536, 4, 4},
      {"source past the end", 0, double(kRam) - 6, 4, 0},
      {"huge source", 0, 1e300, 4, 0},
  };
  for (const ConvolveCase& c : cases) {
    SetUp();
    double d = c.destination, s = c.source, size = c.size;
    EXPECT_EQ(jsfx::convolve_c(&p, &d, &s, &size), &d) << c.name;
    const std::pair<int64_t, int64_t> changed = changedRange();
    // For a rejected call the only check is that no double of memory changed.
    if (c.changedValues == 0) {
      EXPECT_EQ(changed.first, -1) << c.name;
      continue;
    }
    // toIndex maps the positions the way the call does, so -1 becomes 0 here, just as it does in
    // the built-in.
    const int64_t dest = jsfx::toIndex(c.destination), src = jsfx::toIndex(c.source);
    EXPECT_EQ(changed, std::make_pair(dest, dest + 2 * c.changedValues)) << c.name;
    for (int64_t k = 0; k < c.changedValues; ++k) {
      // The destination's expected value comes from the pattern before the call, times the source,
      // which the call leaves unchanged.
      const std::complex<double> expected = std::complex<double>(original[dest + 2 * k], original[dest + 2 * k + 1]) *
                                            std::complex<double>(original[src + 2 * k], original[src + 2 * k + 1]);
      EXPECT_NEAR(p.ram[dest + 2 * k], expected.real(), 1e-15) << c.name << ", value " << k;
      EXPECT_NEAR(p.ram[dest + 2 * k + 1], expected.imag(), 1e-15) << c.name << ", value " << k;
    }
  }
}

TEST(FftDispatch, UnknownModesAndMissingMemoryChangeNothing) {
  std::vector<double> ram = fft_test::randomDoubles(64, 3);
  const std::vector<double> before = ram;
  double buffer = 0, size = 16;
  // Modes 6 and -1 are unknown. A null memory pointer changes nothing even with mode 0, and every
  // call still returns the buffer pointer.
  EXPECT_EQ(jsfx::fftDispatch(ram.data(), 64, 6, &buffer, &size), &buffer);
  EXPECT_EQ(jsfx::fftDispatch(ram.data(), 64, -1, &buffer, &size), &buffer);
  EXPECT_EQ(jsfx::fftDispatch(nullptr, 64, 0, &buffer, &size), &buffer);
  EXPECT_EQ(ram, before);
}

}  // namespace
