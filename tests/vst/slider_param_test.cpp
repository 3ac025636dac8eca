// Slider parameters: step counts, list names, plain <-> normalized conversions, texts.

#include "vst/slider_param.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace jsfx::vst3 {
namespace {

// Fed to both conversions to show that a NaN never reaches the host; it becomes the minimum or 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// number, variable, default, min, max, step, shape, names, label, flag
const SliderInfo kOnOff{1, "", 0, 0, 1, 1, "", "Off\tOn", "Mode", 0};
// Three names over the range 0 to 2 with step 1, giving two steps; normalized 0.74 is 1.48 on that
// range and rounds to 1, "Console".
const SliderInfo kThemes{2, "", 0, 0, 2, 1, "", "Graphite\tConsole\tInstrument", "Theme", 0};
// (4000 - 1600) / 10 gives 240 steps; normalized 0.5 is 1600 + 0.5 * 2400 = 2800, already on the
// 10 Hz grid.
const SliderInfo kSplit{3, "", 2000, 1600, 4000, 10, "", nullptr, "High Split (Hz)", 0};
const SliderInfo kDepth{4, "", 50, 0, 100, 0.1, "", nullptr, "Depth (%)", 0};
const SliderInfo kGain{5, "", 0, -48, 0, 0.1, "", nullptr, "Gain (dB)", 0};
const SliderInfo kFree{6, "", 0, 0, 1, 0, "", nullptr, "Free", 0};
// Minimum equals maximum, so there are no steps and every normalized value maps to 3, while 3 maps
// back to 0.
const SliderInfo kFlat{7, "", 3, 3, 3, 1, "", nullptr, "Flat", 0};
const SliderInfo kLogFree{8, "", 1000, 20, 20000, 0, "log", nullptr, "Freq (Hz)", 0};
// Stepped and logarithmic: (20000 - 20) / 10 gives the 1998 steps the step table expects, yet
// results still snap to the 10 Hz grid counted from 20.
const SliderInfo kLogStepped{9, "", 100, 20, 20000, 10, "log", nullptr, "Freq (Hz)", 0};
const SliderInfo kQuarter{10, "", 0, 0, 1, 0.25, "", nullptr, "Q", 0};
const SliderInfo kHundredth{11, "", 0, 0, 1, 0.01, "", nullptr, "H", 0};
const SliderInfo kTiny{12, "", 0, 0, 1, 0.00001, "", nullptr, "T", 0};
// A step of 3 does not divide the range of 10 evenly, and the table expects no step count for it.
const SliderInfo kOddSteps{13, "", 0, 0, 10, 3, "", nullptr, "Odd", 0};
// A range of 200001 whole steps gets a step count of 0 in the table.
const SliderInfo kTooMany{14, "", 0, 0, 200001, 1, "", nullptr, "Many", 0};
// A "log" shape with a minimum of 0 is not treated as logarithmic: isLog stays false and there are
// no steps.
const SliderInfo kLogBadRange{15, "", 0, 0, 10, 0, "log", nullptr, "L", 0};

struct StepCase {
  const SliderInfo* slider;
  int32_t steps;
  bool isLog;
};

// Expected counts are the ones the table lists: a step count only for whole, bounded step grids,
// and none for the 0.1 steps of kDepth and kGain.
TEST(SliderParam, StepCountAndShape) {
  const StepCase cases[] = {
      {&kOnOff, 1, false},    {&kThemes, 2, false},    {&kSplit, 240, false},
      {&kDepth, 0, false},    {&kGain, 0, false},      {&kFree, 0, false},
      {&kFlat, 0, false},     {&kLogFree, 0, true},    {&kLogStepped, 1998, true},
      {&kOddSteps, 0, false}, {&kTooMany, 0, false},   {&kLogBadRange, 0, false},
  };
  for (const StepCase& c : cases) {
    const SliderParam p(*c.slider);
    EXPECT_EQ(p.stepCount, c.steps) << c.slider->number;
    EXPECT_EQ(p.isLog, c.isLog) << c.slider->number;
  }
}

struct ConversionCase {
  const SliderInfo* slider;
  double normalized;
  double plain;
};

TEST(SliderParam, NormalizedToPlain) {
  // The out-of-range cases clamp: -0.5 and NaN give the minimum -48, and 1.5 gives the maximum 0;
  // kDepth's 12.3456 snaps to the 0.1 grid as 12.3.
  const ConversionCase cases[] = {
      {&kOnOff, 1.0, 1.0},          {&kThemes, 0.5, 1.0},       {&kThemes, 0.74, 1.0},
      {&kSplit, 0.5, 2800.0},       {&kDepth, 0.123456, 12.3},  {&kGain, 0.0, -48.0},
      {&kGain, 1.0, 0.0},           {&kGain, -0.5, -48.0},      {&kGain, 1.5, 0.0},
      {&kGain, kNaN, -48.0},        {&kFlat, 0.7, 3.0},         {&kFree, 0.123456, 0.123456},
      {&kLogFree, 0.5, std::sqrt(20.0 * 20000.0)},
  };
  for (const ConversionCase& c : cases) {
    const double plain = SliderParam(*c.slider).normalizedToPlain(c.normalized);
    EXPECT_NEAR(plain, c.plain, 1e-9) << c.slider->number << " at " << c.normalized;
    // A plain zero must come back as +0.0, since -48 + 48 or a clamp could otherwise yield -0.0
    // and the host would show a minus sign.
    EXPECT_FALSE(std::signbit(plain) && plain == 0.0) << "negative zero from " << c.slider->number;
  }
}

TEST(SliderParam, PlainToNormalized) {
  // (-12.5 + 48) / 48 = 0.7395833...; 12 lies above kGain's maximum and -100 below its minimum, so
  // they clamp to 1 and 0, and a plain 1 below kLogFree's minimum of 20 gives 0.
  const ConversionCase cases[] = {
      {&kGain, 0.7395833333333334, -12.5}, {&kFlat, 0.0, 3.0},     {&kGain, 0.0, kNaN},
      {&kGain, 1.0, 12.0},                 {&kGain, 0.0, -100.0},  {&kSplit, 0.5, 2800.0},
      {&kLogFree, 0.5, std::sqrt(20.0 * 20000.0)},                 {&kLogFree, 0.0, 1.0},
  };
  for (const ConversionCase& c : cases)
    EXPECT_NEAR(SliderParam(*c.slider).plainToNormalized(c.plain), c.normalized, 1e-12)
        << c.slider->number << " at " << c.plain;
}

TEST(SliderParam, SteppedLogarithmicSliderRoundTrips) {
  const SliderParam p(kLogStepped);
  for (double plain : {20.0, 30.0, 100.0, 1000.0, 5010.0, 19990.0, 20000.0}) {
    // The round trip passes through the normalized value, so it must land back on the same grid
    // point, for example 5010 = 20 + 499 * 10.
    const double back = p.normalizedToPlain(p.plainToNormalized(plain));
    EXPECT_NEAR(back, plain, 1e-6) << plain;
  }
  // Every result lies on the step grid from the minimum.
  for (double v = 0.0; v <= 1.0; v += 0.0137) {
    const double plain = p.normalizedToPlain(v);
    // std::remainder is near zero only when plain - 20 is a whole multiple of 10.
    EXPECT_NEAR(std::remainder(plain - 20.0, 10.0), 0.0, 1e-6) << v;
  }
}

struct FormatCase {
  const SliderInfo* slider;
  double plain;
  const char* text;
};

TEST(SliderParam, FormatValue) {
  // The decimals follow the step: none for step 10, one for 0.1 and for 0.25, two for 0.01 and for
  // no step, and four for 0.00001; a value with no list name, like 5 on the on/off list, prints as
  // a number, and 1e300 switches to exponent form.
  const FormatCase cases[] = {
      {&kOnOff, 1.0, "On"},        {&kOnOff, 0.0, "Off"},     {&kOnOff, 5.0, "5"},
      {&kThemes, 1.0, "Console"},  {&kSplit, 2800.0, "2800"}, {&kDepth, 30.0, "30.0"},
      {&kGain, -12.55, "-12.6"},   {&kFree, 0.5, "0.50"},     {&kQuarter, 0.25, "0.2"},
      {&kHundredth, 0.5, "0.50"},  {&kTiny, 0.5, "0.5000"},   {&kFree, 1e300, "1e+300"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(SliderParam(*c.slider).formatValue(c.plain), c.text) << c.slider->number;
}

struct ParseCase {
  const SliderInfo* slider;
  const char* text;
  bool ok;
  double plain;
};

TEST(SliderParam, ParseValue) {
  // Names match without regard to case; numbers clamp to the range ("2" gives 1, "150" gives 100,
  // "1e999" gives 100); leading spaces, a plus sign and trailing units are accepted; "nan" gives
  // the minimum; a name with a trailing space is refused.
  const ParseCase cases[] = {
      {&kOnOff, "on", true, 1.0},      {&kOnOff, "OFF", true, 0.0},
      {&kOnOff, "2", true, 1.0},       {&kThemes, "instrument", true, 2.0},
      {&kDepth, "150", true, 100.0},   {&kGain, "-3 dB", true, -3.0},
      {&kGain, "  +5", true, 0.0},     {&kGain, "-12.5", true, -12.5},
      {&kDepth, "nan", true, 0.0},     {&kDepth, "1e999", true, 100.0},
      {&kDepth, "abc", false, 0.0},    {&kDepth, "", false, 0.0},
      {&kDepth, "+-3", false, 0.0},    {&kOnOff, "On ", false, 0.0},
  };
  for (const ParseCase& c : cases) {
    // -999 shows whether a call wrote the output; the value is checked only when the parse is
    // expected to succeed.
    double plain = -999.0;
    const bool ok = SliderParam(*c.slider).parseValue(c.text, plain);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(plain, c.plain) << c.text;
    }
  }
}

TEST(SliderParam, ListNamesSplitAtEveryTab) {
  const auto names = [](const char* text) {
    const SliderInfo s{1, "", 0, 0, 9, 1, "", text, "", 0};
    return SliderParam(s).enumNames;
  };
  using V = std::vector<std::string>;
  // Splitting keeps empty fields between and after tabs, an empty text gives one empty name, and
  // only a null pointer gives no names.
  EXPECT_EQ(names("a\t\tb"), (V{"a", "", "b"}));
  EXPECT_EQ(names("a\t"), (V{"a", ""}));
  EXPECT_EQ(names(""), (V{""}));
  EXPECT_EQ(names(nullptr), V{});
}

TEST(ParseSliderDescription, SplitsAtTheLastParenthesisGroup) {
  const struct {
    const char* label;
    const char* title;
    const char* units;
  } cases[] = {
      {"Depth (%)", "Depth", "%"},        {"Low Split (Hz)", "Low Split", "Hz"},
      {"Clean XOV", "Clean XOV", ""},     {"(dB)", "", "dB"},
      {"A (x) B (y)", "A (x) B", "y"},    {"Title ()", "Title", ""},
      {"Ends)", "Ends)", ""},             {"Gain   (dB)", "Gain", "dB"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string title, units;
    parseSliderDescription(c.label, title, units);
    EXPECT_EQ(title, c.title) << c.label;
    EXPECT_EQ(units, c.units) << c.label;
  }
  const SliderInfo unitsOnly{7, "", 0, 0, 1, 0, "", nullptr, "(dB)", 0};
  std::string units;
  // The label gives an empty title, so sliderTitle falls back to "Slider" and the slider number,
  // and it still passes back the units.
  EXPECT_EQ(sliderTitle(SliderParam(unitsOnly), &units), "Slider 7");
  EXPECT_EQ(units, "dB");
}

}  // namespace
}  // namespace jsfx::vst3
