// The signal path through EffectInstance: latency and sizes, transparency of the split,
// the gain computer, solo and mute, mix and on/off, silence and non-finite input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include "effect/memory_layout.h"
#include "effect_fixture.h"

namespace {

using effect_test::EffectRunner;
using effect_test::noise;
using effect_test::Stereo;
namespace layout = linear_vxr::layout;

// Each rate runs through one silent frame so that the sizes are set before they are read; the
// table's half values equal 0.015 × rate rounded (48000 gives 720, 22050 gives 330.75, which
// rounds to 331), and the last two checks tie the derived sizes to the table (at 48000, dlen is
// 849 and yofs is 2 × (2048 − 128) = 3840).
TEST(EffectSizes, LatencyAndTransformSizeFollowTheRate) {
  const struct {
    double rate;
    double latency, nfft, blk, half;
  } cases[] = {{44100, 790, 2048, 128, 662},    {48000, 848, 2048, 128, 720},
               {88200, 1579, 4096, 256, 1323},  {96000, 1696, 4096, 256, 1440},
               {192000, 3392, 8192, 512, 2880}, {22050, 459, 1024, 128, 331}};
  for (const auto& c : cases) {
    EffectRunner r(c.rate);
    r.silence(1);
    EXPECT_EQ(r.program.pdc_delay, c.latency) << c.rate;
    EXPECT_EQ(r.program.pdc_top_ch, 2);
    EXPECT_EQ(r.program.pdc_bot_ch, 0);
    EXPECT_EQ(r.program.nfft, c.nfft) << c.rate;
    EXPECT_EQ(r.program.blk, c.blk) << c.rate;
    EXPECT_EQ(r.program.half, c.half) << c.rate;
    EXPECT_EQ(r.program.dlen, c.latency + 1) << c.rate;
    EXPECT_EQ(r.program.yofs, 2 * (c.nfft - c.blk)) << c.rate;
  }
}

// At 48000 the three per-band gain delays all stay below the 848-sample latency, the last one by a
// single sample.
TEST(EffectSizes, GainDelaysAlignEachBandsGainWithItsAudio) {
  EffectRunner r(48000);
  r.silence(1);
  const double* sdly = r.program.memAt(r.program.scr + r.program.sdly);
  EXPECT_EQ(sdly[0], 598);
  EXPECT_EQ(sdly[1], 837);
  EXPECT_EQ(sdly[2], 847);
}

// The output against the input delayed by the latency, with no crosstalk.
void expectDelayedCopy(EffectRunner& r, const Stereo& in, double tolerance) {
  // The latency is read back from dlat rather than taken from a table, so the check follows
  // whatever rate the runner was built with.
  const Stereo out = r.process(in);
  const size_t latency = size_t(r.program.dlat);
  double worst = 0;
  for (size_t i = latency; i < in.size(); ++i) {
    worst = std::fmax(worst, std::fabs(out.left[i] - in.left[i - latency]));
    worst = std::fmax(worst, std::fabs(out.right[i] - in.right[i - latency]));
  }
  // Before the latency has passed, the pipeline holds only its initial state, so any output there
  // counts against the tolerance as well.
  for (size_t i = 0; i < latency; ++i) {
    worst = std::fmax(worst, std::fabs(out.left[i]));
    worst = std::fmax(worst, std::fabs(out.right[i]));
  }
  EXPECT_LT(worst, tolerance);
}

// Slider 5 picks the split kind and sliders 22 and 23 set the low and high splits; each
// combination must rebuild the input to 1e-12, so the split alone adds nothing but delay.
TEST(EffectSignal, WithUnitBandGainsTheOutputIsTheDelayedInput) {
  const struct {
    double rate, cleanXov, lowSplit, highSplit;
  } cases[] = {{48000, 0, 88.3, 2500},
               {48000, 1, 88.3, 2500},
               {44100, 0, 60, 4000},
               {44100, 1, 130, 1600},
               {96000, 0, 100, 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, kind " << c.cleanXov << ", " << c.lowSplit
                                    << " / " << c.highSplit);
    // Left only, then right only: a leak between channels shows as output on the other.
    for (int channel = 0; channel < 2; ++channel) {
      EffectRunner r(c.rate, {{5, c.cleanXov}, {22, c.lowSplit}, {23, c.highSplit}}, true);
      Stereo in = noise(4000, 0.5, 3 + channel);
      // Zeroing the other channel means any output on it after the latency is leakage, which
      // expectDelayedCopy measures against a zero input.
      std::fill((channel == 0 ? in.right : in.left).begin(),
                (channel == 0 ? in.right : in.left).end(), 0.0);
      expectDelayedCopy(r, in, 1e-12);
    }
  }
}

TEST(EffectSignal, TheThreeBandsSumToADelayedImpulse) {
  Stereo sum(3000);
  const size_t at = 1000;
  Stereo impulse(3000);
  impulse.left[at] = 1;
  impulse.right[at] = -0.5;
  // Sliders 24 to 26 solo one band each, and each band is run in a fresh runner so that no state
  // carries from one solo to the next.
  for (int solo = 24; solo <= 26; ++solo) {
    EffectRunner r(48000, {}, true);
    r.set({{solo, 1}});
    const Stereo band = r.process(impulse);
    double energy = 0;
    for (size_t i = 0; i < band.size(); ++i) {
      sum.left[i] += band.left[i];
      sum.right[i] += band.right[i];
      // Only the left channel's energy is summed; the check below is what covers the right
      // channel.
      energy += band.left[i] * band.left[i];
    }
    EXPECT_GT(energy, 1e-4) << "band of solo slider " << solo << " carries signal";
  }
  for (size_t i = 0; i < sum.size(); ++i) {
    // 848 is the latency at 48000 from the sizes table, so the summed bands must equal the impulse
    // moved by exactly that many samples.
    const double expectLeft = i == at + 848 ? 1.0 : 0.0;
    const double expectRight = i == at + 848 ? -0.5 : 0.0;
    ASSERT_NEAR(sum.left[i], expectLeft, 1e-12) << i;
    ASSERT_NEAR(sum.right[i], expectRight, 1e-12) << i;
  }
}

TEST(EffectSignal, GainComputerAtDefaultSettings) {
  EffectRunner r(48000);
  r.silence(1);
  const struct {
    double level;
    double gains[3];
  } cases[] = {
      {-80, {18.6015, 16.6167, 18.6240}}, {-20, {5.376, 3.5712, 5.376}}, {0, {1.11, 0.4452, 0.63}}};
  // The −20 dB row matches the makeup values that DefaultsAt48kHz reads from mk_now.
  for (const auto& c : cases)
    for (int b = 0; b < 3; ++b)
      EXPECT_NEAR(r.program.bandGain(b, c.level), c.gains[b], 1e-9) << c.level << " band " << b;
}

TEST(EffectSignal, UpwardGainIsLimitedToMaxBoost) {
  EffectRunner r(48000, {{1, 100}, {18, 100}});
  r.silence(1);
  // Knee at 0 dB shift - 23.6; slope 1.5: 30 dB below it asks for 45 dB, limited to 36.
  const double knee = r.program.cell(r.program.cv_tu);
  // 10 dB below the knee asks for 10 × 1.5 = 15 dB, which is under the 36 dB limit, so it passes
  // unchanged.
  EXPECT_NEAR(r.program.bandGain(0, knee - 30), 36 + 14, 1e-9);
  EXPECT_NEAR(r.program.bandGain(0, knee - 10), 15 + 14, 1e-9);
}

TEST(EffectSignal, OffAndMixZeroPassTheDelayedInput) {
  const struct {
    double on, mix, outGainDb, expectedScale;
  } cases[] = {{0, 100, 6, 1.0}, {1, 0, 6, std::pow(10, 6.0 / 20)}, {0, 0, -12, 1.0}};
  for (const auto& c : cases) {
    EffectRunner r(48000, {{31, c.on}, {30, c.mix}, {3, 9}, {4, c.outGainDb}, {1, 80}});
    const Stereo in = noise(3000, 0.3, 5);
    const Stereo out = r.process(in);
    double worst = 0;
    // Only the left channel is compared, starting at the 848-sample latency for 48000.
    for (size_t i = 848; i < in.size(); ++i)
      worst = std::fmax(worst, std::fabs(out.left[i] - c.expectedScale * in.left[i - 848]));
    EXPECT_LT(worst, 1e-12) << "on " << c.on << " mix " << c.mix;
  }
}

TEST(EffectSignal, MuteFadesTheLowBandOutAndSoloKeepsOnlyItsBand) {
  // A 10 Hz tone sits in the low band; with Mute L it fades out within a few ms.
  EffectRunner r(48000, {}, true);
  // 48000 samples at 48000 Hz hold ten full periods of the tone.
  Stereo tone(48000);
  for (size_t i = 0; i < tone.size(); ++i)
    tone.left[i] = tone.right[i] = 0.5 * std::sin(2 * M_PI * 10 * double(i) / 48000);
  const Stereo before = r.process(tone);
  r.set({{27, 1}});
  const Stereo after = r.process(tone);
  double peakBefore = 0, peakLate = 0;
  // The first 20000 samples are left out so that the detectors have settled before the peak is
  // taken.
  for (size_t i = 20000; i < 48000; ++i)
    peakBefore = std::fmax(peakBefore, std::fabs(before.left[i]));
  // The window after Mute starts at sample 2000, about 42 ms in, which leaves the fade time to
  // finish.
  for (size_t i = 2000; i < 48000; ++i) peakLate = std::fmax(peakLate, std::fabs(after.left[i]));
  EXPECT_GT(peakBefore, 0.45);
  EXPECT_LT(peakLate, 0.05 * peakBefore);
  // Slider 27 drives smt0 (see SwitchesAndLimits), and sm0 follows it down to 0 while band 1 stays
  // at 1.
  EXPECT_NEAR(r.program.sm0, 0, 1e-6);
  EXPECT_EQ(r.program.sm1, 1);
  EXPECT_EQ(r.program.ag_hold, 1);

  // Mute is released and band 1 is soloed, so band 0 is still silent, now because of the solo.
  r.set({{27, 0}, {25, 1}});
  r.process(tone);
  EXPECT_NEAR(r.program.sm0, 0, 1e-6);
  EXPECT_NEAR(r.program.sm1, 1, 1e-6);
  EXPECT_NEAR(r.program.sm2, 0, 1e-6);
}

TEST(EffectSignal, SilenceHoldsTheBandLevelsAndTheReleaseResumes) {
  EffectRunner r(48000);
  r.process(noise(4800, 0.5, 6));
  // 47 silent frames (1 ms is 48) still release; from the 48th the levels hold.
  r.process(Stereo(46));
  // e0 is taken after 46 silent frames, so the single frame that follows is the 47th.
  const double before = r.program.e0;
  r.process(Stereo(1));
  EXPECT_EQ(r.program.rel_on, 1);
  const double held = r.program.e0;
  EXPECT_LT(held, before);
  r.process(Stereo(300));
  EXPECT_EQ(r.program.rel_on, 0);
  EXPECT_EQ(r.program.e0, held);
  // The next frame that is not silent releases again, by the band's rate.
  Stereo tick(1);
  tick.left[0] = 1e-3;
  r.process(tick);
  EXPECT_EQ(r.program.rel_on, 1);
  EXPECT_EQ(r.program.sil_cnt, 0);
  const double fall = r.program.cell(r.program.scr + r.program.fallb);
  EXPECT_NEAR(r.program.e0, held - fall, 1e-12);
}

// Both orders are run, so the result cannot depend on which channel the silence test looks at
// first.
TEST(EffectSignal, ALoudChannelBesideANaNChannelIsNotSilence) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (bool nanOnLeft : {true, false}) {
    EffectRunner r(48000);
    // 500 silent frames leave the counter at or above the 48 frames that start the hold.
    r.silence(500);
    ASSERT_GE(r.program.sil_cnt, 48);
    Stereo frame(1);
    (nanOnLeft ? frame.left : frame.right)[0] = nan;
    (nanOnLeft ? frame.right : frame.left)[0] = 0.5;
    r.process(frame);
    EXPECT_EQ(r.program.sil_cnt, 0) << (nanOnLeft ? "NaN left" : "NaN right");
    EXPECT_EQ(r.program.rel_on, 1);
  }
}

