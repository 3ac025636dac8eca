// Saving, replacing, removing and loading presets in a temporary presets folder.

#include <sys/stat.h>

#include "preset_fixture.h"

namespace preset_test {
namespace {

using jsfx::preset_load;
using jsfx::preset_save;

// Save arguments are slot, gmem index, value count, name index and name length. Slot 3 becomes the
// "04 " prefix. A load returns how many values it copied.
TEST_F(PresetStoreTest, SaveThenLoadCopiesTheValuesBack) {
  for (int i = 0; i < 5; ++i) g[500 + i] = 10.0 + i;
  putName(600, "Warm");
  ASSERT_EQ(call(preset_save, program.get(), {3, 500, 5, 600, 64}), 1.0);
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"04 Warm.hkpreset"});

  EXPECT_EQ(call(preset_load, program.get(), {3, 1000, 5}), 5.0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g[1000 + i], 10.0 + i);
}

// Saving slot 0 under a new name removes "01 Old" but keeps slot 1's file.
TEST_F(PresetStoreTest, SavingUnderANewNameReplacesTheSlotsOtherFiles) {
  g[0] = 1.0;
  putName(100, "Old");
  ASSERT_EQ(call(preset_save, program.get(), {0, 0, 1, 100, 8}), 1.0);
  putName(100, "Other slot");
  ASSERT_EQ(call(preset_save, program.get(), {1, 0, 1, 100, 16}), 1.0);
  // Files that only look alike are not the slot's and stay.
  for (const char* name : {"01 .hkpreset", "01 x.HKPRESET", "011 y.hkpreset"})
    writeBytes(folder() / name, presetBytes(1, {9.0}));

  g[0] = 2.0;
  putName(100, "New");
  ASSERT_EQ(call(preset_save, program.get(), {0, 0, 1, 100, 8}), 1.0);
  EXPECT_EQ(entries(folder()),
            (std::vector<std::string>{"01 .hkpreset", "01 New.hkpreset", "01 x.HKPRESET",
                                      "011 y.hkpreset", "02 Other slot.hkpreset"}));
  EXPECT_EQ(call(preset_load, program.get(), {0, 50, 1}), 1.0);
  EXPECT_EQ(g[50], 2.0);
}

// A zero count deletes every regular file of the slot. A directory with a matching name stays, and
// a later load of the slot finds nothing.
TEST_F(PresetStoreTest, SavingZeroValuesRemovesEveryFileOfTheSlotOnly) {
  g[0] = 1.0;
  putName(100, "Keep");
  ASSERT_EQ(call(preset_save, program.get(), {1, 0, 1, 100, 8}), 1.0);
  writeBytes(folder() / "01 a.hkpreset", presetBytes(1, {1.0}));
  writeBytes(folder() / "01 b.hkpreset", presetBytes(1, {1.0}));
  fs::create_directory(folder() / "01 dir.hkpreset");  // not a file: left alone

  EXPECT_EQ(call(preset_save, program.get(), {0, 0, 0, 0, 0}), 1.0);
  EXPECT_EQ(entries(folder()), (std::vector<std::string>{"01 dir.hkpreset", "02 Keep.hkpreset"}));
  EXPECT_EQ(call(preset_load, program.get(), {0, 50, 4}), 0.0);
  // Deleting in a folder that does not exist still succeeds.
  EXPECT_EQ(call(preset_save, program.get(), {0, 0, 0, 0, 0, stringHandle(1, "Nowhere")}), 1.0);
}

// The bad files are a wrong magic byte, zero values, a 9-byte header and a directory. Their names
// sort before the good file, so the load must pass over each of them.
TEST_F(PresetStoreTest, LoadPassesOverBadFilesToAGoodOne) {
  fs::create_directories(folder());
  std::vector<uint8_t> wrongMagic = presetBytes(2, {5.0, 6.0});
  wrongMagic[7] = '2';
  writeBytes(folder() / "01 a wrong magic.hkpreset", wrongMagic);
  writeBytes(folder() / "01 b no values.hkpreset", presetBytes(0, {}));
  writeBytes(folder() / "01 c short header.hkpreset", {'H', 'L', 'V', 'K', 'P', 'R', 'E', '1', 2});
  fs::create_directory(folder() / "01 d folder.hkpreset");
  for (int i = 0; i < 8; ++i) g[300 + i] = 7.0;

  EXPECT_EQ(call(preset_load, program.get(), {0, 300, 8}), 0.0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g[300 + i], 7.0) << "untouched without a good file";

  // Once a good file exists, the load returns its 2 values.
  writeBytes(folder() / "01 e good.hkpreset", presetBytes(2, {1.25, 2.5}));
  EXPECT_EQ(call(preset_load, program.get(), {0, 300, 8}), 2.0);
  EXPECT_EQ(g[300], 1.25);
  EXPECT_EQ(g[301], 2.5);
}

