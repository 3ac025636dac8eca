// The preset menu, the Save menu and the delete confirmation through the interface: hover,
// presses, the wheel, what they draw in both languages, and save, replace and delete
// reaching the user bank and the preset files.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui_presets_fixture.h"

namespace effect_test {
namespace {

using PresetMenu = UiPresetsTest;

const std::string kDeleteTitleRu =
    "\xD0\xA3\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xB8\xD1\x82\xD1\x8C \xD0\xBF\xD1\x80\xD0\xB5\xD1\x81"
    "\xD0\xB5\xD1\x82 \"";
const std::string kDeleteRu = "\xD0\xA3\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xB8\xD1\x82\xD1\x8C";
const std::string kCancelRu = "\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0";

struct Point {
  double x, y;
};
Point categoryRow(const UiHarness& ui, int i) {
  return {ui.program.pm_x + 30, ui.program.pm_y + (i + 0.5) * ui.program.pm_rh};
}
// Visible row i of the list, away from the bin.
Point listRow(const UiHarness& ui, int i) {
  return {ui.program.pm_rx + 40, ui.program.pm_ry + (i + 0.5) * ui.program.pm_rh};
}
Point binOf(const UiHarness& ui, int i) {
  const auto& p = ui.program;
  return {p.pm_x + p.pm_lw + p.pm_rw - 10, listRow(ui, i).y};
}
void click(UiHarness& ui, Point at) { ui.clickAt(at.x, at.y); }
void move(UiHarness& ui, Point at) { ui.moveTo(at.x, at.y); }

bool drew(const UiHarness& ui, const std::string& text) { return ui.drawnText(text) != nullptr; }

// The rule above the User list's save row.
bool drewRule(const UiHarness& ui) {
  for (const auto& c : ui.named("gfx_rect"))
    if (c.args.size() == 4 && c.args[0] == ui.program.pm_rx + 8 && c.args[3] == 1) return true;
  return false;
}

// User presets 0..n-1 saved in the program the way a committed dialog saves them.
void fillBank(UiHarness& ui, int n) {
  for (int k = 0; k < n; ++k) {
    ui.program.name_edit_slot = k;
    ui.program.commitNameEntry();
    ui.program.saveCommittedUserPreset();
  }
}

TEST_F(PresetMenu, TheCategoryColumnSwitchesTheListUnderTheMouse) {
  UiHarness& ui = openEditor();
  clickPresetPill(ui);
  ASSERT_EQ(ui.program.pm_open, 1);
  ASSERT_EQ(ui.program.pm_cat, 1);
  for (const char* name : {"Gentle", "Strong", "VXR 40", "Lift only", "Press only", "Drum detail"})
    EXPECT_TRUE(drew(ui, name)) << name;

  move(ui, categoryRow(ui, 0));
  EXPECT_EQ(ui.program.pm_cat, 0);
  EXPECT_FALSE(drew(ui, "Gentle"));
  move(ui, categoryRow(ui, 2));
  EXPECT_EQ(ui.program.pm_cat, 2);
  EXPECT_TRUE(drew(ui, "+  Save current as new..."));
  EXPECT_FALSE(drew(ui, "Gentle"));
  // No user preset: no rule above the save row (a one-pixel rect in the rule colour).
  EXPECT_FALSE(drewRule(ui));
  // The open category stays marked, and ">" marks both submenus.
  const std::vector<std::string> texts = ui.drawnTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), ">"), 2);
}

