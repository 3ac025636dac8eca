#pragma once
// Headless interfaces (tests/support/ui_harness.h) over a fresh presets folder, every one of a
// test sharing the process's user bank as editors of one host do, with the gestures and keys
// that reach the preset menus and the name dialog.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "jsfx/builtins/presets.h"
#include "tests/runtime/temp_folder.h"
#include "tests/support/ui_harness.h"

namespace effect_test {

namespace fs = std::filesystem;
using testing_support::UiHarness;
using testing_support::UiSettings;

// Key codes as the view delivers them: characters as code points, named keys as their
// letters packed big-endian.
constexpr int kEnterKey = 13, kEscapeKey = 27, kBackspaceKey = 8;
constexpr int packedKey(const char* name) {
  int v = 0;
  for (const char* c = name; *c != 0; ++c) v = v * 256 + static_cast<unsigned char>(*c);
  return v;
}

inline double pillRow(const UiHarness& ui) {
  return ui.program.pill_y + ui.program.pill_h / 2;
}
inline void clickSave(UiHarness& ui) {
  ui.clickAt(ui.program.save_x + ui.program.save_w / 2, pillRow(ui));
}
inline void clickPresetPill(UiHarness& ui) {
  ui.clickAt(ui.program.preset_x + ui.program.preset_w / 2, pillRow(ui));
}
// Keys queued and taken by the next frame.
inline void typeKeys(UiHarness& ui, const std::vector<int>& keys) {
  for (int k : keys) ui.context.pushChar(k);
  ui.frame();
}
inline void type(UiHarness& ui, const std::string& text) {
  ui.queueText(text);
  ui.frame();
}
inline std::string nameEdit(const UiHarness& ui) {
  return ui.text(jsfx::Program::kNamedBase + 8);  // name_edit
}
inline std::string label(UiHarness& ui, int k) {
  ui.program.userPresetLabel(k, 0);
  return ui.text(0);
}
// Saves the current settings as a new user preset under the name, through the Save button
// and the dialog; returns the slot it took.
// Opens the name dialog for a new preset with the Save button (and, while a user preset is
// current, the Save menu's second row).
inline void openNewPresetDialog(UiHarness& ui) {
  clickSave(ui);
  if (ui.program.pm_open == 2)
    ui.clickAt(ui.program.sm_x + 20, ui.program.sm_y + 1.5 * ui.program.pm_rh);
}
// Places of the preset menu's rows, in frame-buffer pixels.
struct Point {
  double x, y;
};
inline Point categoryRow(const UiHarness& ui, int i) {
  return {ui.program.pm_x + 30, ui.program.pm_y + (i + 0.5) * ui.program.pm_rh};
}
// Visible row i of the list, away from the bin.
inline Point listRow(const UiHarness& ui, int i) {
  return {ui.program.pm_rx + 40, ui.program.pm_ry + (i + 0.5) * ui.program.pm_rh};
}
inline Point binOf(const UiHarness& ui, int i) {
  const auto& p = ui.program;
  return {p.pm_x + p.pm_lw + p.pm_rw - 10, listRow(ui, i).y};
}
inline void click(UiHarness& ui, Point at) { ui.clickAt(at.x, at.y); }
inline void move(UiHarness& ui, Point at) { ui.moveTo(at.x, at.y); }
inline bool drew(const UiHarness& ui, const std::string& text) {
  return ui.drawnText(text) != nullptr;
}

inline int saveAsNew(UiHarness& ui, const std::string& name) {
  openNewPresetDialog(ui);
  EXPECT_GE(ui.program.name_edit_slot, 0);
  const int slot = int(ui.program.name_edit_slot);
  ui.queueText(name);
  typeKeys(ui, {kEnterKey});
  return slot;
}


class UiPresetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temporary.path().empty());
    jsfx::setPresetsDirectory(temporary.path());
  }
  void TearDown() override {
    editors.clear();
    jsfx::setPresetsDirectory("");
  }

  // An editor after its first frame (which merges the bank with the files).
  UiHarness& openEditor(UiSettings settings = {}) {
    editors.push_back(std::make_unique<UiHarness>(settings));
    editors.back()->frame();
    return *editors.back();
  }

  std::vector<std::string> presetFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(temporary.path()) / "ZAMP", ec))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TempFolder temporary;
  std::vector<std::unique_ptr<UiHarness>> editors;
};

}  // namespace effect_test