// The header claims 10 values but the file holds 4. The load copies those 4, zeroes indexes 4 to
// 15 up to the maximum of 16, and leaves 16 to 19 untouched.
TEST_F(PresetStoreTest, ShortFileLoadsWhatItHoldsAndZeroesTheRestOfTheMaximum) {
  fs::create_directories(folder());
  writeBytes(folder() / "01 short.hkpreset", presetBytes(10, {1, 2, 3, 4}));
  for (int i = 0; i < 20; ++i) g[300 + i] = 7.0;

  EXPECT_EQ(call(preset_load, program.get(), {0, 300, 16}), 4.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g[300 + i], i + 1.0);
  for (int i = 4; i < 16; ++i) EXPECT_EQ(g[300 + i], 0.0) << i;
  for (int i = 16; i < 20; ++i) EXPECT_EQ(g[300 + i], 7.0) << i;

  g[300] = 7.0;
  // A maximum of 0 copies nothing and returns 0.
  EXPECT_EQ(call(preset_load, program.get(), {0, 300, 0}), 0.0);
  EXPECT_EQ(g[300], 7.0);
}

// Load accepts slot 99, whose prefix is "100 ", though save refuses it. Slot 2147483647 looks for
// the prefix "2147483648 " and finds no file.
TEST_F(PresetStoreTest, LoadFindsSlotsBeyondTheSaveRange) {
  fs::create_directories(folder());
  writeBytes(folder() / "100 far.hkpreset", presetBytes(1, {3.0}));
  EXPECT_EQ(call(preset_load, program.get(), {99, 0, 1}), 1.0);
  EXPECT_EQ(g[0], 3.0);
  EXPECT_EQ(call(preset_load, program.get(), {2147483647.0, 0, 1}), 0.0);
}

// Save refuses a slot outside 0 to 98, a value or name range reaching past 1048576, even when the
// sum would wrap in 32 bits, and fewer than five arguments.
TEST_F(PresetStoreTest, BadArgumentsTouchNoFile) {
  g[0] = 1.0;
  const std::vector<std::vector<double>> saves = {
      {99, 0, 1, 0, 0},
      {-1, 0, 1, 0, 0},
      {-2147483648.0, 0, 1, 0, 0},
      {0, 1048576, 1, 0, 0},
      {0, 1, 1048576, 0, 0},
      {0, 4294967295.0, 4294967295.0, 0, 0},  // the sum must not wrap around
      {0, 0, 1, 1048570, 7},
      {0, 0, 1, 4294967295.0, 2},
      {0, 0, 1, 0},  // too few arguments
  };
  for (const auto& args : saves) {
    std::vector<double> values(args);
    std::vector<double*> pointers;
    for (double& v : values) pointers.push_back(&v);
    // Calls preset_save directly so that a short argument list reaches it unchanged.
    EXPECT_EQ(preset_save(program.get(), int(pointers.size()), pointers.data()), 0.0);
  }
  EXPECT_TRUE(entries(root).empty());

  // Load applies the same range and argument-count limits.
  EXPECT_EQ(call(preset_load, program.get(), {0, 1048575, 2}), 0.0);
  EXPECT_EQ(call(preset_load, program.get(), {0, 4294967295.0, 4294967295.0}), 0.0);
  EXPECT_EQ(call(preset_load, program.get(), {0, 0}), 0.0);
  // Slot -0.5 truncates to slot 0, which is a save, not a folder test.
  EXPECT_EQ(call(preset_save, program.get(), {-0.5, 0, 1, 0, 0}), 1.0);
  EXPECT_TRUE(fs::exists(folder() / "01 User 1.hkpreset"));
}

