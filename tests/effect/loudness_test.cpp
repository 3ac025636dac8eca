// Loudness matching: the estimate, its re-estimate after a settings change, what pauses it
// and what it survives.

#include <gtest/gtest.h>

#include <cmath>

#include "effect_fixture.h"

namespace {

using effect_test::EffectRunner;
using effect_test::noise;
using effect_test::Stereo;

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

}  // namespace
