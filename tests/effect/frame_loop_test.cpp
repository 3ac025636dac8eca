// The frame loops of the signal path: both instruction sets give the same signal, the way a
// stream is cut into runs changes nothing, a biquad state that went non-finite is caught by
// the end of its run, and the lane log, exp, powers of ten and cosines stay within a few ulp.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "effect/filter_bank.h"
#include "effect_fixture.h"
#include "jsfx/builtins/fft_kernels.h"

namespace {

using effect_test::EffectRunner;
using effect_test::noise;
using effect_test::SliderValues;
using effect_test::Stereo;

std::vector<const linear_vxr::VectorPath*> vectorPaths() {
  std::vector<const linear_vxr::VectorPath*> loops = {&linear_vxr::kVectorPathSse2};
  if (jsfx::fftCpuHasAvx2()) loops.push_back(&linear_vxr::kVectorPathAvx2);
  return loops;
}

// Noise with a quiet passage, digital silence longer than the release hold and a few
// non-finite samples.
Stereo eventfulInput(size_t frames, uint32_t seed) {
  Stereo in = noise(frames, 0.5, seed);
  for (size_t i = frames / 4; i < frames / 3; ++i) {
    in.left[i] *= 0.001;
    in.right[i] *= 0.001;
  }
  for (size_t i = frames / 2; i < frames / 2 + 300; ++i) in.left[i] = in.right[i] = 0;
  in.left[frames / 5] = std::numeric_limits<double>::quiet_NaN();
  in.right[frames / 5 + 1] = -std::numeric_limits<double>::infinity();
  return in;
}

Stereo run(const linear_vxr::VectorPath* loop, double rate, SliderValues sliders, const Stereo& in,
           int32_t blockSize) {
  EffectRunner r(rate, sliders);
  r.program.vectorPath = loop;
  return r.process(in, blockSize);
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(EffectVectorPath, BothLoopsGiveTheSameSignal) {
  if (!jsfx::fftCpuHasAvx2()) GTEST_SKIP() << "no AVX2/FMA on this processor";
  const struct {
    double rate;
    SliderValues sliders;
  } scenes[] = {
      {48000, {}},
      {44100, {{5, 1}, {20, 0}, {30, 50}, {1, 80}}},
      {96000, {{25, 1}, {3, 6}, {8, -12}, {22, 70}}},
      {192000, {{13, 1}, {2, 100}}},
  };
  for (const auto& scene : scenes) {
    const Stereo in = eventfulInput(size_t(scene.rate / 4), 3);
    const Stereo a = run(&linear_vxr::kVectorPathSse2, scene.rate, scene.sliders, in, 128);
    const Stereo b = run(&linear_vxr::kVectorPathAvx2, scene.rate, scene.sliders, in, 128);
    double peak = 0, worst = 0;
    for (size_t i = 0; i < in.size(); ++i) {
      ASSERT_TRUE(std::isfinite(b.left[i]) && std::isfinite(b.right[i])) << i;
      peak = std::fmax(peak, std::fmax(std::fabs(a.left[i]), std::fabs(a.right[i])));
      worst = std::fmax(worst, std::fmax(std::fabs(a.left[i] - b.left[i]),
                                         std::fabs(a.right[i] - b.right[i])));
    }
    EXPECT_GT(peak, 0.1) << scene.rate;
    EXPECT_LT(worst, 1e-12 * peak) << scene.rate;
  }
}

TEST(EffectVectorPath, HowTheStreamIsCutIntoRunsChangesNothing) {
  const Stereo in = eventfulInput(6000, 5);
  for (const linear_vxr::VectorPath* loop : vectorPaths()) {
    SCOPED_TRACE(loop->name);
    const Stereo whole = run(loop, 48000, {}, in, 128);
    for (int32_t blockSize : {1, 7, 100, 1000}) {
      const Stereo cut = run(loop, 48000, {}, in, blockSize);
      for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_TRUE(sameBits(cut.left[i], whole.left[i])) << blockSize << " at " << i;
        ASSERT_TRUE(sameBits(cut.right[i], whole.right[i])) << blockSize << " at " << i;
      }
    }
    // One frame at a time through @sample itself, as the runtime calls it for other channel
    // layouts: the same frames, @block once before them.
    EffectRunner r(48000);
    r.program.vectorPath = loop;
    r.emptyBlock();
    for (size_t i = 0; i < in.size(); ++i) {
      r.program.spl0 = in.left[i] + 1e-16;
      r.program.spl1 = in.right[i] + 1e-16;
      r.program.sectionSample();
      ASSERT_TRUE(sameBits(r.program.spl0, whole.left[i])) << i;
      ASSERT_TRUE(sameBits(r.program.spl1, whole.right[i])) << i;
    }
  }
}

TEST(EffectVectorPath, ABiquadStateThatWentNonFiniteIsClearedByTheEndOfTheRun) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const linear_vxr::VectorPath* loop : vectorPaths()) {
    SCOPED_TRACE(loop->name);
    EffectRunner r(48000);
    r.program.vectorPath = loop;
    r.process(noise(512, 0.5, 9));
    linear_vxr::BiquadGroup* bank = r.program.filterBank();
    for (int g = 0; g < linear_vxr::kGroups; ++g) {
      bank[g].z1[g % 4] = std::numeric_limits<double>::quiet_NaN();
      bank[g].z2[(g + 1) % 4] = g % 2 == 0 ? inf : -inf;
    }
    const Stereo out = r.process(noise(64, 0.5, 10), 64);
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
    for (int g = 0; g < linear_vxr::kGroups; ++g)
      for (int lane = 0; lane < 4; ++lane) {
        EXPECT_TRUE(std::isfinite(bank[g].z1[lane])) << g << " " << lane;
        EXPECT_TRUE(std::isfinite(bank[g].z2[lane])) << g << " " << lane;
      }
    for (double v : {r.program.s0, r.program.s1, r.program.s2, r.program.e0, r.program.e1,
                     r.program.e2, r.program.ag_fi, r.program.ag_fo, r.program.ag_c})
      EXPECT_TRUE(std::isfinite(v));
  }
}

