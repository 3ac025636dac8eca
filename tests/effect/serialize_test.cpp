// The saved state: its current form, the older forms it still reads, damaged input, and the
// quick form the shell's undo snapshots use.

#include <cmath>
#include <limits>
#include <tuple>

#include "preset_fixture.h"

namespace effect_test {
namespace {

using SavedState = PresetsTest;

std::string save(EffectRunner& r) { return r.instance.saveSerializedState(); }

std::vector<double> loudnessOf(const LinearVXR_Program& p) {
  return {p.ag_ready, p.ag_hash, p.ag_n, p.ag_pin, p.ag_pout, p.ag_t, p.ag_c};
}

// An older form: the tag, A/B side and current preset, ten records of recordSize values,
// the help settings and the seven loudness values.
Blob olderForm(double tag, int recordSize, const std::vector<std::vector<double>>& records) {
  Blob b;
  b.add({tag, 1, 104});
  for (int s = 0; s < 10; ++s)
    for (int v = 0; v < recordSize; ++v) {
      const std::vector<double>* r = size_t(s) < records.size() ? &records[size_t(s)] : nullptr;
      b.add(r && size_t(v) < r->size() ? (*r)[size_t(v)] : 0.0);
    }
  b.add({0, 1});                             // help off, Russian
  b.add({1, 123.25, 7, 0.5, 0.25, 1.5, 2});  // the loudness estimate
  return b;
}

std::vector<double> withRelease(double release) {
  std::vector<double> r = {1};
  std::vector<double> s = defaultSliders();
  r.insert(r.end(), s.begin(), s.end());
  r[2] = release;
  r[30] = 0;
  return r;
}

TEST_F(SavedState, AFreshInstanceWritesFifteenValues) {
  auto r = makeInstance();
  const std::string bytes = save(*r);
  ASSERT_EQ(bytes.size(), 60u);
  std::vector<float> expected = {-7342, 0, 100, 1, 0};
  for (double v : loudnessOf(r->program)) expected.push_back(float(v));
  expected.insert(expected.end(), {0, -7343, 0});
  EXPECT_EQ(floatsOf(bytes), expected);
}

TEST_F(SavedState, ABAndANamedUserPresetComeBackAndEverythingElseIsCleared) {
  auto source = makeInstance();
  LinearVXR_Program& p = source->program;
  p.slider22 = 88.3;
  p.slider1 = 12.5;
  p.selectAB(1);
  p.slider1 = 70;
  saveUserPreset(p, 3, "Bass");
  p.help_lang = 1;
  const std::string bytes = save(*source);
  ASSERT_EQ(bytes.size(), size_t(4 * (15 + 33 * 3 + 65)));
  const std::vector<float> v = floatsOf(bytes);
  EXPECT_EQ(v[12], 3);
  EXPECT_EQ(v[13], 0);
  EXPECT_EQ(v[13 + 33], 1);
  EXPECT_EQ(v[13 + 66], 5);
  EXPECT_EQ(v[13 + 99], -7343);
  EXPECT_EQ(v[14 + 99], 1);
  EXPECT_EQ(v[15 + 99], 3);

  auto target = makeInstance();
  LinearVXR_Program& q = target->program;
  q.storeSnap(40);
  target->loadState(bytes);
  // A and B come back at float precision; the user preset matched its bank item and shows
  // the bank's values.
  for (double slot : {0, 1}) {
    const std::vector<double> a = record(p, slot), b = record(q, slot);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(b[size_t(i)], double(float(a[size_t(i)]))) << slot;
  }
  EXPECT_EQ(record(q, 5), record(p, 5));
  EXPECT_EQ(q.cell(q.snapAddress(0) + 22), double(88.3f));  // 88.30000305..., not 88.3
  EXPECT_NE(q.cell(q.snapAddress(0) + 22), 88.3);
  EXPECT_EQ(q.snapUsed(40), 0);
  EXPECT_EQ(label(q, 3), "Bass");
  EXPECT_EQ(q.ab_active, 1);
  EXPECT_EQ(q.preset_current, 5);
  EXPECT_EQ(q.help_lang, 1);
  EXPECT_EQ(save(*target), bytes);  // and it writes the same bytes again
}

TEST_F(SavedState, OlderFormsAreConvertedOnReading) {
  const double timeAt50 = 28.23;  // the Time that gives a release of 0.5 - 0.444 s
  const struct {
    const char* what;
    Blob blob;
    double slider2;
    std::initializer_list<std::tuple<int, int, double>> expected;  // slot, value, result
    double sliderTime;
  } cases[] = {
      {"7306 reads its records as they are",
       olderForm(7306, 32, {withRelease(50)}),
       50,
       {{0, 2, 50}, {0, 30, 0}},
       50},
      {"7305 converts the release of every used record and of slider 2",
       olderForm(7305, 32, {withRelease(100), {0, 0, 50}, withRelease(50)}),
       46.67,
       {{0, 2, 100}, {1, 2, 50}, {2, 2, timeAt50}, {2, 30, 0}},
       0},
      {"7304 sets Mix to 100 in every record",
       olderForm(7304, 32, {withRelease(50), {0}, withRelease(50)}),
       100,
       {{0, 30, 100}, {1, 30, 100}, {2, 30, 100}, {0, 2, timeAt50}},
       100},
      {"7303 fills the splits and Mix and leaves solo, mute and On at 0",
       olderForm(7303, 24, {{1, 30, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}}),
       50,
       {{0, 1, 30},
        {0, 2, timeAt50},
        {0, 21, 2},
        {0, 22, 88.3},
        {0, 23, 2500},
        {0, 30, 100},
        {1, 22, 88.3},
        {1, 30, 100},
        {0, 24, 0},
        {0, 31, 0}},
       timeAt50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    jsfx::setPresetsDirectory(temporary.file(std::to_string(c.blob.values[0])));
    auto r = makeInstance();
    LinearVXR_Program& p = r->program;
    p.slider2 = c.slider2;
    r->loadState(c.blob.bytes());
    for (const auto& e : c.expected)
      EXPECT_NEAR(p.cell(p.snapAddress(std::get<0>(e)) + std::get<1>(e)), std::get<2>(e), 0.005)
          << std::get<0>(e) << "/" << std::get<1>(e);
    EXPECT_NEAR(p.slider2, c.sliderTime, 0.005);
    EXPECT_EQ(p.ab_active, 1);
    EXPECT_EQ(p.preset_current, 104);
    EXPECT_EQ(p.help_on, 0);
    EXPECT_EQ(p.help_lang, 1);
    EXPECT_EQ(p.ag_n, 7);
    EXPECT_EQ(p.ag_c, 2);
  }
}

TEST_F(SavedState, BareAndUnknownFormsLoadDefaultsForTheSideAndThePreset) {
  const struct {
    const char* what;
    Blob blob;
    double agN;  // the loudness count read, or the live one kept
  } cases[] = {
      {"tag 1 and the loudness values", Blob().add({1, 1, 0, 9, 0, 0, 1, 1}), 9},
      {"tag 0", Blob().add({0, 1, 0, 4, 0, 0, 1, 1}), 4},
      {"an unknown first value", Blob().add({42, 1, 0, 9}), -1},
      {"an empty blob", Blob(), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = makeInstance();
    LinearVXR_Program& p = r->program;
    p.storeSnap(0);
    p.storeSnap(2);
    p.ab_active = 1;
    p.preset_current = 3;
    p.ag_n = -1;
    r->loadState(c.blob.bytes());
    EXPECT_EQ(p.ab_active, 0);
    EXPECT_EQ(p.preset_current, 100);
    EXPECT_EQ(p.snapUsed(0), 0);
    EXPECT_EQ(p.snapUsed(2), 0);
    EXPECT_EQ(p.ag_n, c.agN);
  }
}

TEST_F(SavedState, ALoudnessValueOutOfItsRangeStartsTheEstimateAnewInEveryForm) {
  const auto withGain = [](Blob b, double gain) {
    b.values.back() = float(gain);  // the applied gain ends the loudness values
    return b;
  };
  const struct {
    const char* what;
    Blob blob;
  } cases[] = {
      {"current form", Blob().add({-7342, 0, 100, 1, 0, 1, 123.25, 7, 0.5, 0.25, 1.5, 4e9})},
      {"7306", withGain(olderForm(7306, 32, {}), 4e9)},
      {"7303", withGain(olderForm(7303, 24, {}), 4e9)},
      {"tag 1", Blob().add({1, 1, 123.25, 7, 0.5, 0.25, 1.5, 4e9})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = makeInstance();
    LinearVXR_Program& p = r->program;
    r->loadState(c.blob.bytes());
    EXPECT_EQ(loudnessOf(p), (std::vector<double>{1, p.settingsFingerprint(), 0, 0, 0, 1, 1}));
    EXPECT_EQ(p.oldc_ok, 0);
  }
}

TEST_F(SavedState, DamagedEntriesAndCountsAreReadAsTheLayoutSays) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  // Slot 150 reads nothing more, so the 32 values meant as its record are the next entries:
  // here an entry for slot 7 (marker 1 and 30 values) and one for slot 3 with no record left.
  Blob b;
  b.add({-7342, 0.7, 100, 1, 0.6, 0, 0, 0, 0, 0, 1, 1});
  b.add(2).add(150).add(7).record({}, 1);
  b.add({-7343, 99});  // more names than presets: the names part is skipped
  b.add(0).name("Lost");
  r->loadState(b.bytes());
  EXPECT_EQ(p.snapUsed(7), 1);
  EXPECT_EQ(p.snapUsed(150), 0);
  EXPECT_EQ(p.ab_active, 0);  // 0.7 is not B
  EXPECT_EQ(p.help_lang, 1);  // 0.6 rounds to Russian
  EXPECT_EQ(label(p, 0), "User 1");
}

TEST_F(SavedState, EveryPrefixOfAValidStateLoads) {
  auto source = makeInstance();
  LinearVXR_Program& p = source->program;
  p.selectAB(1);
  saveUserPreset(p, 0, "Kick");
  saveUserPreset(p, 1, "Snare");
  const std::string bytes = save(*source);
  jsfx::setPresetsDirectory("");  // the cut states' merges need no files
  auto r = makeInstance();
  LinearVXR_Program& q = r->program;
  for (size_t n = 0; n <= bytes.size(); ++n) {
    r->loadState(bytes.substr(0, n));
    ASSERT_TRUE(q.ab_active == 0 || q.ab_active == 1) << n;
    ASSERT_TRUE(q.help_lang == 0 || q.help_lang == 1) << n;
  }
  EXPECT_EQ(label(q, 1), "Snare");
}

TEST_F(SavedState, TheQuickFormLeavesTheLoudnessEstimateOut) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  p.ag_n = 250;
  p.ag_pin = 0.125;
  p.oldc_ok = 1;
  const std::vector<double> live = loudnessOf(p);
  p.ser_quick = 1;
  const std::string quick = save(*r);
  const std::vector<float> v = floatsOf(quick);
  for (int i = 5; i < 12; ++i) EXPECT_EQ(v[size_t(i)], 0) << i;

  // A snapshot made while the estimate moves reads back without touching it.
  p.ag_n = 300;
  r->loadState(quick);
  EXPECT_EQ(p.ag_n, 300);
  EXPECT_EQ(p.ag_pin, 0.125);
  EXPECT_EQ(p.oldc_ok, 1);

  // A project state carries it, and loading one replaces the estimate.
  p.ser_quick = 0;
  p.ag_n = 250;
  const std::string project = save(*r);
  const std::vector<float> values = floatsOf(project);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(values[size_t(5 + i)], float(live[size_t(i)])) << i;
  p.ag_n = 1;
  r->loadState(project);
  EXPECT_EQ(p.ag_n, 250);
  EXPECT_EQ(p.oldc_ok, 0);
}

}  // namespace
}  // namespace effect_test
