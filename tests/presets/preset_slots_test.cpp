// Loading a whole category in one listing: the same values as one preset_load per slot.

#include "preset_fixture.h"

namespace preset_test {
namespace {

using jsfx::preset_load;
using jsfx::PresetFolderState;

// Twelve slots, each given its own run of kStride gmem values starting at slot times kStride.
constexpr int kSlots = 12;
constexpr uint32_t kStride = 8;

// The files cover these cases. Slot 0 holds 3 values. "02 short" claims 10 values but holds 2.
// Slot 2's valueless "03 a" is passed over for "03 b". "05 long" holds 12 values and is cut to 8.
// "011" belongs to no slot. Slot 3 has no file. "12 last" is slot 11. "13 beyond" is slot 12, past
// the last slot asked for.
TEST_F(PresetStoreTest, LoadingEverySlotAtOnceGivesWhatEachLoadGives) {
  fs::create_directories(folder());
  writeBytes(folder() / "01 one.hkpreset", presetBytes(3, {1, 2, 3}));
  writeBytes(folder() / "02 short.hkpreset", presetBytes(10, {4, 5}));
  writeBytes(folder() / "03 a no values.hkpreset", presetBytes(0, {}));  // passed over
  writeBytes(folder() / "03 b good.hkpreset", presetBytes(1, {6}));
  writeBytes(folder() / "05 long.hkpreset",
             presetBytes(12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  writeBytes(folder() / "011 not slot 0.hkpreset", presetBytes(1, {9}));
  writeBytes(folder() / "12 last.hkpreset", presetBytes(1, {12}));
  writeBytes(folder() / "13 beyond.hkpreset", presetBytes(1, {13}));

  // One load per slot, the way a caller without the batch reads the category.
  std::fill(g, g + 2 * kSlots * kStride, -1.0);
  // Each single load's return value is kept so the batch counts can be compared with it.
  std::vector<double> single(kSlots);
  for (int s = 0; s < kSlots; ++s)
    single[size_t(s)] = call(preset_load, program.get(), {double(s), double(s * kStride), kStride});
  const std::vector<double> expected(g, g + kSlots * kStride);

  // Twice the range is filled with -1, so any write past slot 11 shows up.
  std::fill(g, g + 2 * kSlots * kStride, -1.0);
  // Counts start at 77, so an entry the batch never writes is detected.
  std::vector<uint32_t> counts(kSlots, 77);
  ASSERT_EQ(
      jsfx::loadPresetSlots(program.get(), nullptr, kSlots, 0, kStride, kStride, counts.data()),
      PresetFolderState::kListed);
  EXPECT_EQ(std::vector<double>(g, g + kSlots * kStride), expected);
  for (int s = 0; s < kSlots; ++s) EXPECT_EQ(counts[size_t(s)], single[size_t(s)]) << s;
  EXPECT_EQ(counts[0], 3u);
  EXPECT_EQ(counts[3], 0u);
  EXPECT_EQ(counts[11], 1u);
  EXPECT_EQ(g[kSlots * kStride], -1.0);  // nothing past the last slot
}

// With the category folder missing, or with no presets directory at all, the batch reports kAbsent
// and leaves both counts and gmem untouched.
TEST_F(PresetStoreTest, LoadingEverySlotOfAMissingFolderReadsNothing) {
  std::vector<uint32_t> counts(4, 77);
  g[0] = -1.0;
  EXPECT_EQ(jsfx::loadPresetSlots(program.get(), nullptr, 4, 0, kStride, kStride, counts.data()),
            PresetFolderState::kAbsent);
  jsfx::setPresetsDirectory("");
  EXPECT_EQ(jsfx::loadPresetSlots(program.get(), nullptr, 4, 0, kStride, kStride, counts.data()),
            PresetFolderState::kAbsent);
  EXPECT_EQ(counts, std::vector<uint32_t>(4, 77));
  EXPECT_EQ(g[0], -1.0);
}

}  // namespace
}  // namespace preset_test
