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
using testing_support::DrawCall;

const std::string kDeleteTitleRu =
    "\xD0\xA3\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xB8\xD1\x82\xD1\x8C \xD0\xBF\xD1\x80\xD0\xB5\xD1\x81"
    "\xD0\xB5\xD1\x82 \"";
const std::string kDeleteRu = "\xD0\xA3\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xB8\xD1\x82\xD1\x8C";
const std::string kCancelRu = "\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0";

// The rule above the User list's save row.
bool drewRule(const UiHarness& ui) {
  for (const auto& c : ui.named("gfx_rect"))
    if (c.args.size() == 4 && c.args[0] == ui.program.pm_rx + 8 && c.args[3] == 1) return true;
  return false;
}

// Pixels in [x0, x1) x [y0, y1) of the last frame whose colour is none of the allowed ones:
// what a caption drew where only the menu's face (and the bin) may show.
int strayPixels(const UiHarness& ui, double x0, double x1, double y0, double y1,
                const std::vector<uint32_t>& allowed) {
  int stray = 0;
  for (int y = int(y0); y < int(y1); ++y)
    for (int x = int(x0); x < int(x1); ++x)
      if (std::find(allowed.begin(), allowed.end(), ui.pixel(x, y)) == allowed.end()) ++stray;
  return stray;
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

// Names of the longest kind (63 bytes of wide letters): each row's caption ends inside its
// row, short of the list's right side, and on the hovered row short of the bin, whose zone
// holds nothing but the bin on the row's face; the Save menu's Replace row likewise. The
// strips checked end 2u inside the menus' sides, clear of their rounded outlines.
TEST_F(PresetMenu, LongNamesStayInsideTheirRowsAndClearOfTheBin) {
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    UiHarness& ui = openEditor({zoom, 1, true, 0, 0});
    for (char last : {'A', 'B', 'C'}) saveAsNew(ui, std::string(62, 'W') + last);
    ui.frame();
    clickPresetPill(ui);
    ASSERT_EQ(ui.program.pm_cat, 2);
    move(ui, listRow(ui, 1));
    const auto& p = ui.program;
    ASSERT_EQ(p.pm_hit_r, 1);
    ASSERT_EQ(p.pm_hit_bin, 0);
    const double u = p.r, right = p.pm_rx + p.pmr_w;
    const uint32_t face = uint32_t(p.tk_key), hot = uint32_t(p.tk_keyhot);
    for (int row = 0; row < 4; ++row) {  // three presets and the save row
      SCOPED_TRACE(row);
      const double y = p.pm_ry + row * p.pm_rh;
      const double inset = row == 1 ? linear_vxr::kBinZone : linear_vxr::kMenuTextInset;
      const std::vector<uint32_t> allowed =
          row == 1 ? std::vector<uint32_t>{face, hot, uint32_t(p.tk_keytxt)}  // the bin
                   : std::vector<uint32_t>{face, hot};
      EXPECT_EQ(strayPixels(ui, right - inset * u, right - 2 * u, y, y + p.pm_rh, allowed), 0);
    }

    ui.clickAt(2, 2);  // closes the menu
    clickSave(ui);
    ASSERT_EQ(p.pm_open, 2);
    EXPECT_TRUE(drew(ui, "Replace \"" + std::string(62, 'W') + "C\""));
    EXPECT_EQ(strayPixels(ui, p.sm_x + p.pm_sw - linear_vxr::kMenuTextInset * u,
                          p.sm_x + p.pm_sw - 2 * u, p.sm_y, p.sm_y + p.pm_rh, {face, hot}),
              0);
    editors.clear();
    fs::remove_all(fs::path(temporary.path()) / "ZAMP");
  }
}

// The full bank's message is the system's own text: the list is wide enough to hold it whole
// in its row, inside the window, at every scale and in a narrow window.
TEST_F(PresetMenu, AFullBanksMessageFitsWholeInItsRow) {
  const UiSettings windows[] = {{1, 1, true, 0, 0}, {2, 1, true, 0, 0}, {1.5, 1, true, 0, 0},
                                {1, 1, true, 300, 380}};
  fillBank(openEditor(), 98);  // the bank every editor shares
  for (const UiSettings& window : windows) {
    SCOPED_TRACE(window.zoom);
    SCOPED_TRACE(window.width);
    UiHarness& ui = openEditor(window);
    clickPresetPill(ui);
    move(ui, categoryRow(ui, 2));
    ui.program.pm_scroll = 1000;  // to the end of the list, where the save row is
    ui.frame();
    auto& p = ui.program;
    ASSERT_EQ(p.pm_scroll, 99 - p.pm_vis);
    const DrawCall* message = ui.drawnText("98 presets: delete one first");
    ASSERT_NE(message, nullptr);
    p.selectFont(11);
    p.measureString(message->args[0]);
    const double end = message->x + p.tw, right = p.pm_rx + p.pmr_w;
    EXPECT_EQ(message->x, p.pm_rx + linear_vxr::kMenuTextIndent * p.r);
    EXPECT_LE(end, right - linear_vxr::kMenuTextInset * p.r);
    EXPECT_LE(right, p.gfx_w - p.pad);
    ASSERT_EQ(message->args.size(), 4u);
    EXPECT_GE(message->args[2], end);  // not cut by its clip
    // The wider list still finds the bin at its rows' right end.
    move(ui, {right - 10, listRow(ui, 0).y});
    EXPECT_EQ(p.pm_hit_bin, 1);
  }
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
