// Slider mapping and the parameter table.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect_fixture.h"

namespace {

using effect_test::EffectRunner;
// A NaN slider value has to land on the same results as the slider's minimum.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Inverts the per-sample fall in fallb: at 48000 a fallb of 0.0026459 gives the 34.2 ms that
// DefaultsAt48kHz expects for band 0.
double releaseMs(LinearVXR_Program& p, int band) {
  // fallb is db10 / (time constant x srate) dB per sample.
  return 1000 * p.db10 / (p.cell(p.scr + p.fallb + band) * p.srate);
}

TEST(EffectSliders, DefaultsAt48kHz) {
  EffectRunner r(48000);
  r.silence(1);
  LinearVXR_Program& p = r.program;
  EXPECT_DOUBLE_EQ(p.depth, 0.3);
  EXPECT_EQ(p.ing, 1);
  EXPECT_EQ(p.outg, 1);
  EXPECT_NEAR(p.time_u, 0.05926377000446355, 1e-15);
  EXPECT_NEAR(p.u_min, 0.022703639514731373, 1e-15);
  EXPECT_NEAR(releaseMs(p, 0), 34.2, 0.05);
  EXPECT_NEAR(releaseMs(p, 1), 34.5, 0.05);
  EXPECT_NEAR(releaseMs(p, 2), 16.2, 0.05);
  EXPECT_NEAR(p.cell(p.scr + p.fallb), 0.0026459, 1e-7);
  EXPECT_EQ(p.mix_t, 1);
  EXPECT_EQ(p.on_t, 1);
  EXPECT_EQ(p.want_split, 0);
  EXPECT_EQ(p.auto_gain, 1);
  // These are the gain computer's −20 dB results from GainComputerAtDefaultSettings, so the makeup
  // follows the curve at that level.
  const double makeup[3] = {5.376, 3.5712, 5.376};
  for (int b = 0; b < 3; ++b) EXPECT_NEAR(p.cell(p.mk_now + b), makeup[b], 1e-12);
  // Low band curve at the defaults.
  EXPECT_NEAR(p.cell(p.cv_tu), -21.22, 1e-12);
  EXPECT_NEAR(p.cell(p.cv_uk), 0.225, 1e-12);
  EXPECT_NEAR(p.cell(p.cv_td), -14.22, 1e-12);
  EXPECT_NEAR(p.cell(p.cv_dk), 0.3, 1e-12);
}

TEST(EffectSliders, TimeSpansTheReleaseRange) {
  const struct {
    double time;
    double ms[3];
  } cases[] = {{0, {13.1, 13.3, 9.6}},
               {100, {320.8, 323.6, 151.8}},
               {kNaN, {13.1, 13.3, 9.6}},
               {250, {320.8, 323.6, 151.8}}};
  // NaN gives the same times as 0, and 250 the same as 100, so the time is clamped to 0–100 with
  // NaN sent to the floor.
  for (const auto& c : cases) {
    EffectRunner r(48000, {{2, c.time}});
    r.silence(1);
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(releaseMs(r.program, b), c.ms[b], 0.05) << c.time;
  }
  // At 0 % the low band sits exactly on its floor.
  EffectRunner r(48000, {{2, 0}});
  r.silence(1);
  // At 0 the low band's time constant is exactly 0.0131 s, the 13.1 ms in the table above.
  EXPECT_DOUBLE_EQ(r.program.cell(r.program.scr + r.program.fallb),
                   r.program.db10 / (0.0131 * 48000));
}

TEST(EffectSliders, SwitchesAndLimits) {
  const struct {
    int slider;
    double value;
    const char* variable;
    double expected;
  } cases[] = {{5, 0.5, "want_split", 1}, {5, 0.49, "want_split", 0},
               {31, 0.49, "on_t", 0},     {20, 0.5, "auto_gain", 1},
               {30, 150, "mix_t", 1},     {30, -10, "mix_t", 0},
               {30, kNaN, "mix_t", 0},    {30, 55, "mix_t", 0.55},
               {24, 0.49, "smt0", 1},     {24, 0.5, "smt1", 0},
               {27, 0.5, "smt0", 0},      {29, 0.49, "ag_hold", 0},
               {29, 0.5, "ag_hold", 1},   {3, 6, "ing", std::pow(10, 0.3)}};
  // The switches flip at 0.5; Mix is clamped into 0–1 with NaN taken as 0 and 55 giving 0.55, and
  // 6 dB of input gain becomes 10^(6/20).
  for (const auto& c : cases) {
    EffectRunner r(48000, {{c.slider, c.value}});
    r.silence(1);
    EXPECT_DOUBLE_EQ(*r.program.findVariable(c.variable), c.expected)
        << "slider " << c.slider << " = " << c.value;
  }
  // Sliders 12 and 16 are checked together in one runner on their byp_up, cv_uk and byp_dn cells.
  EffectRunner r(48000, {{12, 0.5}, {16, 0.49}});
  r.silence(1);
  EXPECT_EQ(r.program.cell(r.program.byp_up), 1);
  EXPECT_EQ(r.program.cell(r.program.cv_uk), 0);
  EXPECT_EQ(r.program.cell(r.program.byp_dn + 1), 0);
}

TEST(EffectSliders, ParameterTableRepeatsTheSliderTable) {
  EffectRunner r(48000);
  r.silence(1);
  LinearVXR_Program& p = r.program;
  for (const jsfx::SliderInfo& s : linear_vxr::kSliders) {
    EXPECT_EQ(p.cell(p.pmin + s.number), s.minimum) << s.number;
    EXPECT_EQ(p.cell(p.pmax + s.number), s.maximum) << s.number;
    EXPECT_EQ(p.cell(p.pdef + s.number), s.defaultValue) << s.number;
    EXPECT_EQ(p.cell(p.pq + s.number), s.step) << s.number;
    // Only sliders 22 and 23 are marked logarithmic in plog.
    EXPECT_EQ(p.cell(p.plog + s.number), s.number == 22 || s.number == 23 ? 1 : 0) << s.number;
  }
  EXPECT_EQ(p.cell(p.pmin + 22), 60);
  EXPECT_EQ(p.cell(p.pdef + 22), 88.3);
  EXPECT_EQ(p.cell(p.pq + 23), 10);
  EXPECT_EQ(p.nparams, 31);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p.cell(p.kn_lb + i), 10060 + i);
}

