// The zoom file: its name from the effect's name, and what it holds.

#include "vst/ui_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/runtime/temp_folder.h"
#include "tests/support/file_traps.h"

namespace {

TEST(UiScale, TheFileIsNamedAfterTheEffectsBaseName) {
  struct Case {
    const char* name;
    const char* base;
  };
  const Case cases[] = {
      {"ZAMP - Linear VXR (by Halvik)", "ZAMP - Linear VXR"},
      {"Comp v2 beta", "Comp"},        // a version after a blank
      {"Comp vx", "Comp vx"},          // no digit: no version
      {"Comp (", "Comp ("},            // the last two characters are never looked at
      {"Tape v1", "Tape"},
      {"A/B: test\\", "A_B_ test_"},
      {" (only a remark)", "plugin"},  // nothing left
      {"", "plugin"},
      {nullptr, "plugin"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(jsfx::vst3::pluginFileBaseName(c.name), c.base) << (c.name ? c.name : "null");
}

TEST(UiScale, ReadsANumberInRangeFromTheStartOfTheText) {
  struct Case {
    const char* text;
    double zoom;
  };
  const Case cases[] = {{"1.25\n", 1.25}, {"2.5", 1.0},      {"letters", 1.0}, {"0.75 text", 0.75},
                        {"  0.5", 0.5},   {"2", 2.0},        {"0.49", 1.0},    {"", 1.0},
                        {"nan", 1.0},     {"1e0\n", 1.0},    {"-1", 1.0}};
  for (const Case& c : cases) EXPECT_EQ(jsfx::vst3::parseUiScale(c.text), c.zoom) << c.text;
}

TEST(UiScale, WritesTheShortestSixDigitForm) {
  struct Case {
    double zoom;
    const char* text;
  };
  const Case cases[] = {{1.25, "1.25\n"}, {2, "2\n"}, {4.0 / 3.0, "1.33333\n"}, {0.5, "0.5\n"}};
  for (const Case& c : cases) EXPECT_EQ(jsfx::vst3::formatUiScale(c.zoom), c.text) << c.zoom;
}

TEST(UiScale, LivesInThePreferencesFolderWhenThereIsOne) {
  testing_support::TempFolder folder;
  const std::string prefs = folder.file("deeper/prefs");
  setenv("JSFX_PREFERENCES_DIR", prefs.c_str(), 1);
  const char* name = "Thing v3";
  EXPECT_EQ(jsfx::vst3::uiScaleFilePath(name), prefs + "/Thing-ui-scale.txt");
  EXPECT_EQ(jsfx::vst3::readUiScale(name), 1.0) << "missing";
  ASSERT_TRUE(jsfx::vst3::writeUiScale(name, 1.5)) << "the folder is made";
  EXPECT_EQ(jsfx::vst3::readUiScale(name), 1.5);
  std::ofstream(prefs + "/Thing-ui-scale.txt") << "0.75 and more";
  EXPECT_EQ(jsfx::vst3::readUiScale(name), 0.75);

  // A pipe or a device in the file's place reads as no zoom, at once.
  const std::string file = prefs + "/Thing-ui-scale.txt";
  std::filesystem::remove(file);
  for (const auto kind : testing_support::kBlockingKinds) {
    testing_support::plantBlocking(kind, file);
    EXPECT_TRUE(testing_support::succeedsInChildWithin(
        10, [&] { return jsfx::vst3::readUiScale(name) == 1.0; }))
        << int(kind);
    testing_support::removeBlocking(file);
  }

  setenv("JSFX_PREFERENCES_DIR", "", 1);  // set but empty: the feature is off
  EXPECT_EQ(jsfx::vst3::uiScaleFilePath(name), "");
  EXPECT_FALSE(jsfx::vst3::writeUiScale(name, 1.5));
  EXPECT_EQ(jsfx::vst3::readUiScale(name), 1.0);
  unsetenv("JSFX_PREFERENCES_DIR");
}

}  // namespace
