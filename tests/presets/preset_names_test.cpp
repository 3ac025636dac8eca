// How slots, names and categories become file and folder names.

#include <cmath>
#include <limits>

#include "jsfx/builtins/preset_names.h"
#include "preset_fixture.h"

namespace preset_test {
namespace {

// Quiet NaN used as a name code; the name case below shows it ends the name, like a zero code.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Slot 98 gives "99 " and slot 99 gives "100 ", so the width grows past two digits only when slot
// plus one needs it; INT32_MAX gives 2147483648 because the argument is 64-bit and the plus one
// does not wrap.
TEST(PresetNames, SlotPrefixIsSlotPlusOneInAtLeastTwoDigits) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "01 "}, {8, "09 "}, {98, "99 "}, {99, "100 "}, {INT32_MAX, "2147483648 "}};
  for (const auto& c : cases) EXPECT_EQ(jsfx::presetFilePrefix(c.first), c.second) << c.first;
}

// A name belongs to a slot only when it starts with the exact prefix, has at least one character
// before the extension, and ends in ".hkpreset" with that exact case. So "011 x" is not slot "01
// ", because the character after "01" is '1' and not a space.
TEST(PresetNames, EntriesBelongToASlotOnlyWithPrefixTextAndExactExtension) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"01 x.hkpreset", "01 ", true},
      {"01 User 1.hkpreset", "01 ", true},
      {"01 .hkpreset", "01 ", false},  // nothing between prefix and extension
      {"01 .writing", "01 ", false},
      {"01 x.HKPRESET", "01 ", false},
      {"01 x.hkpreset.bak", "01 ", false},
      {"011 x.hkpreset", "01 ", false},
      {"100 x.hkpreset", "10 ", false},
      {"100 x.hkpreset", "100 ", true},
  };
  for (const auto& [name, prefix, belongs] : cases)
    EXPECT_EQ(jsfx::isPresetFileOf(name, prefix), belongs) << name << " / " << prefix;
}

// Characters such as ':', '/' and NUL become '_'. A whole name of "." or ".." becomes underscores,
// but "..a" and ".._x" stay as they are because each is one ordinary component. An empty or null
// category falls back to the gmem name, and an empty gmem name falls back to "default". A trailing
// slash on the presets directory is not doubled, and an empty presets directory gives an empty
// path.
TEST(PresetNames, CategoryFolderStaysOneComponentInsideThePresetsFolder) {
  jsfx::setPresetsDirectory("/p");
  const std::string dots = "..", dot = ".", colons = "::", empty, zamp = "ZAMP";
  const std::string withNul("a\0b", 3), dottedWord = "..a", slashes = "../x";
  const std::tuple<const std::string*, const char*, const char*> cases[] = {
      {&zamp, "G", "/p/ZAMP"},
      {&colons, "G", "/p/__"},
      {&slashes, "G", "/p/.._x"},
      {&withNul, "G", "/p/a_b"},
      {&dots, "G", "/p/__"},  // would otherwise name the parent of the presets folder
      {&dot, "G", "/p/_"},
      {&dottedWord, "G", "/p/..a"},
      {&empty, "Gm", "/p/Gm"},
      {nullptr, "Gm", "/p/Gm"},
      {nullptr, "", "/p/default"},
      {nullptr, "..", "/p/__"},
  };
  for (const auto& [category, gmemName, expected] : cases)
    EXPECT_EQ(jsfx::presetFolder(category, gmemName), expected)
        << (category ? *category : "(none)") << " / " << gmemName;
  jsfx::setPresetsDirectory("/p/");
  EXPECT_EQ(jsfx::presetFolder(&zamp, "G"), "/p/ZAMP");
  jsfx::setPresetsDirectory("");
  EXPECT_EQ(jsfx::presetFolder(&zamp, "G"), "");
}

// One case: the name codes written to gmem, the slot to save, and the file name expected in the
// folder.
struct NameCase {
  std::vector<double> codes;  // put at the name index; the name length is their count
  int slot;
  const char* file;
};