// A negative slot returns -1 when the category path is not a directory and 0 when it is. A symlink
// to a directory counts as a directory.
TEST_F(PresetStoreTest, NegativeSlotTestsWhetherTheCategoryFolderIsADirectory) {
  EXPECT_EQ(call(preset_load, program.get(), {-1, 0, 0}), -1.0);
  fs::create_directories(folder());
  EXPECT_EQ(call(preset_load, program.get(), {-1, 0, 0}), 0.0);
  EXPECT_EQ(call(preset_load, program.get(), {-7, 0, 0, stringHandle(1, "Missing")}), -1.0);

  writeBytes(folder("Plain file"), {1});
  EXPECT_EQ(call(preset_load, program.get(), {-1, 0, 0, stringHandle(1, "Plain file")}), -1.0);
  fs::create_directory_symlink(folder(), folder("Link"));
  EXPECT_EQ(call(preset_load, program.get(), {-1, 0, 0, stringHandle(1, "Link")}), 0.0);
}

// With no presets directory, the folder test gives -1, the load gives 0 and the save fails without
// creating anything.
TEST_F(PresetStoreTest, WithoutAPresetsFolderNothingIsFound) {
  jsfx::setPresetsDirectory("");
  g[0] = 1.0;
  EXPECT_EQ(call(preset_load, program.get(), {-1, 0, 0}), -1.0);
  EXPECT_EQ(call(preset_load, program.get(), {0, 0, 1}), 0.0);
  EXPECT_EQ(call(preset_save, program.get(), {0, 0, 1, 0, 0}), 0.0);
  EXPECT_TRUE(entries(root).empty());
}

// Save creates the presets folder and its missing parents before writing.
TEST_F(PresetStoreTest, SaveCreatesMissingPresetsFolderAndParents) {
  const std::string deep = root + "/a/b";
  jsfx::setPresetsDirectory(deep);
  g[0] = 1.0;
  ASSERT_EQ(call(preset_save, program.get(), {0, 0, 1, 0, 0}), 1.0);
  EXPECT_TRUE(fs::exists(fs::path(deep) / kGmemName / "01 User 1.hkpreset"));
}

// One program has a gmem with no block and the other has no gmem at all. Both are refused with 0,
// even by the folder test that otherwise gives -1.
TEST_F(PresetStoreTest, ProgramWithoutAGmemBlockIsRefused) {
  // A program attached to a name whose block could not be allocated.
  auto blockless = std::make_unique<demo::DemoGain_Program>();
  blockless->gmemName = "Blockless";
  blockless->gmem = std::make_shared<jsfx::GMem>();
  auto detached = std::make_unique<demo::DemoGain_Program>();
  for (jsfx::Program* p : {static_cast<jsfx::Program*>(blockless.get()),
                           static_cast<jsfx::Program*>(detached.get())}) {
    EXPECT_EQ(call(preset_save, p, {0, 0, 1, 0, 4}), 0.0);
    EXPECT_EQ(call(preset_load, p, {0, 0, 1}), 0.0);
    EXPECT_EQ(call(preset_load, p, {-1, 0, 0}), 0.0);
  }
  EXPECT_TRUE(entries(root).empty());
}

// A non-empty directory at the new file's name makes the rename fail. The save then returns 0 and
// "01 Old" is kept.
TEST_F(PresetStoreTest, FailedRenameKeepsTheSlotsOlderFile) {
  g[0] = 1.0;
  putName(100, "Old");
  ASSERT_EQ(call(preset_save, program.get(), {0, 0, 1, 100, 8}), 1.0);
  // A directory in the new file's place makes the rename fail.
  fs::create_directory(folder() / "01 New.hkpreset");
  fs::create_directory(folder() / "01 New.hkpreset" / "inside");

  g[0] = 2.0;
  putName(100, "New");
  EXPECT_EQ(call(preset_save, program.get(), {0, 0, 1, 100, 8}), 0.0);
  EXPECT_EQ(entries(folder()), (std::vector<std::string>{"01 New.hkpreset", "01 Old.hkpreset"}));
  g[0] = 0.0;
  // With the directory removed, the load finds the old file's value 1 again.
  fs::remove_all(folder() / "01 New.hkpreset");
  EXPECT_EQ(call(preset_load, program.get(), {0, 0, 1}), 1.0);
  EXPECT_EQ(g[0], 1.0);
}

}  // namespace
}  // namespace preset_test
