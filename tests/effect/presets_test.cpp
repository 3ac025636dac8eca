// Factory presets, the A/B slots and the records they recall.

#include <cmath>
#include <cstring>
#include <limits>

#include "preset_fixture.h"

namespace effect_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The sliders that presets and A/B never write.
constexpr int kUntouched[] = {21, 24, 25, 26, 27, 28, 29, 31};

// Writes each slider by number through sliderVariable, in list order.
void setSliders(LinearVXR_Program& p, std::initializer_list<std::pair<int, double>> values) {
  for (const auto& v : values) p.sliderVariable(v.first) = v.second;
}

// Compares bit patterns rather than values, so -0.0 differs from +0.0 and a result must match
// exactly, not just compare equal.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using PresetRecords = PresetsTest;

TEST_F(PresetRecords, TheSevenFactoryRecordsHoldTheirValues) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  const struct {
    const char* name;
    std::initializer_list<std::pair<int, double>> changes;
  } expected[] = {
      {"Default", {}},
      {"Gentle", {{1, 15}}},
      {"Strong", {{1, 45}}},
      {"VXR 40", {{1, 40}, {18, 100}, {19, 100}}},
      {"Lift only", {{1, 30}, {19, 0}}},
      {"Press only", {{1, 40}, {18, 0}}},
      {"Drum detail", {{1, 30}, {2, 0}, {11, 2}}},
  };
  for (int k = 0; k < 7; ++k) {
    std::vector<double> values = defaultSliders();
    for (const auto& c : expected[k].changes) values[size_t(c.first - 1)] = c.second;
    // Factory record k starts 32 cells after record k - 1: cell 0 holds the marker 1 and cells
    // 1..31 the slider values. For example, k = 3, "VXR 40", starts at 1102096 and holds 40 in its
    // slider-1 cell.
    const double base = 1102000 + 32 * k;
    EXPECT_EQ(p.cell(base), 1) << k;
    for (int n = 1; n <= 31; ++n)
      EXPECT_EQ(p.cell(base + n), values[size_t(n - 1)]) << k << "/" << n;
    // The name handle for record k sits at 1102500 + k and equals literal handle 10000 + k.
    const double handle = p.cell(1102500 + k);
    EXPECT_EQ(handle, 10000 + k);
    jsfx::StringAccess access(&p);
    EXPECT_EQ(*p.readString(handle), expected[k].name);
  }
}

TEST_F(PresetRecords, StepFactoryPresetWrapsAndStartsFromEitherEnd) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  const struct {
    double current, step, result;
  } cases[] = {
      {100, 1, 101},  {105, 1, 106},  {106, 1, 100},  // forward, wrapping after Drum detail
      {100, -1, 106}, {103, -1, 102},                 // backward, wrapping before Default
      {-1, 1, 100},   {-1, -1, 106},                  // no preset: first or last
      {5, 1, 100},    {5, -1, 106},                   // a user preset current
      {kNaN, 1, 101},                                 // made finite: counts as Default
  };
  for (const auto& c : cases) {
    p.preset_current = c.current;
    EXPECT_EQ(p.stepFactoryPreset(c.step), c.result) << c.current << " " << c.step;
    EXPECT_EQ(p.preset_current, c.result);
  }
}

TEST_F(PresetRecords, AFactoryPresetSetsItsPresetSlidersOnly) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  // Slider 3 set to 7 must return to its default 0, since the record holds every preset slider;
  // sliders 21, 24, 27 and 31 must keep these values.
  setSliders(p, {{21, 0}, {24, 1}, {27, 1}, {31, 0}, {3, 7}});
  p.applyFactoryPreset(3);  // VXR 40
  // Clearing both marks first means any mark seen afterwards comes from the second apply alone.
  p.stateDirty = 0;
  p.automateMask[0] = 0;
  EXPECT_EQ(p.applyFactoryPreset(4), 104);  // Lift only
  EXPECT_EQ(p.slider18, 50);
  EXPECT_EQ(p.slider19, 0);
  EXPECT_EQ(p.slider3, 0);  // back to its default
  EXPECT_EQ(p.slider21, 0);
  EXPECT_EQ(p.slider24, 1);
  EXPECT_EQ(p.slider27, 1);
  EXPECT_EQ(p.slider31, 0);
  // The host hears of it through the state-changed mark, not as automation.
  EXPECT_EQ(p.stateDirty.load(), 1);
  EXPECT_EQ(p.automateMask[0].load(), 0u);
}