TEST_F(PresetMenu, PressesApplyPresetsAndCloseOrKeepTheMenu) {
  const struct {
    const char* what;
    int category;  // row of the category column first hovered
    int listRow;   // -1: press the category row itself
    bool open;
    double current;  // preset_current afterwards, as an offset from preset_default
  } cases[] = {
      {"Default", 0, -1, false, 0},        {"Factory row 2", 1, 2, false, 3},
      {"Drum detail", 1, 5, false, 6},     {"Factory category", 1, -1, true, 1},
      {"User category", 2, -1, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiHarness& ui = openEditor();
    ui.program.applyFactoryPreset(1);
    clickPresetPill(ui);
    move(ui, categoryRow(ui, c.category));
    if (c.listRow >= 0) {
      move(ui, {ui.program.pm_rx + 40, listRow(ui, c.listRow).y});
      click(ui, listRow(ui, c.listRow));
    } else {
      click(ui, categoryRow(ui, c.category));
    }
    EXPECT_EQ(ui.program.pm_open, c.open ? 1 : 0);
    EXPECT_EQ(ui.program.preset_current - ui.program.preset_default, c.current);
  }

  // A press outside closes the menu and reaches nothing behind it.
  UiHarness& ui = openEditor();
  clickPresetPill(ui);
  const double knobX = std::floor(ui.program.columnX(0)), knobY = ui.program.knob_y;
  ui.pressAt(knobX, knobY);
  EXPECT_EQ(ui.program.pm_open, 0);
  EXPECT_EQ(ui.program.drag_id, 0);
  ui.release();
}

TEST_F(PresetMenu, UserRowsRecallShowTheirBinAndOpenTheConfirmation) {
  UiHarness& ui = openEditor();
  ui.setSlider(1, 11);
  saveAsNew(ui, "Bass");
  ui.setSlider(1, 22);
  saveAsNew(ui, "Keys");
  ui.setSlider(1, 50);
  clickPresetPill(ui);
  ASSERT_EQ(ui.program.pm_cat, 2);  // a user preset is current
  EXPECT_EQ(ui.program.pm_un, 2);
  EXPECT_TRUE(drew(ui, "Bass"));
  EXPECT_TRUE(drew(ui, "Keys"));
  EXPECT_TRUE(drewRule(ui));

  // The bin is drawn on the hovered row only, red while the mouse is on it.
  const auto lids = [&](bool red) {
    int n = 0;
    for (const auto& c : ui.named("gfx_rect"))
      if (c.args.size() == 4 && c.args[2] == 9 && c.args[3] == 1.2 && (c.rgb() == 0xD94538) == red)
        ++n;
    return n;
  };
  move(ui, listRow(ui, 0));
  EXPECT_EQ(ui.program.pm_hit_r, 0);
  EXPECT_EQ(ui.program.pm_hit_bin, 0);
  EXPECT_EQ(lids(false), 1);
  EXPECT_EQ(lids(true), 0);
  move(ui, binOf(ui, 0));
  EXPECT_EQ(ui.program.pm_hit_bin, 1);
  EXPECT_EQ(lids(false), 0);
  EXPECT_EQ(lids(true), 1);

  click(ui, listRow(ui, 0));
  EXPECT_EQ(ui.program.pm_open, 0);
  EXPECT_EQ(ui.slider(1), 11);
  EXPECT_EQ(ui.program.preset_current, ui.program.snap_user);

  clickPresetPill(ui);
  click(ui, binOf(ui, 1));
  EXPECT_EQ(ui.program.pm_open, 3);
  EXPECT_EQ(ui.program.pm_del, 1);
  EXPECT_EQ(ui.slider(1), 11);  // nothing recalled
}

TEST_F(PresetMenu, TheConfirmationDeletesEverywhereInBothLanguages) {
  const struct {
    double language;
    std::string title, cancel, remove;
  } cases[] = {
      {0, "Delete preset \"Keys\"?", "Cancel", "Delete"},
      {1, kDeleteTitleRu + "Keys\"?", kCancelRu, kDeleteRu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    UiHarness& ui = openEditor();
    UiHarness& other = openEditor();
    ui.program.help_lang = c.language;
    saveAsNew(ui, "Bass");
    saveAsNew(ui, "Keys");
    other.frame();
    clickPresetPill(ui);
    click(ui, binOf(ui, 1));
    ASSERT_EQ(ui.program.pm_open, 3);
    EXPECT_TRUE(drew(ui, c.title));
    EXPECT_TRUE(drew(ui, c.cancel));
    EXPECT_TRUE(drew(ui, c.remove));
    EXPECT_EQ(ui.drawnText(c.remove)->rgb(), 0xFFFFFF);

    const auto& p = ui.program;
    const Point inBox{p.dq_x + 20, p.dq_y + 20}, cancel{p.dq_cx + 10, p.dq_by + 10},
        remove{p.dq_dx + 10, p.dq_by + 10};
    click(ui, inBox);
    EXPECT_EQ(p.pm_open, 3);
    click(ui, cancel);
    EXPECT_EQ(p.pm_open, 0);
    EXPECT_EQ(presetFiles().size(), 2u);
    clickPresetPill(ui);
    click(ui, binOf(ui, 1));
    click(ui, {2, 2});  // outside the box
    EXPECT_EQ(p.pm_open, 0);
    EXPECT_EQ(presetFiles().size(), 2u);

    clickPresetPill(ui);
    click(ui, binOf(ui, 1));
    move(ui, remove);
    EXPECT_EQ(p.pm_hit_s, 1);
    click(ui, remove);
    EXPECT_EQ(p.pm_open, 0);
    EXPECT_EQ(presetFiles(), std::vector<std::string>{"01 Bass.hkpreset"});
    EXPECT_EQ(p.preset_current, -1);  // the deleted preset was current
    other.frame();
    EXPECT_EQ(other.program.snapUsed(other.program.snap_user + 1), 0);
    editors.clear();  // the next case starts from an empty bank and folder
    fs::remove_all(fs::path(temporary.path()) / "ZAMP");
  }
}

TEST_F(PresetMenu, AConfirmationClosesWhenAnotherEditorDeletedItsPreset) {
  UiHarness& ui = openEditor();
  UiHarness& other = openEditor();
  saveAsNew(ui, "Bass");
  other.frame();
  clickPresetPill(ui);
  click(ui, binOf(ui, 0));
  ASSERT_EQ(ui.program.pm_open, 3);
  other.program.deleteUserPreset(0);
  ui.frame();
  EXPECT_EQ(ui.program.pm_open, 0);
  EXPECT_TRUE(presetFiles().empty());
}

TEST_F(PresetMenu, TheSaveRowOfTheUserListSavesANewPreset) {
  UiHarness& ui = openEditor();
  ui.setSlider(1, 33);
  clickPresetPill(ui);
  move(ui, categoryRow(ui, 2));
  move(ui, listRow(ui, 0));
  click(ui, listRow(ui, 0));
  EXPECT_EQ(ui.program.pm_open, 0);
  ASSERT_EQ(ui.program.name_edit_slot, 0);
  type(ui, "Pad\r");
  EXPECT_EQ(presetFiles(), std::vector<std::string>{"01 Pad.hkpreset"});
  EXPECT_EQ(ui.program.cell(ui.program.snapAddress(ui.program.snap_user) + 1), 33);
}

TEST_F(PresetMenu, AFullBankScrollsWithTheWheelAndRefusesNewPresets) {
  UiHarness& ui = openEditor();
  fillBank(ui, 98);
  clickPresetPill(ui);
  ASSERT_EQ(ui.program.pm_cat, 2);
  EXPECT_EQ(ui.program.pm_n, 99);
  EXPECT_EQ(ui.program.pm_vis, 16);
  EXPECT_EQ(ui.program.pm_scroll, 0);
  EXPECT_EQ(ui.named("gfx_triangle").size(), 1u);  // more rows below only

  move(ui, listRow(ui, 3));
  ui.turnWheel(-360);  // any amount: one row per frame
  EXPECT_EQ(ui.program.pm_scroll, 1);
  EXPECT_EQ(ui.named("gfx_triangle").size(), 2u);
  ui.turnWheel(1);
  EXPECT_EQ(ui.program.pm_scroll, 0);
  ui.turnWheel(1);
  EXPECT_EQ(ui.program.pm_scroll, 0);
  for (int i = 0; i < 100; ++i) ui.turnWheel(-1);
  EXPECT_EQ(ui.program.pm_scroll, 99 - 16);
  EXPECT_EQ(ui.slider(1), 30);  // the wheel reached no control
  move(ui, listRow(ui, 15));    // the save row, last of the list
  EXPECT_EQ(ui.named("gfx_triangle").size(), 1u);  // more rows above only

  const auto* full = ui.drawnText("98 presets: delete one first");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->rgb(), uint32_t(ui.program.tk_cdis));
  click(ui, listRow(ui, 15));  // the save row
  EXPECT_EQ(ui.program.pm_open, 0);
  EXPECT_EQ(ui.program.name_edit_slot, -1);
}

TEST_F(PresetMenu, TheSaveMenuReplacesTheCurrentPresetOrSavesANewOne) {
  UiHarness& ui = openEditor();
  ui.setSlider(1, 11);
  saveAsNew(ui, "");  // "User 1"
  ui.setSlider(1, 44);
  clickSave(ui);
  ASSERT_EQ(ui.program.pm_open, 2);
  EXPECT_TRUE(drew(ui, "Replace \"User 1\""));
  EXPECT_TRUE(drew(ui, "+  Save as new..."));

  // Replace: the dialog opens on the current preset with its name; the commit stores the
  // settings into that same preset.
  click(ui, {ui.program.sm_x + 20, ui.program.sm_y + 0.5 * ui.program.pm_rh});
  ASSERT_EQ(ui.program.name_edit_slot, 0);
  EXPECT_EQ(nameEdit(ui), "User 1");
  typeKeys(ui, {kBackspaceKey, kBackspaceKey, kBackspaceKey, kBackspaceKey, kBackspaceKey,
            kBackspaceKey, 'L', 'e', 'a', 'd', kEnterKey});
  EXPECT_EQ(presetFiles(), std::vector<std::string>{"01 Lead.hkpreset"});
  EXPECT_EQ(ui.program.cell(ui.program.snapAddress(ui.program.snap_user) + 1), 44);

  saveAsNew(ui, "Second");  // through the Save menu's second row
  EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 Lead.hkpreset", "02 Second.hkpreset"}));
}

TEST_F(PresetMenu, MenusMoveLeftInANarrowWindow) {
  UiHarness& ui = openEditor({1, 1, true, 300, 380});
  clickPresetPill(ui);
  const auto& p = ui.program;
  EXPECT_EQ(p.pm_x, 300 - p.pad - 96 - 150);
  EXPECT_EQ(p.pm_x + p.pm_lw + p.pm_rw, 300 - p.pad);
  EXPECT_EQ(p.sm_x, 300 - p.pad - 170);
}

}  // namespace
}  // namespace effect_test