// Distance of got from the exact value in units of the last place of the rounded value.
double ulpsFrom(double got, long double exact) {
  const double rounded = double(exact);
  const double ulp = std::nextafter(std::fabs(rounded), std::numeric_limits<double>::infinity()) -
                     std::fabs(rounded);
  return double(std::fabs((long double)got - exact) / ulp);
}

TEST(EffectVectorPath, LaneLogAndExpStayWithinAFewUlp) {
  for (const linear_vxr::VectorPath* loop : vectorPaths()) {
    SCOPED_TRACE(loop->name);
    double worstLog = 0, worstExp = 0;
    // Band powers (plus 1e-30) and gain exponents, the ranges the loop meets.
    for (double x = 1e-30; x < 1e12; x *= 1.0137) {
      const double in[4] = {x, x * 1.5, x * 0.7, 1.0};
      double out[4];
      loop->log(in, out);
      for (int k = 0; k < 3; ++k) worstLog = std::fmax(worstLog, ulpsFrom(out[k], logl(in[k])));
    }
    for (double x = -45; x < 12; x += 0.00371) {
      const double in[4] = {x, x + 0.001, -x * 0.5, x * 0.25};
      double out[4];
      loop->exp(in, out);
      for (int k = 0; k < 4; ++k) worstExp = std::fmax(worstExp, ulpsFrom(out[k], expl(in[k])));
    }
    // Powers of ten of the loudness re-estimate: gains of -60 .. +60 dB over 10.
    double worstTen = 0;
    for (double x = -6; x < 6; x += 0.000917) {
      const double in[4] = {x, -x, x * 0.3, x + 0.0005};
      double out[4];
      loop->tenToThe(in, out);
      for (int k = 0; k < 4; ++k)
        worstTen = std::fmax(worstTen, ulpsFrom(out[k], powl(10.0L, (long double)in[k])));
    }
    // Cosines of the Blackman window: 0 .. 4 pi.
    double worstCos = 0;
    for (double x = 0; x < 4 * M_PI; x += 0.000731) {
      const double in[4] = {x, x * 0.5, 4 * M_PI - x, x + 0.0003};
      double out[4];
      loop->cos(in, out);
      for (int k = 0; k < 4; ++k) {
        // Near a zero of the cosine, an ulp of the result is far below the input's own ulp.
        const long double exact = cosl((long double)in[k]);
        if (std::fabs(double(exact)) > 1e-3) worstCos = std::fmax(worstCos, ulpsFrom(out[k], exact));
      }
    }
    EXPECT_LE(worstLog, 4);
    EXPECT_LE(worstExp, 4);
    EXPECT_LE(worstTen, 4);
    EXPECT_LE(worstCos, 4);
  }
}

}  // namespace