TEST(EffectSliders, QuantiseAndNormalise) {
  EffectRunner r(48000);
  r.silence(1);
  LinearVXR_Program& p = r.program;
  // The results are snapped to the slider's step and clamped: 33.333 becomes 33.3, and with a step
  // of 10 on slider 23, 2504 goes down to 2500 and 2506 up to 2510.
  EXPECT_NEAR(p.quantiseParam(1, 33.333), 33.3, 1e-12);
  EXPECT_EQ(p.quantiseParam(1, 150), 100);
  EXPECT_EQ(p.quantiseParam(23, 2504), 2500);
  EXPECT_EQ(p.quantiseParam(23, 2506), 2510);
  // NaN gives slider 3's minimum, −24.
  EXPECT_EQ(p.quantiseParam(3, kNaN), -24);
  // (12 + 24) / 48 is 0.75, and 48 gives 1.5 because paramToNorm does not clamp.
  EXPECT_DOUBLE_EQ(p.paramToNorm(3, 12), 0.75);
  EXPECT_DOUBLE_EQ(p.paramToNorm(3, 48), 1.5);  // not clamped
  double t = 1.7;
  // paramFromNorm clamps the normalised value through the pointer, so 1.7 is written back as 1 and
  // gives slider 22's top of 130.
  EXPECT_EQ(p.paramFromNorm(22, &t), 130);
  EXPECT_EQ(t, 1);
  t = 0.5;
  // 0.5 gives 95, the point midway between 60 and 130, even though plog marks slider 22 as
  // logarithmic.
  EXPECT_DOUBLE_EQ(p.paramFromNorm(22, &t), 95);
}

}  // namespace