// Every effect variable and every signal region of memory is finite.
void expectFiniteState(LinearVXR_Program& p) {
  struct Bad {
    int count = 0;
    std::string first;
  } bad;
  p.enumerateVariables(
      [](const char* name, double* v, void* user) {
        Bad& b = *static_cast<Bad*>(user);
        // The post-increment records the name only for the first non-finite variable, while the
        // count keeps every one.
        if (!std::isfinite(*v) && b.count++ == 0) b.first = name;
      },
      &bad);
  EXPECT_EQ(bad.count, 0) << bad.first;
  for (double start : {layout::kWork, layout::kLowResult, layout::kHighResult, layout::kInputWindow,
                       layout::kDryRing, layout::kGainRings, layout::kFilterBank}) {
    // 4096 cells are scanned from the start of each region.
    for (int i = 0; i < 2 * 2048; ++i)
      ASSERT_TRUE(std::isfinite(p.cell(start + i))) << start << " + " << i;
  }
}

TEST(EffectSignal, NonFiniteInputLeavesTheStateFiniteAndTheOutputRecovers) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 1e300 and −1e300 are finite, so that case and the mixed NaN case get only the weaker checks
  // further on.
  const double bad[][2] = {{nan, nan}, {inf, -inf}, {nan, 0.3}, {1e300, -1e300}};
  for (const auto& b : bad) {
    EffectRunner hit(48000), clean(48000);
    Stereo in = noise(6000, 0.4, 7);
    Stereo reference = in;
    in.left[2000] = b[0];
    in.right[2000] = b[1];
    // The reference run sees zeros in place of the damaged frame, which is the output the hit run
    // must return to.
    reference.left[2000] = reference.right[2000] = 0;
    const Stereo out = hit.process(in);
    const Stereo expected = clean.process(reference);
    expectFiniteState(hit.program);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out.left[i])) << i;
    // Once the frame has left the windows and the detectors have settled, the output is
    // the one of a run that saw silence in its place.
    double late = 0;
    for (size_t i = 5500; i < out.size(); ++i)
      late = std::fmax(late, std::fabs(out.left[i] - expected.left[i]));
    // The late output is held to the reference only when both channels were non-finite; in the
    // other cases the difference only has to be finite.
    if (!std::isfinite(b[0]) && !std::isfinite(b[1])) {
      EXPECT_LT(late, 1e-6);
    }
    EXPECT_TRUE(std::isfinite(late));
  }
}

