// Loudness matching: the estimate, its re-estimate after a settings change, what pauses it,
// what it survives and how it recovers from a click or a burst.

#include <gtest/gtest.h>

#include <cmath>

#include "effect_fixture.h"
#include "loudness_signals.h"

namespace {

using effect_test::EffectRunner;
using effect_test::kWeightedLoudness;
using effect_test::noise;
using effect_test::pinkNoise;
using effect_test::place;
using effect_test::sine;
using effect_test::slice;
using effect_test::Stereo;

constexpr size_t kSecond = 48000;

double db(double gain) { return 20 * std::log10(gain); }

// The target gain after each tenth of a second of the input.
std::vector<double> targetsDb(const Stereo& in) {
  EffectRunner r(48000);
  std::vector<double> targets;
  const size_t step = kSecond / 10;
  for (size_t at = 0; at + step <= in.size(); at += step) {
    r.process(slice(in, at, step));
    targets.push_back(db(r.program.ag_t));
  }
  return targets;
}

double rms(const std::vector<double>& x, size_t from) {
  double sum = 0;
  for (size_t i = from; i < x.size(); ++i) sum += x[i] * x[i];
  return std::sqrt(sum / double(x.size() - from));
}

double gainDb(const Stereo& in, const Stereo& out) {
  return 20 * std::log10(rms(out.left, in.size() / 2) / rms(in.left, in.size() / 2));
}

TEST(EffectLoudness, AutoGainKeepsTheOutputAsLoudAsTheInput) {
  const Stereo in = noise(48000 * 3, 0.1, 11);
  EffectRunner off(48000, {{20, 0}, {1, 80}});
  const double raw = gainDb(in, off.process(in));
  EffectRunner on(48000, {{20, 1}, {1, 80}});
  const double matched = gainDb(in, on.process(in));
  EXPECT_GT(std::fabs(raw), 3) << "the settings change the level without matching";
  EXPECT_LT(std::fabs(matched), 1.0);
  EXPECT_NEAR(on.program.ag_c, on.program.ag_t, 0.01);
  EXPECT_GE(on.program.ag_t, 0.001);
  EXPECT_LE(on.program.ag_t, 15.848931924611133);
}

TEST(EffectLoudness, InputBelowTheAbsoluteGateIsNeverCounted) {
  EffectRunner r(48000);
  r.process(noise(48000, 1e-4, 12));  // about -80 LKFS
  EXPECT_EQ(r.program.ag_n, 0);
  EXPECT_EQ(r.program.ag_pin, 0);
  // Until a frame counts, the applied gain is the inverse of the mean band gain.
  EXPECT_GT(r.program.ag_c, 0.0);
  EXPECT_LT(r.program.ag_c, 1.0);
}

TEST(EffectLoudness, ASettingsChangeCorrectsTheEstimateInsteadOfRestarting) {
  EffectRunner r(48000);
  r.process(noise(48000 * 2, 0.1, 13));
  LinearVXR_Program& p = r.program;
  const double n = p.ag_n, pout = p.ag_pout, pin = p.ag_pin, hash = p.ag_hash;
  ASSERT_GT(n, 100);

  // Out Gain, Mix, Theme, Solo-free sliders do not count.
  r.set({{4, 6}, {30, 70}, {21, 0}});
  r.emptyBlock();
  EXPECT_EQ(p.ag_hash, hash);
  EXPECT_EQ(p.ag_n, n);
  EXPECT_EQ(p.ag_pout, pout);

  r.set({{1, 60}});
  r.emptyBlock();
  EXPECT_NE(p.ag_hash, hash);
  EXPECT_NE(p.ag_pout, pout) << "the output power is predicted for the new settings";
  EXPECT_EQ(p.ag_pin, pin);
  EXPECT_GT(p.ag_n, 0);
  EXPECT_LE(p.ag_n, p.ag_np);
  EXPECT_EQ(p.ag_lim, 2 * p.ag_np);
  EXPECT_EQ(p.ag_glide, 0);
  EXPECT_EQ(p.oldc_ok, 1);  // the curves of the new settings are copied at once
  EXPECT_NEAR(p.ag_t, std::sqrt(p.ag_pin / p.ag_pout), 1e-12);
}

// Split moves leave the gain curves alone, so their re-estimates ask one prediction again
// and again until the next frame enters the history, and take the last answer. Whatever moves
// between two re-estimates (the curves, the input gain, the history), the answer is the one a
// fresh prediction gives.
TEST(EffectLoudness, AReusedPredictionIsTheOneAFreshPredictionGives) {
  EffectRunner reusing(48000, {{20, 1}}), fresh(48000, {{20, 1}});
  // The fresh runner forgets the last prediction before every block.
  const auto run = [&](const Stereo& chunk) {
    reusing.process(chunk);
    fresh.program.lastPrediction.valid = false;
    fresh.process(chunk);
  };
  const auto emptyBlock = [&] {
    reusing.emptyBlock();
    fresh.program.lastPrediction.valid = false;
    fresh.emptyBlock();
  };
  const auto set = [&](effect_test::SliderValues values) {
    reusing.set(values);
    fresh.set(values);
  };
  const Stereo in = noise(128 * 420, 0.3, 41);
  for (size_t block = 0; block < 420; ++block) {
    if (block >= 380) set({{22, 60 + 0.7 * double(block - 380)}});
    if (block == 390) {
      emptyBlock();  // no frame between the split move and the Depth move: the same history
      set({{1, 60}});
    }
    if (block == 400) set({{3, 3}});
    if (block == 410) set({{23, 3000}});
    run(slice(in, block * 128, 128));
    const LinearVXR_Program &a = reusing.program, &b = fresh.program;
    if (block >= 380) {
      ASSERT_GT(a.ag_n, 0) << "an estimate to correct, block " << block;
    }
    ASSERT_EQ(a.ag_num, b.ag_num) << block;
    ASSERT_EQ(a.ag_den, b.ag_den) << block;
    ASSERT_EQ(a.ag_pout, b.ag_pout) << block;
    ASSERT_EQ(a.ag_t, b.ag_t) << block;
    ASSERT_EQ(a.ag_np, b.ag_np) << block;
  }
  EXPECT_NE(reusing.program.ag_np, 50) << "the Depth move was predicted as a change";
}

TEST(EffectLoudness, DroppingTheEstimateClearsEveryFrameSum) {
  EffectRunner r(48000);
  r.process(noise(48000, 0.1, 14));
  LinearVXR_Program& p = r.program;
  r.process(noise(100, 0.1, 15));  // part of a frame
  ASSERT_GT(p.ag_s0, 0);
  ASSERT_GT(p.ag_cnt, 0);
  p.oldc_ok = 0;  // as after a state load: no valid curve copy
  r.set({{1, 70}});
  r.emptyBlock();
  EXPECT_EQ(p.ag_n, 0);
  EXPECT_EQ(p.ag_glide, 1);
  for (const char* sum : {"ag_cnt", "ag_fi", "ag_fo", "ag_s0", "ag_s1", "ag_s2", "ag_e0", "ag_e1",
                          "ag_e2", "ag_pin", "ag_pout"})
    EXPECT_EQ(*p.findVariable(sum), 0) << sum;
}

TEST(EffectLoudness, MutingEveryBandFreezesTheEstimate) {
  EffectRunner r(48000);
  r.process(noise(48000, 0.1, 16));
  LinearVXR_Program& p = r.program;
  p.ag_c = p.ag_t * 0.5;  // away from its target, to see it glide
  const double n = p.ag_n, t = p.ag_t, pin = p.ag_pin, pout = p.ag_pout, c = p.ag_c;
  r.set({{27, 1}, {28, 1}, {29, 1}});
  r.process(noise(4800, 0.1, 17));
  EXPECT_EQ(p.ag_hold, 1);
  EXPECT_EQ(p.ag_n, n);
  EXPECT_EQ(p.ag_t, t);
  EXPECT_EQ(p.ag_pin, pin);
  EXPECT_EQ(p.ag_pout, pout);
  EXPECT_GT(p.ag_c, c);
}

TEST(EffectLoudness, AnInitWithUnchangedSettingsKeepsTheEstimate) {
  EffectRunner r(48000);
  r.process(noise(48000, 0.1, 18));
  LinearVXR_Program& p = r.program;
  const double c = p.ag_c, t = p.ag_t, pin = p.ag_pin, pout = p.ag_pout;
  p.ag_glide = 1;
  r.instance.init(true);
  EXPECT_EQ(p.ag_c, c);
  EXPECT_EQ(p.ag_t, t);
  EXPECT_EQ(p.ag_pin, pin);
  EXPECT_EQ(p.ag_pout, pout);
  EXPECT_EQ(p.ag_glide, 0);
  // A fingerprint move of 0.005 is rounding, not a change.
  p.ag_hash += 0.005;
  p.oldc_ok = 0;
  r.instance.init(true);
  EXPECT_EQ(p.ag_pin, pin);
  // A real change without a valid curve copy starts anew.
  r.set({{1, 90}});
  r.instance.init(true);
  EXPECT_EQ(p.ag_pin, 0);
  EXPECT_EQ(p.ag_c, 1);
}

// Settings whose mean band gain asks for far more than +24 dB before the estimate has a
// frame, then a mute that holds the gain while other settings lift the band sum: at every
// sample the output is the same run's without Auto Gain times at most +24 dB. (The bundle's
// test runs the processor's frame loop; these run on both.)
TEST(EffectLoudness, TheGuessAndAMuteKeepTheAppliedGainWithinItsBound) {
  const effect_test::SliderValues heavy = {{3, 24}, {1, 100}, {19, 100}, {6, -48}, {7, -48}, {8, -48}};
  EffectRunner on(48000, heavy), off(48000, heavy);
  off.set({{20, 0}});
  const Stereo in = noise(kSecond, 0.5, 21);
  double largest = 0;
  for (size_t at = 0, block = 0; at < in.size(); at += 128, ++block) {
    if (block == 7)
      for (EffectRunner* r : {&on, &off})
        r->set({{27, 1}, {3, 0}, {18, 100}, {19, 0}, {6, 0}, {7, 0}, {8, 0}});
    const Stereo part = slice(in, at, 128);
    const Stereo out = on.process(part), twin = off.process(part);
    for (size_t i = 0; i < part.size(); ++i)
      if (std::fabs(twin.left[i]) > 1e-9) largest = std::fmax(largest, std::fabs(out.left[i] / twin.left[i]));
  }
  EXPECT_NEAR(largest, on.program.ag_max, 1e-9);
  EXPECT_EQ(on.program.ag_c, on.program.ag_max) << "the mute holds it at the bound";
}

// A saved state holds the gains as floats, which round both bounds up.
TEST(EffectLoudness, AnInitCarriesOnOnlyAnEstimateWithinItsRanges) {
  EffectRunner r(48000);
  r.process(noise(48000, 0.1, 22));
  LinearVXR_Program& p = r.program;
  const double n = p.ag_n;
  p.ag_c = double(float(p.ag_max));
  r.instance.init(true);
  EXPECT_EQ(p.ag_c, p.ag_max);
  EXPECT_EQ(p.ag_n, n);
  p.ag_c = 500;
  r.instance.init(true);
  EXPECT_EQ(p.ag_c, 1);
  EXPECT_EQ(p.ag_n, 0);
}

TEST(EffectLoudness, SteadySignalsComeOutAsLoudAsTheyGoIn) {
  const struct {
    const char* what;
    Stereo in;
  } cases[] = {
      {"pink noise at -20 dBFS", pinkNoise(4 * kSecond, -20, 3)},
      {"pink noise at -6 dBFS", pinkNoise(4 * kSecond, -6, 4)},
      {"a 1 kHz sine at -20 dBFS", sine(4 * kSecond, 1000, -20)},
      {"a 1 kHz sine at -6 dBFS", sine(4 * kSecond, 1000, -6)},
  };
  for (const auto& c : cases) {
    EffectRunner r(48000);
    const Stereo out = r.process(c.in);
    const size_t latency = size_t(r.program.pdc_delay);
    const Stereo aligned = slice(out, latency, out.size() - latency);
    const size_t end = aligned.size();
    EXPECT_NEAR(kWeightedLoudness(aligned, 2 * kSecond, end), kWeightedLoudness(c.in, 2 * kSecond, end), 0.1)
        << c.what;
  }
}

// A click or a loud burst lifts the estimate and its relative gate above the programme; the
// estimate must not stay there.
TEST(EffectLoudness, AnOutlierLeavesTheTargetWithinHalfADecibelOfACleanRunWithinTenSeconds) {
  const Stereo clean = pinkNoise(14 * kSecond, -20, 5);
  Stereo click = clean;
  click.left[2 * kSecond] = 1000.0;  // +60 dBFS from a faulty source
  Stereo burst = clean;
  place(burst, pinkNoise(kSecond, 20, 6), 2 * kSecond);
  const struct {
    const char* what;
    const Stereo& in;
    double endSeconds;  // where the outlier ends
  } cases[] = {{"one sample of 1000.0", click, 2.0}, {"a second of pink noise at +20 dBFS", burst, 3.0}};
  const std::vector<double> reference = targetsDb(clean);
  for (const auto& c : cases) {
    const std::vector<double> targets = targetsDb(c.in);
    EXPECT_GT(targets[size_t(c.endSeconds * 10) + 5] - reference[size_t(c.endSeconds * 10) + 5], 3) << c.what;
    for (size_t k = size_t((c.endSeconds + 10) * 10); k < targets.size(); ++k)
      ASSERT_NEAR(targets[k], reference[k], 0.5) << c.what << " at " << k / 10.0 << " s";
  }
}

// The relative gate still leaves out a quieter passage shorter than the averaging length.
TEST(EffectLoudness, AShortQuietPassageIsLeftOutOfTheEstimate) {
  EffectRunner r(48000);
  r.process(pinkNoise(3 * kSecond, -6, 7));
  r.process(pinkNoise(kSecond / 10, -40, 8));  // the loud input still in the delay line counts
  const double pin = r.program.ag_pin, n = r.program.ag_n;
  r.process(pinkNoise(kSecond * 14 / 10, -40, 9));
  EXPECT_EQ(r.program.ag_pin, pin);
  EXPECT_EQ(r.program.ag_n, n);
}

}  // namespace
