// The linear-phase kernels, the split redesign and the detector split.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "effect/memory_layout.h"
#include "effect_fixture.h"
#include "jsfx/builtins/fft_kernels.h"

namespace {

using effect_test::EffectRunner;
using effect_test::noise;
using effect_test::Stereo;
namespace layout = linear_vxr::layout;

TEST(EffectDesign, KernelsAreSymmetricWithUnitDcGain) {
  EffectRunner r(48000);
  r.silence(1);
  LinearVXR_Program& p = r.program;
  const struct {
    double fc, n, shape;
  } cases[] = {{88.3, 720, 4}, {2500, 96, 4}, {88.3, 384, 0}, {2500, 48, 0}, {60, 565, 0}};
  for (const auto& c : cases) {
    p.designLinearPhaseLowpass(c.fc, c.n, c.shape);
    const int taps = int(2 * c.n + 1);
    const double* k = p.memAt(p.kt);
    double sum = 0;
    for (int i = 0; i < taps; ++i) sum += k[i];
    EXPECT_NEAR(sum, 1, 1e-12) << c.fc << " / " << c.n;
    for (int i = 0; i < taps; ++i) ASSERT_NEAR(k[i], k[taps - 1 - i], 1e-15) << i;
    EXPECT_LT(std::fabs(k[0]), 1e-15);
    EXPECT_GT(k[int(c.n)], k[int(c.n) + 1]);
  }
}

// The Gaussian kernels of the low split, evaluated in closed form, are the frequency-sampled
// designs to within the rounding of the design transform; where the closed form does not hold
// exactly (the high split's magnitude has not died out by half the rate) it stands aside.
TEST(EffectDesign, ClosedFormGaussiansMatchTheSampledDesign) {
  const struct {
    double rate, fc;
    bool direct;
  } cases[] = {{22050, 60, true},   {44100, 88.3, true},   {48000, 60, true},  {48000, 130, true},
               {96000, 88.3, true}, {192000, 60, true},    {192000, 130, true},
               {48000, 2500, false}, {48000, 1600, false}, {192000, 4000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, fc " << c.fc);
    EffectRunner r(c.rate);
    r.silence(1);
    LinearVXR_Program& p = r.program;
    const double n = c.fc >= 1600 ? std::floor(c.rate * 0.001 + 0.5)
                                  : std::floor(0.008 * 88.3 / c.fc * c.rate + 0.5);
    const size_t taps = size_t(2 * n + 1);
    p.designBySampling(c.fc, n, 0);
    const std::vector<double> sampled(p.memAt(p.kt), p.memAt(p.kt) + taps);
    ASSERT_EQ(p.designGaussianDirectly(c.fc, n), c.direct);
    if (!c.direct) continue;
    const double* direct = p.memAt(p.kt);
    const double peak = sampled[size_t(n)];
    for (size_t k = 0; k < taps; ++k) ASSERT_NEAR(direct[k], sampled[k], 1e-13 * peak) << k;
  }
}

TEST(EffectDesign, HalfLengthsOfBothKinds) {
  // n for the NEW low kernel at 48 kHz: 565 at 60 Hz, 384 at 88.3 Hz, 261 at 130 Hz.
  const struct { double lowSplit, expected; } cases[] = {{60, 565}, {88.3, 384}, {130, 261}};
  for (const auto& c : cases) {
    // The centre tap of the spectrum's kernel sits at half; its first tap at half - n.
    EffectRunner r(48000, {{22, c.lowSplit}});
    r.silence(1);
    LinearVXR_Program& p = r.program;
    p.designLinearPhaseLowpass(p.f_low, c.expected, 0);
    std::vector<double> taps(p.memAt(p.kt), p.memAt(p.kt) + int(2 * c.expected + 1));
    p.designKernels(0, true, false);
    // designKernels left the low kernel's taps in kt: the same length as asked above.
    for (size_t i = 0; i < taps.size(); ++i) ASSERT_EQ(p.cell(p.kt + double(i)), taps[i]) << i;
  }
}

// Runs a solo band over noise and compares it with the direct convolution of the input
// with the kernel taps, centred on the latency.
void expectBandIsDirectConvolution(double rate, double kind) {
  SCOPED_TRACE(testing::Message() << rate << " Hz, kind " << kind);
  EffectRunner r(rate, {{5, kind}, {24, 1}}, true);  // solo low: the output is l1
  const Stereo in = noise(size_t(rate / 10), 0.5, 9);
  const Stereo out = r.process(in);
  LinearVXR_Program& p = r.program;
  const double n =
      kind != 0 ? p.half : std::floor(std::fmin(0.008 * 88.3 / p.f_low, 0.015) * rate + 0.5);
  p.designLinearPhaseLowpass(p.f_low, n, kind != 0 ? 4 : 0);
  const double* k = p.memAt(p.kt);
  const long latency = long(p.dlat), centre = long(n);
  double worst = 0;
  for (long t = latency + centre; t < long(in.size()); t += 7) {
    double expectLeft = 0, expectRight = 0;
    for (long j = -centre; j <= centre; ++j) {
      const long src = t - latency - j;
      if (src < 0 || src >= long(in.size())) continue;
      expectLeft += k[j + centre] * in.left[size_t(src)];
      expectRight += k[j + centre] * in.right[size_t(src)];
    }
    worst = std::fmax(worst, std::fabs(out.left[size_t(t)] - expectLeft));
    worst = std::fmax(worst, std::fabs(out.right[size_t(t)] - expectRight));
  }
  EXPECT_LT(worst, 1e-12);
}

TEST(EffectDesign, TheSplitIsTheLinearConvolutionWithTheKernel) {
  expectBandIsDirectConvolution(48000, 0);
  expectBandIsDirectConvolution(48000, 1);
  expectBandIsDirectConvolution(44100, 0);
  expectBandIsDirectConvolution(144000, 0);  // a block of 384 frames
}

TEST(EffectDesign, MovingTheLowSplitRedesignsAtTheNextBlockAndKeepsState) {
  EffectRunner r(48000);
  r.process(noise(9600, 0.5, 10));
  LinearVXR_Program& p = r.program;
  const double* sdly = p.memAt(p.scr + p.sdly);
  const double before[3] = {sdly[0], sdly[1], sdly[2]};
  r.emptyBlock();  // the filter objects take over the running states once per block
  const double level = p.e0, state = p.lpa_l.z1;
  r.set({{22, 100}});
  r.emptyBlock();
  // No frame ran: the block only redesigned.
  EXPECT_EQ(p.f_low, 100);
  EXPECT_NE(sdly[0], before[0]);
  EXPECT_EQ(sdly[1], before[1]);
  EXPECT_EQ(sdly[2], before[2]);
  EXPECT_EQ(p.e0, level);
  EXPECT_EQ(p.lpa_l.z1, state);
}

TEST(EffectDesign, ARedesignGivesTheSameKernelsAsAFreshDesign) {
  // Program a moves its split settings step by step; program b starts at the end point.
  const struct {
    double kind, low, high;
  } steps[] = {{0, 100, 2500}, {0, 100, 3100}, {1, 100, 3100}, {1, 70, 3100}, {0, 70, 3100}};
  EffectRunner a(48000);
  a.silence(256);
  for (const auto& s : steps) {
    a.set({{5, s.kind}, {22, s.low}, {23, s.high}});
    a.silence(128);
    EffectRunner b(48000, {{5, s.kind}, {22, s.low}, {23, s.high}});
    b.silence(128);
    for (double start : {layout::kLowSpectrum, layout::kHighSpectrum})
      for (int i = 0; i < 65536; i += 3)
        ASSERT_EQ(a.program.cell(start + i), b.program.cell(start + i))
            << s.kind << " " << s.low << " " << s.high << " at " << i;
    EXPECT_EQ(a.program.split_mode, s.kind);
  }
}

// A host may move the split at every frame. The detector sections follow each move at once;
// the kernels, read only by the block step, are designed there once, for the last settings,
// whether the split kind, the frequencies or both moved. Split moves at frames 0 .. 99 of an
// FFT block (which ends after frame 127) are played as 1-frame runs.
TEST(EffectDesign, SplitMovesBetweenTwoBlockStepsDesignTheKernelsOnceAtTheStep) {
  const struct Case {
    const char* name;
    double kindBefore, kindAfter;  // slider 5 before the moves and from the first move on
    bool movesHigh;                // the High Split moves along with the Low Split
  } cases[] = {{"old low split", 1, 1, false},
               {"new low and high split", 0, 0, true},
               {"kind flips to old", 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectRunner r(48000, {{5, c.kindBefore}});
    LinearVXR_Program& p = r.program;
    r.process(noise(256, 0.5, 31));  // two FFT blocks: the next one starts at frame 0
    ASSERT_EQ(p.pos, 0);
    // A design writes the taps, so a mark there shows whether one ran.
    p.cell(layout::kTaps) = 12345;
    const Stereo in = noise(128, 0.5, 32);
    Stereo out(128);
    double low = 0, high = 0;
    for (int frame = 0; frame < 128; ++frame) {
      if (frame < 100) {
        low = 60 + 0.7 * frame;
        high = c.movesHigh ? 1600 + 20 * frame : 2500;
        r.set({{5, c.kindAfter}, {22, low}, {23, high}});
      }
      const double* ins[2] = {&in.left[size_t(frame)], &in.right[size_t(frame)]};
      double* outs[2] = {&out.left[size_t(frame)], &out.right[size_t(frame)]};
      r.instance.runBlock(ins, 2, outs, 2, 1, nullptr, nullptr);
      ASSERT_TRUE(std::isfinite(out.left[size_t(frame)]));
      ASSERT_TRUE(std::isfinite(out.right[size_t(frame)]));
      if (frame < 127) {
        ASSERT_EQ(p.cell(layout::kTaps), 12345) << "a kernel was designed before the step, frame "
                                                << frame;
        ASSERT_EQ(p.f_low, low);
        ASSERT_EQ(p.f_high, high);
        ASSERT_EQ(p.split_mode, c.kindAfter);
      }
    }
    EXPECT_NE(p.cell(layout::kTaps), 12345);
    EffectRunner fresh(48000, {{5, c.kindAfter}, {22, low}, {23, high}});
    fresh.silence(128);
    for (double start : {layout::kLowSpectrum, layout::kHighSpectrum})
      for (int i = 0; i < 65536; i += 3)
        ASSERT_EQ(p.cell(start + i), fresh.program.cell(start + i)) << "at " << start + i;
  }
}

TEST(EffectDesign, ANaNSplitSettingTakesTheLowerBoundAndRedesignsOnce) {
  EffectRunner r(48000);
  r.silence(256);
  LinearVXR_Program& p = r.program;
  r.set({{22, std::numeric_limits<double>::quiet_NaN()}});
  r.silence(128);
  EXPECT_EQ(p.f_low, 60);
  // A redesign writes the taps: a mark there survives the blocks that follow.
  p.cell(layout::kTaps) = 12345;
  r.silence(512);
  EXPECT_EQ(p.cell(layout::kTaps), 12345);
}

// The four-lane groups compute what biquadProcess computes on each object: exactly in the
// SSE2 frame loop, within the rounding of fused multiply-adds in the AVX2 one.
TEST(EffectDesign, FilterGroupsMatchTheSectionByItself) {
  std::vector<const linear_vxr::VectorPath*> loops = {&linear_vxr::kVectorPathSse2};
  if (jsfx::fftCpuHasAvx2()) loops.push_back(&linear_vxr::kVectorPathAvx2);
  for (const linear_vxr::VectorPath* loop : loops) {
    const bool exact = loop == &linear_vxr::kVectorPathSse2;
    const auto expectSame = [exact](double got, double want) {
      if (exact)
        EXPECT_EQ(got, want);
      else
        EXPECT_NEAR(got, want, 1e-11 * std::fabs(want) + 1e-12);  // the input is about 0.5
    };
    EffectRunner r(48000);
    r.program.vectorPath = loop;
    r.silence(1);
    LinearVXR_Program& p = r.program;
    LinearVXR_Program::Biquad lpa[2] = {p.lpa_l, p.lpa_r}, lpb[2] = {p.lpb_l, p.lpb_r};
    LinearVXR_Program::Biquad hpa[2] = {p.hpa_l, p.hpa_r}, hpb[2] = {p.hpb_l, p.hpb_r};
    LinearVXR_Program::Biquad mla[2] = {p.mla_l, p.mla_r}, mlb[2] = {p.mlb_l, p.mlb_r};
    LinearVXR_Program::Biquad tha[2] = {p.tha_l, p.tha_r}, thb[2] = {p.thb_l, p.thb_r};
    LinearVXR_Program::Biquad kis[2] = {p.kis_l, p.kis_r}, kih[2] = {p.kih_l, p.kih_r};
    double s0 = p.s0, s1 = p.s1, s2 = p.s2;
    // The frame already run: the runner's input was 1e-16 on both channels.
    Stereo in = noise(3000, 0.5, 21);
    std::vector<double> frames[2] = {{1e-16}, {1e-16}};
    for (size_t i = 0; i < in.size(); ++i) {
      frames[0].push_back(in.left[i] + 1e-16);
      frames[1].push_back(in.right[i] + 1e-16);
    }
    r.process(in);
    r.emptyBlock();
    const size_t latency = 848;
    for (size_t i = 0; i < frames[0].size(); ++i) {
      double lo[2], mi[2], to[2];
      for (int c = 0; c < 2; ++c) {
        const double x = frames[c][i];
        lo[c] =
            LinearVXR_Program::biquadProcess(lpb[c], LinearVXR_Program::biquadProcess(lpa[c], x));
        const double hi =
            LinearVXR_Program::biquadProcess(hpb[c], LinearVXR_Program::biquadProcess(hpa[c], x));
        mi[c] =
            LinearVXR_Program::biquadProcess(mlb[c], LinearVXR_Program::biquadProcess(mla[c], hi));
        to[c] =
            LinearVXR_Program::biquadProcess(thb[c], LinearVXR_Program::biquadProcess(tha[c], hi));
        const double dry = i >= latency ? frames[c][i - latency] : 0.0;
        LinearVXR_Program::biquadProcess(kih[c], LinearVXR_Program::biquadProcess(kis[c], dry));
      }
      s0 = linear_vxr::finiteOrZero(s0 + p.arms * ((lo[0] * lo[0] + lo[1] * lo[1]) / 2 - s0));
      s1 = linear_vxr::finiteOrZero(s1 + p.arms * ((mi[0] * mi[0] + mi[1] * mi[1]) / 2 - s1));
      s2 = linear_vxr::finiteOrZero(s2 + p.arms * ((to[0] * to[0] + to[1] * to[1]) / 2 - s2));
    }
    SCOPED_TRACE(loop->name);
    expectSame(p.s0, s0);
    expectSame(p.s1, s1);
    expectSame(p.s2, s2);
    expectSame(p.thb_r.z1, thb[1].z1);
    expectSame(p.mlb_l.z2, mlb[0].z2);
    expectSame(p.kih_r.z1, kih[1].z1);
    expectSame(p.kis_l.z2, kis[0].z2);
  }
}

TEST(EffectDesign, DetectorPairsFormFourthOrderButterworthSplits) {
  EffectRunner r(48000);
  r.silence(1);
  LinearVXR_Program& p = r.program;
  // |H| of a section pair at f: low-pass and high-pass are both -6 dB at the split.
  auto magnitude = [&](const linear_vxr::Biquad& a, const linear_vxr::Biquad& b, double f) {
    const double w = 2 * M_PI * f / p.srate;
    auto one = [&](const linear_vxr::Biquad& s) {
      const std::complex<double> z = std::polar(1.0, -w);
      return (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
    };
    return std::abs(one(a) * one(b));
  };
  EXPECT_NEAR(magnitude(p.lpa_l, p.lpb_l, 88.3), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(magnitude(p.hpa_r, p.hpb_r, 88.3), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(magnitude(p.mla_l, p.mlb_l, 2500), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(magnitude(p.tha_r, p.thb_r, 2500), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(magnitude(p.lpa_l, p.lpb_l, 880), 1e-4, 1e-5);  // -80 dB a decade up
  EXPECT_NEAR(magnitude(p.kis_l, p.kih_l, 10000), std::pow(10, 4.0 / 20), 0.02);
}

}  // namespace