// Comparing bit patterns instead of doubles makes a NaN equal to the same NaN and tells +0 from
// −0.
uint64_t bitsOf(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every variable, the per-band region and the kernel spectra, bit for bit.
std::vector<uint64_t> snapshot(LinearVXR_Program& p) {
  std::vector<uint64_t> bits;
  p.enumerateVariables(
      [](const char*, double* v, void* user) {
        static_cast<std::vector<uint64_t>*>(user)->push_back(bitsOf(*v));
      },
      &bits);
  // The order of the pushes must be fixed, because the two snapshots are compared element by
  // element.
  for (int i = 0; i < 100; ++i) bits.push_back(bitsOf(p.cell(layout::kBandRegion + i)));
  for (double start : {layout::kLowSpectrum, layout::kHighSpectrum})
    for (int i = 0; i < 8192; ++i) bits.push_back(bitsOf(p.cell(start + i)));
  return bits;
}

// @block leaves out the work that nothing asks for; a program that does all of it every block
// must end up the same after every block, whatever happened before it.
TEST(EffectBlock, ABlockWithNothingChangedLeavesWhatAFullBlockLeaves) {
  // full has lastBlockInputsValid cleared before every block, which makes it do all the work that
  // skipping may leave out.
  EffectRunner skipping(48000), full(48000);
  const std::function<void(EffectRunner&)> events[] = {
      [](EffectRunner& r) { r.set({{1, 60}}); },
      [](EffectRunner& r) { r.set({{22, 100}}); },
      [](EffectRunner& r) { r.program.oldc_ok = 0; },  // as a state load leaves it
      [](EffectRunner& r) { r.program.ag_hash += 0.5; },
      [](EffectRunner& r) { r.set({{5, 1}, {23, 3000}}); },
      [](EffectRunner& r) { r.instance.setRate(44100, 128); },
      [](EffectRunner& r) { r.set({{24, 1}, {30, 40}}); },
  };
  // 4096 samples make 32 blocks of 128.
  const Stereo in = noise(128 * 4 * 8, 0.3, 23);
  for (size_t block = 0; block < in.size() / 128; ++block) {
    // Events land on blocks 1, 5, …, 25, one for each of the seven entries; at block 29 the index
    // reaches the array size, so nothing more is applied.
    if (block % 4 == 1 && block / 4 < std::size(events)) {
      // Each event is applied to both runners before the block, so any later difference can come
      // only from the skipped work.
      events[block / 4](skipping);
      events[block / 4](full);
    }
    full.program.lastBlockInputsValid = false;
    Stereo chunk(128);
    std::copy_n(in.left.begin() + block * 128, 128, chunk.left.begin());
    std::copy_n(in.right.begin() + block * 128, 128, chunk.right.begin());
    skipping.process(chunk);
    full.process(chunk);
    ASSERT_EQ(snapshot(skipping.program), snapshot(full.program)) << "after block " << block;
  }
}

}  // namespace

namespace {

// Rates the design does not cover (the shell refuses them) still keep every access inside
// the memory array and every output finite.
TEST(EffectSizes, RatesOutsideTheDesignStayInBoundsAndFinite) {
  // The list covers zero, a negative rate, NaN, one hertz and rates far above the table in
  // EffectSizes.
  const double rates[] = {0,   -48000, std::numeric_limits<double>::quiet_NaN(), 1, 8000, 144000,
                          2e6, 1e7};
  for (double rate : rates) {
    EffectRunner r(rate);
    const Stereo out = r.process(effect_test::noise(600, 0.5, 19));
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_TRUE(std::isfinite(out.left[i])) << rate << " at " << i;
      ASSERT_TRUE(std::isfinite(out.right[i])) << rate << " at " << i;
    }
  }
}

}  // namespace