TEST_F(PresetRecords, SwitchingAToBAndBackRestoresAExactly) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  // The first selectAB(1) copies the current sliders into both record 0 and record 1, so slots 0
  // and 1 hold the two sides. Slider 2, never set before that press, stays at 30 on that side.
  setSliders(p, {{1, 12.3}, {22, 97.7}, {30, 64.1}, {21, 1}});
  // The first press on B copies the current settings into both sides.
  EXPECT_EQ(p.selectAB(1), 1);
  EXPECT_EQ(p.ab_active, 1);
  EXPECT_EQ(record(p, 0), record(p, 1));
  EXPECT_EQ(p.slider1, 12.3);

  setSliders(p, {{1, 80}, {2, 5}, {22, 61.2}, {21, 0}, {24, 1}, {28, 1}, {31, 0}});
  const std::vector<double> bSide = {p.slider1, p.slider2, p.slider22};
  std::vector<double> untouched;
  for (int n : kUntouched) untouched.push_back(p.sliderVariable(n));
  EXPECT_EQ(p.selectAB(0), 0);
  EXPECT_EQ(p.ab_active, 0);
  EXPECT_EQ(p.slider1, 12.3);
  EXPECT_EQ(p.slider2, 30);
  EXPECT_EQ(p.slider22, 97.7);
  EXPECT_EQ(p.slider30, 64.1);
  // Theme, solo, mute and On stay as the user left them.
  for (size_t i = 0; i < untouched.size(); ++i)
    EXPECT_EQ(p.sliderVariable(kUntouched[i]), untouched[i]) << kUntouched[i];

  p.selectAB(1);
  EXPECT_EQ((std::vector<double>{p.slider1, p.slider2, p.slider22}), bSide);
  // selectAB returns 1 when it switches and 0 when the side is already active.
  EXPECT_EQ(p.selectAB(1), 0);  // already active: nothing
}

TEST_F(PresetRecords, CopyToTheOtherSideOverwritesItWithoutSwitching) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  p.selectAB(1);
  p.selectAB(0);
  setSliders(p, {{1, 66}});
  p.copyToOtherAB();
  EXPECT_EQ(p.ab_active, 0);
  // snapAddress(1) + 1 is slider 1's cell in the other side's record.
  EXPECT_EQ(p.cell(p.snapAddress(1) + 1), 66);
  setSliders(p, {{1, 66}});
  p.selectAB(1);
  EXPECT_EQ(p.slider1, 66);
}

TEST_F(PresetRecords, AnUnusedRecordIsNeverRecalled) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  // The slider cells are filled but the marker cell is not, so snapUsed still reports 0 and the
  // recall must change neither slider 1 (default 30) nor stateDirty.
  const double base = p.snapAddress(7);
  for (int n = 1; n <= 31; ++n) p.cell(base + n) = 1;
  p.stateDirty = 0;
  EXPECT_EQ(p.snapUsed(7), 0);
  p.recallSnap(7);
  EXPECT_EQ(p.slider1, 30);
  EXPECT_EQ(p.stateDirty.load(), 0);
}

TEST_F(PresetRecords, RecalledValuesAreBroughtIntoRangeAndValidOnesComeBackBitForBit) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  const double base = p.snapAddress(4);
  p.cell(base) = 1;
  const struct {
    int n;
    double stored, recalled;
  } cases[] = {
      {1, 1e9, 100},
      {2, -5, 0},
      {3, kNaN, 0},
      {4, kInf, 0},
      {22, -kInf, 88.3},
      {23, 1e-300, 1600},
      {6, -47.9999999999, -47.9999999999},
      {30, 0.1 + 0.2, 0.1 + 0.2},
      {18, 99.95, 99.95},
  };
  for (const auto& c : cases) p.cell(base + c.n) = c.stored;
  p.recallSnap(4);
  for (const auto& c : cases)
    EXPECT_TRUE(sameBits(p.sliderVariable(c.n), c.recalled))
        << c.n << ": " << p.sliderVariable(c.n) << " for " << c.stored;
}

TEST_F(PresetRecords, StoringARecordMakesItsValuesFinite) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  // Storing writes the marker 1, turns NaN, infinity and the denormal into 0, and keeps -3.
  setSliders(p, {{1, kNaN}, {2, kInf}, {3, 1e-310}, {4, -3}});
  p.storeSnap(9);
  const std::vector<double> rec = record(p, 9);
  EXPECT_EQ(rec[0], 1);
  EXPECT_EQ(rec[1], 0);
  EXPECT_EQ(rec[2], 0);
  EXPECT_EQ(rec[3], 0);
  EXPECT_EQ(rec[4], -3);
}

TEST_F(PresetRecords, LaterInitsKeepTheRecordsAndTheCurrentPreset) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  EXPECT_EQ(p.preset_current, 100);
  EXPECT_EQ(p.ab_active, 0);
  p.storeSnap(0);
  p.storeSnap(5);
  p.preset_current = 5;
  p.ab_active = 1;
  // The first init sets preset_current to 100 and ab_active to 0. A later init, even after a rate
  // change, must leave the stored records, the current preset and the active side as they were.
  r->instance.setRate(96000, 256);
  r->instance.init(false);
  EXPECT_EQ(p.snapUsed(0), 1);
  EXPECT_EQ(p.snapUsed(5), 1);
  EXPECT_EQ(p.preset_current, 5);
  EXPECT_EQ(p.ab_active, 1);
}

}  // namespace
}  // namespace effect_test
