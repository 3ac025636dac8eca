// Core built-ins: memory moves and fills, slider and sample references, masks, numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "jsfx/builtins/core.h"
#include "test_program.h"

namespace {

using testing_support::TestProgram;
// Quiet NaN and infinity feed the conversion edge cases in the tables below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Copies the first n elements of the program's memory so that whole ranges can be compared at
// once; n must not exceed the memory size.
std::vector<double> first(const TestProgram& p, int n) { return {p.ram, p.ram + n}; }

// The memset test reuses this struct and puts the fill value in src.
struct MemCase {
  double dest, src, length;
  std::vector<double> expected;  // elements 0..14 after the call
};

// Every case starts from 1..5 in elements 0..4 and zeros elsewhere. Overlap in either direction
// behaves like memmove: dest 1, src 0, length 4 gives 1,1,2,3,4. A negative source trims the
// front, so src -2 with length 5 copies elements 0..2 into 2..4. A NaN dest counts as 0, and an
// infinite length is clipped at the end of memory.
TEST(Memcpy, ClipsAndMovesOverlappingRanges) {
  const MemCase cases[] = {
      {10, 0, 5, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}},
      {1, 0, 4, {1, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 1, 4, {2, 3, 4, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, -2, 5, {1, 2, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {5, 5, 10, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {kNaN, 3, 2, {4, 5, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 3, kInf, {4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {3, 0, -kInf, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const MemCase& c : cases) {
    // A fresh program for each case keeps earlier copies from leaking into later rows.
    TestProgram p(64);
    for (int i = 0; i < 5; ++i) p.ram[i] = i + 1;
    double d = c.dest, s = c.src, n = c.length;
    // The built-in returns the pointer it was given for the destination.
    EXPECT_EQ(jsfx::memcpy(&p, &d, &s, &n), &d);
    EXPECT_EQ(first(p, 15), c.expected) << c.dest << " " << c.src << " " << c.length;
  }
}

TEST(Memcpy, NegativeDestinationAndTheEndOfMemory) {
  TestProgram p(64);
  p.ram[13] = 13;
  p.ram[14] = 14;
  // A destination of -3 is moved up to 0, and the source and length move with it: the source
  // becomes 13 and the length 2. Element 2 therefore stays 0.
  double d = -3, s = 10, n = 5;
  jsfx::memcpy(&p, &d, &s, &n);
  EXPECT_EQ(p.ram[0], 13);
  EXPECT_EQ(p.ram[1], 14);
  EXPECT_EQ(p.ram[2], 0);
  p.ram[0] = 1;
  p.ram[1] = 2;
  p.ram[2] = 3;
  // Only 2 of the 10 elements fit at 62..63; dummy staying 0 shows nothing is written past the
  // end.
  d = 62, s = 0, n = 10;
  jsfx::memcpy(&p, &d, &s, &n);
  EXPECT_EQ(p.ram[62], 1);
  EXPECT_EQ(p.ram[63], 2);
  EXPECT_EQ(p.dummy, 0);
  d = 1e300, s = 0, n = 1e300;  // saturates, copies nothing
  jsfx::memcpy(&p, &d, &s, &n);
}

// As with memcpy, a negative dest trims the front: dest -2 with length 5 fills elements 0..2. A
// length of 2.99995 counts as 3, and a NaN dest counts as 0.
TEST(Memset, ClipsToTheArray) {
  const MemCase cases[] = {
      {-2, 7, 5, {7, 7, 7, 0, 0}},
      {64, 7, 5, {0, 0, 0, 0, 0}},
      {0, 7, 0, {0, 0, 0, 0, 0}},
      {0, 1, 2.99995, {1, 1, 1, 0, 0}},
      {3, 9, 1e300, {0, 0, 0, 9, 9}},
      {kNaN, 2, 1, {2, 0, 0, 0, 0}},
  };
  for (const MemCase& c : cases) {
    TestProgram p(64);
    double d = c.dest, v = c.src, n = c.length;
    EXPECT_EQ(jsfx::memset(&p, &d, &v, &n), &d);
    EXPECT_EQ(first(p, 5), c.expected) << c.dest << " " << c.length;
  }
  TestProgram p(64);
  // The fill value itself is stored untouched, so a NaN goes into memory as a NaN.
  double d = 0, v = kNaN, n = 2;
  jsfx::memset(&p, &d, &v, &n);
  EXPECT_TRUE(std::isnan(p.ram[1]));
}

// Numbers outside the valid range resolve to the shared dummy. Sliders start at 1, so 0 and -1
// give dummy for slider. The same 0, -1 and NaN resolve to spl0 for spl. Values within the
// rounding bias, such as 63.99995, count as the next integer.
TEST(SliderAndSpl, ReferenceTable) {
  TestProgram p;
  const struct {
    double n;
    double* slider;
    double* spl;
  } cases[] = {
      {0, &p.dummy, &p.spl0},          {257, &p.dummy, &p.dummy},
      {0.99995, &p.slider1, &p.spl1},  {kNaN, &p.dummy, &p.spl0},
      {64, &p.slider64, &p.dummy},     {63.99995, &p.slider64, &p.dummy},
      {-1, &p.dummy, &p.spl0},        {1e30, &p.dummy, &p.dummy},
      {256, &p.slider256, &p.dummy},   {3, &p.slider3, &p.spl3},
  };
  for (const auto& c : cases) {
    double n = c.n;
    EXPECT_EQ(jsfx::slider(&p, &n), c.slider) << c.n;
    EXPECT_EQ(jsfx::spl(&p, &n), c.spl) << c.n;
  }
}

// Given a plain number, sliderchange stores its magnitude in the first change word: 5 and -5 both
// give 5, infinity and 1e30 set all bits, and NaN sets none. Given -1 or -1.5, it raises
// stateDirty instead. Given slider70, it sets bit 5 of the second word, whatever the slider holds.
TEST(SliderMasks, BitsForSliderVariablesAndNumbers) {
  const struct {
    double value;
    bool useSlider70;
    uint64_t word0, word1;
    uint8_t dirty;
  } changeCases[] = {
      {-1, false, 0, 0, 1},       {-1.5, false, 0, 0, 1}, {5, false, 5, 0, 0},
      {-5, false, 5, 0, 0},       {kNaN, false, 0, 0, 0}, {kInf, false, ~0ull, 0, 0},
      {1e30, false, ~0ull, 0, 0}, {0, true, 0, 1u << 5, 0},
  };
  for (const auto& c : changeCases) {
    TestProgram p;
    double x = c.value;
    jsfx::sliderchange(&p, c.useSlider70 ? &p.slider70 : &x);
    EXPECT_EQ(p.changeMask[0].load(), c.word0) << c.value;
    EXPECT_EQ(p.changeMask[1].load(), c.word1) << c.value;
    EXPECT_EQ(p.automateMask[0].load(), 0u);
    EXPECT_EQ(p.stateDirty.load(), c.dirty) << c.value;
  }
}

TEST(SliderMasks, SliderVariableHoldingMinusOneSetsTheFlag) {
  TestProgram p;
  p.slider3 = -1.0;
  // The -1 check wins even for a slider variable, so no change bit is set.
  jsfx::sliderchange(&p, &p.slider3);
  EXPECT_EQ(p.stateDirty.load(), 1);
  EXPECT_EQ(p.changeMask[0].load(), 0u);
}

TEST(SliderMasks, AutomateMarksBothMasks) {
  TestProgram p;
  // Only the first argument counts: slider31 marks bit 30, and slider1 adds nothing.
  double* args[2] = {&p.slider31, &p.slider1};
  EXPECT_EQ(jsfx::slider_automate(&p, 2, args), 0);
  EXPECT_EQ(p.automateMask[0].load(), 1ull << 30);
  EXPECT_EQ(p.changeMask[0].load(), 1ull << 30);
  double* seventy[1] = {&p.slider70};
  jsfx::slider_automate(&p, 1, seventy);
  EXPECT_EQ(p.automateMask[1].load(), 1ull << 5);
  jsfx::slider_automate(&p, 0, nullptr);  // no argument: nothing
  EXPECT_EQ(p.automateMask[0].load(), 1ull << 30);
}

TEST(Numbers, MersenneTwisterMatchesTheStandardSequence) {
  // The process-wide generator may already have been used by other tests in this binary, so
  // compare a window of its output against the standard generator's sequence.
  std::mt19937 reference(0x4141f00du);
  std::vector<uint32_t> expected(5000);
  for (auto& v : expected) v = reference();
  std::vector<uint32_t> got(8);
  for (auto& v : got) v = jsfx::mt19937Next();
  auto it = std::search(expected.begin(), expected.end(), got.begin(), got.end());
  EXPECT_NE(it, expected.end());
}

TEST(Numbers, RandStaysBelowItsBound) {
  TestProgram p;
  for (int i = 0; i < 20000; ++i) {
    // The results show that a bound below 1 (or NaN) draws from [0,1), and 10.7 draws below 10.
    const double a = jsfx::rand(&p, 0), b = jsfx::rand(&p, 0.5), c = jsfx::rand(&p, 10.7);
    ASSERT_TRUE(a >= 0 && a < 1);
    ASSERT_TRUE(b >= 0 && b < 1);
    ASSERT_TRUE(c >= 0 && c < 10);
  }
  const double nan = jsfx::rand(&p, kNaN);
  EXPECT_TRUE(nan >= 0 && nan < 1);
  const double huge = jsfx::rand(&p, 1e300);
  EXPECT_TRUE(huge >= 0 && huge < 1e300);
}

// Two audio threads drawing at once must not corrupt the shared generator.
TEST(Numbers, RandFromTwoThreads) {
  TestProgram p;
  auto draw = [&p] {
    // ASSERT works here because the lambda returns void; a failure ends only that thread's loop.
    for (int i = 0; i < 20000; ++i) ASSERT_LT(jsfx::rand(&p, 100), 100);
  };
  std::thread a(draw), b(draw);
  a.join();
  b.join();
}

// The bit trick written with the wrap-around that a two's-complement machine gives the signed
// 32-bit form; the built-in must match it bit for bit without overflowing (UBSan checks that).
double invsqrtReference(double x) {
  const float f = static_cast<float>(x);
  int32_t bits;
  std::memcpy(&bits, &f, 4);
  // Widening to 64 bits keeps the subtraction from overflowing. For -0.0, bits is INT32_MIN, and
  // the shift gives -1073741824. 1597463007 + 1073741824 = 2671204831, which exceeds INT32_MAX but
  // fits once cast to uint32.
  const uint32_t i = uint32_t(int64_t(0x5f3759df) - (int64_t(bits) >> 1));
  float yf;
  std::memcpy(&yf, &i, 4);
  const double y = yf;
  // One Newton step, done in double on the float estimate.
  return (1.5 - x * 0.5 * y * y) * y;
}

// Comparing raw bits makes NaN results equal to each other and tells -0.0 from +0.0.
uint64_t bitsOf(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

TEST(Numbers, InvsqrtMatchesTheSignedBitTrickEverywhere) {
  std::vector<double> inputs = {-0.0, 0.0, -1e-300, -1e-40, -1e-30, -1.0, -4.0, -1e300, 1e-45,
                                1e-40, 1.0, 4.0, 1e30, 3.4e38, 1e300, kInf, -kInf, kNaN};
  std::mt19937_64 random(7);
  for (int k = 0; k < 20000; ++k) {  // every float bit pattern is reachable, signs included
    const uint32_t b = uint32_t(random());
    float f;
    std::memcpy(&f, &b, 4);
    // The random factor moves each value off the float grid, so the built-in's own float rounding
    // is exercised too.
    inputs.push_back(double(f) * (1.0 + double(random() % 1000) * 1e-9));
  }
  for (double x : inputs) EXPECT_EQ(bitsOf(jsfx::invsqrt(x)), bitsOf(invsqrtReference(x))) << x;
}

TEST(Numbers, InvsqrtPowAndTime) {
  // The tolerance is 1/300 of the exact result, the accuracy left after one Newton step.
  EXPECT_NEAR(jsfx::invsqrt(4), 0.5, 0.5 / 300);
  EXPECT_NEAR(jsfx::invsqrt(100), 0.1, 0.1 / 300);
  EXPECT_EQ(jsfx::pow(2, 10), 1024);
  TestProgram p;
  double t = 0, u = 0;
  EXPECT_EQ(jsfx::time(&p, &t), &t);
  // A wall-clock time in seconds since the Unix epoch exceeds this threshold.
  EXPECT_GT(t, 1.6e9);
  // time_precise reads the program's clock hook, so the result can be fixed here.
  p.clock = [] { return 12.5; };
  EXPECT_EQ(jsfx::time_precise(&p, &u), &u);
  EXPECT_EQ(u, 12.5);
  double top = 0;
  jsfx::__memtop(&p, &top);
  EXPECT_EQ(top, p.ramSize);
  EXPECT_EQ(jsfx::builtinZero0() + jsfx::builtinZero1(), 0.0);
}

}  // namespace