// Trace of the first case: 65 is 'A'; 47 ('/') becomes '_'; 98 is 'b'; 200 becomes '_'; the
// trailing 32 and 46 (space and dot) are dropped; 0 ends the name, giving "A_b_". A name left
// empty falls back to "User " plus slot+1. NaN, 3e9 and -66 each end the name. 66.9 truncates to
// 66, which is 'B'.
TEST_F(PresetStoreTest, FileNameComesFromTheCodesInGmem) {
  const NameCase cases[] = {
      {{65, 47, 98, 200, 32, 46, 0}, 0, "01 A_b_.hkpreset"},
      {{32, 46, 32, 46}, 0, "01 User 1.hkpreset"},
      {{}, 98, "99 User 99.hkpreset"},
      {{'a', '\\', ':', '*', '?', '"', '<', '>', '|', 'z'}, 4, "05 a________z.hkpreset"},
      {{'a', 9, 127, 'b'}, 1, "02 a__b.hkpreset"},
      {{'a', 'b', 0.5, 'c'}, 2, "03 ab.hkpreset"},  // 0.5 truncates to 0: the end
      {{'a', kNaN, 'c'}, 3, "04 a.hkpreset"},
      {{'a', 3e9, 'c'}, 5, "06 a.hkpreset"},
      {{'a', -66, 'c'}, 6, "07 a.hkpreset"},
      {{'x', 'y', 66.9}, 7, "08 xyB.hkpreset"},
      {{'.', 'x', ' ', 'y', '.', '.'}, 8, "09 .x y.hkpreset"},
  };
  for (const NameCase& c : cases) {
    std::copy(c.codes.begin(), c.codes.end(), g + 200);
    g[200 + c.codes.size()] = 'Q';  // beyond the name length: never part of the name
    // A one-value preset, so the save has something to write.
    g[0] = 1.0;
    ASSERT_EQ(call(jsfx::preset_save, program.get(),
                   {double(c.slot), 0, 1, 200, double(c.codes.size())}),
              1.0)
        << c.file;
    EXPECT_TRUE(fs::exists(folder() / c.file)) << c.file;
    // Saving zero values deletes the slot's file, so each case starts from an empty folder and the
    // folder is empty after the last case.
    EXPECT_EQ(call(jsfx::preset_save, program.get(), {double(c.slot), 0, 0, 0, 0}), 1.0);
  }
  EXPECT_TRUE(entries(folder()).empty());
}

// The sixth save argument is a string handle naming the category folder; "..": becomes "__" inside
// the presets folder, and nothing lands in the parent.
TEST_F(PresetStoreTest, CategoryArgumentNamesTheFolderAndDotsStayInside) {
  g[0] = 5.0;
  ASSERT_EQ(call(jsfx::preset_save, program.get(), {0, 0, 1, 0, 0, stringHandle(1, "ZAMP")}), 1.0);
  EXPECT_TRUE(fs::exists(folder("ZAMP") / "01 User 1.hkpreset"));

  ASSERT_EQ(call(jsfx::preset_save, program.get(), {0, 0, 1, 0, 0, stringHandle(2, "..")}), 1.0);
  EXPECT_TRUE(fs::exists(folder("__") / "01 User 1.hkpreset"));
  EXPECT_FALSE(fs::exists(fs::path(root).parent_path() / "01 User 1.hkpreset"));

  // An empty string, or a handle that names no string, falls back to the gmem name.
  ASSERT_EQ(call(jsfx::preset_save, program.get(), {1, 0, 1, 0, 0, stringHandle(3, "")}), 1.0);
  // Handle -5 names no string, so the save falls back to the gmem-named folder.
  ASSERT_EQ(call(jsfx::preset_save, program.get(), {2, 0, 1, 0, 0, -5.0}), 1.0);
  EXPECT_EQ(entries(folder()),
            (std::vector<std::string>{"02 User 2.hkpreset", "03 User 3.hkpreset"}));
}

// A program whose gmem name is empty saves under the "default" folder.
TEST_F(PresetStoreTest, EmptyGmemNameSavesUnderDefault) {
  auto unnamed = makeProgram("");
  unnamed->gmem->block[0] = 1.0;
  ASSERT_EQ(call(jsfx::preset_save, unnamed.get(), {0, 0, 1, 0, 0}), 1.0);
  EXPECT_TRUE(fs::exists(folder("default") / "01 User 1.hkpreset"));
}

}  // namespace
}  // namespace preset_test
