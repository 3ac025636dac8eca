// The name dialog through the interface: opened by Save, typed into through the key queue,
// committed by Enter or Save and left by Escape, Cancel or a click outside; what it draws in
// both languages, that the interface under it keeps its colours, what @init and a state read
// do to it, and two editors saving new presets at once.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "ui_presets_fixture.h"

namespace effect_test {
namespace {

using NameDialog = UiPresetsTest;

struct Box {
  double x, y, w, h;
  double cx() const { return x + w / 2; }
  double cy() const { return y + h / 2; }
};

// The dialog's panel and buttons as the interface lays them out at scale s.
Box panel(const UiHarness& ui) {
  const double s = ui.program.name_scale, w = std::fmin(340 * s, ui.width() - 24 * s);
  return {std::floor((ui.width() - w) / 2), std::floor((ui.height() - 128 * s) / 2), w, 128 * s};
}
Box saveButton(const UiHarness& ui) {
  const Box d = panel(ui);
  const double s = ui.program.name_scale;
  return {d.x + d.w - 18 * s - 92 * s, d.y + d.h - 40 * s, 92 * s, 26 * s};
}
// The last drawn call of a text (the dialog draws after everything else).
const testing_support::DrawCall* lastDrawn(const UiHarness& ui, const std::string& text) {
  const testing_support::DrawCall* found = nullptr;
  for (const auto& c : ui.calls)
    if (c.name == "gfx_drawstr" && c.text == text) found = &c;
  return found;
}

// Each channel of a pixel within 1 of the colour's.
bool near(uint32_t pixel, uint32_t rgb) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = int(pixel >> shift & 0xFF), b = int(rgb >> shift & 0xFF);
    if (a - b > 1 || b - a > 1) return false;
  }
  return true;
}

Box cancelButton(const UiHarness& ui) {
  const Box b = saveButton(ui);
  return {b.x - 8 * ui.program.name_scale - b.w, b.y, b.w, b.h};
}

// Opens the dialog for a new preset and lets the button go.
void openDialog(UiHarness& ui) {
  openNewPresetDialog(ui);
  ASSERT_EQ(ui.program.name_edit_slot, ui.program.firstFreeUserSlot());
}

TEST_F(NameDialog, TypingAndEnterSaveANewPresetWithItsFile) {
  UiHarness& ui = openEditor();
  ui.setSlider(1, 42);
  openDialog(ui);
  EXPECT_EQ(ui.program.gfx_hq_keys, 1);
  type(ui, "Bass\xC3\xA9");  // "Bass" and e with acute
  EXPECT_EQ(nameEdit(ui), "Bass\xC3\xA9");
  typeKeys(ui, {kBackspaceKey, 's', kEnterKey});
  EXPECT_EQ(ui.program.name_edit_slot, -1);
  EXPECT_EQ(label(ui, 0), "Basss");
  EXPECT_EQ(ui.program.preset_current, ui.program.snap_user);
  EXPECT_EQ(presetFiles(), std::vector<std::string>{"01 Basss.hkpreset"});
  EXPECT_EQ(ui.program.cell(ui.program.snapAddress(ui.program.snap_user) + 1), 42);
  EXPECT_EQ(ui.program.gfx_hq_keys, 0);
}

TEST_F(NameDialog, KeysTypedBeforeItOpenedAreDropped) {
  UiHarness& ui = openEditor();
  ui.queueText("xyz\r");
  openDialog(ui);
  ui.frame();
  EXPECT_EQ(ui.program.name_edit_slot, 0);  // the queued Enter did not commit
  EXPECT_EQ(nameEdit(ui), "");
  EXPECT_TRUE(presetFiles().empty());
}

TEST_F(NameDialog, EscapeAndEmptyNames) {
  UiHarness& ui = openEditor();
  openDialog(ui);
  typeKeys(ui, {'a', 'b', kEscapeKey, 'c'});
  EXPECT_EQ(ui.program.name_edit_slot, -1);
  EXPECT_TRUE(presetFiles().empty());
  EXPECT_EQ(label(ui, 0), "User 1");
  EXPECT_EQ(ui.program.snapUsed(ui.program.snap_user), 0);

  // Enter on an empty field names the preset after its slot, counted from 1.
  saveAsNew(ui, "First");  // slot 0 used
  openNewPresetDialog(ui);
  EXPECT_EQ(ui.program.name_edit_slot, 1);
  typeKeys(ui, {kEnterKey});
  EXPECT_EQ(label(ui, 1), "User 2");
  EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 First.hkpreset", "02 User 2.hkpreset"}));
}

TEST_F(NameDialog, ClicksCountOnlyAfterTheOpeningClickWasReleased) {
  UiHarness& ui = openEditor();
  // The press that opens the dialog lands where Save will be; held, it does nothing.
  ui.pressAt(ui.program.save_x + ui.program.save_w / 2, pillRow(ui));
  ASSERT_EQ(ui.program.name_edit_slot, 0);
  ui.moveTo(saveButton(ui).cx(), saveButton(ui).cy());
  EXPECT_EQ(ui.program.name_edit_slot, 0);
  ui.release();

  const struct {
    const char* where;
    double x, y;
    bool open, saved;
  } cases[] = {
      {"inside the panel off the buttons", 0, 0, true, false},
      {"Cancel", 0, 0, false, false},
      {"outside the panel", 3, 3, false, false},
      {"Save", 0, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    if (ui.program.name_edit_slot < 0) openDialog(ui);
    const std::string where = c.where;
    const Box d = panel(ui);
    const Box at = where == "Cancel" ? cancelButton(ui)
                   : where == "Save" ? saveButton(ui)
                   : where == "outside the panel" ? Box{c.x, c.y, 0, 0}
                                                  : Box{d.x + 20, d.y + 8, 0, 0};
    ui.clickAt(at.cx(), at.cy());
    EXPECT_EQ(ui.program.name_edit_slot >= 0, c.open);
    EXPECT_EQ(!presetFiles().empty(), c.saved);
  }
  EXPECT_EQ(presetFiles(), std::vector<std::string>{"01 User 1.hkpreset"});
}

TEST_F(NameDialog, DrawsItsTextsAndColoursInBothLanguages) {
  const struct {
    double language;
    const char *title, *placeholder, *cancel, *save;
  } cases[] = {
      {0, "Preset name", "Enter a name...", "Cancel", "Save"},
      {1, "\xD0\x98\xD0\xBC\xD1\x8F \xD0\xBF\xD1\x80\xD0\xB5\xD1\x81\xD0\xB5\xD1\x82\xD0\xB0",
       "\xD0\x92\xD0\xB2\xD0\xB5\xD0\xB4\xD0\xB8\xD1\x82\xD0\xB5 \xD0\xB8\xD0\xBC\xD1\x8F...",
       "\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0",
       "\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    UiHarness& ui = openEditor();
    ui.program.help_lang = c.language;
    openDialog(ui);
    ui.frame();
    for (const char* text : {c.title, c.placeholder, c.cancel, c.save})
      EXPECT_NE(ui.drawnText(text), nullptr) << text;
    EXPECT_EQ(ui.drawnText(c.placeholder)->rgb(), 0x80878F);
    EXPECT_EQ(lastDrawn(ui, c.save)->rgb(), 0x14171A);  // the header has a Save button too
    type(ui, "Hi");
    ASSERT_NE(ui.drawnText("Hi"), nullptr);
    EXPECT_EQ(ui.drawnText("Hi")->rgb(), 0xF2F2F2);
    EXPECT_EQ(ui.drawnText(c.placeholder), nullptr);
  }

  // Probe pixels at 2x: the panel's face, its gold border and the Save face.
  UiHarness& ui = openEditor({2, 1, true, 0, 0});
  openDialog(ui);
  ui.frame();
  const Box d = panel(ui), save = saveButton(ui);
  EXPECT_EQ(ui.program.name_scale, 2);
  EXPECT_TRUE(near(ui.pixel(int(d.x + 6), int(d.cy())), 0x1A1F24));
  EXPECT_TRUE(near(ui.pixel(int(d.x), int(d.cy())), 0xC9A35C));
  EXPECT_TRUE(near(ui.pixel(int(save.x + 3), int(save.y + 3)), 0xC9A35C));
}

TEST_F(NameDialog, CaretBlinksEveryHalfSecond) {
  UiHarness& ui = openEditor();
  openDialog(ui);
  const auto caretDrawn = [&] {
    for (const auto& c : ui.named("gfx_rect"))
      if (c.rgb() == 0xC9A35C && c.args.size() == 4 && c.args[2] == ui.program.name_scale)
        return true;
    return false;
  };
  ui.clockSeconds = 2000.1;
  ui.frameSeconds = 0;
  ui.frame();
  EXPECT_TRUE(caretDrawn());
  ui.clockSeconds = 2000.6;
  ui.frame();
  EXPECT_FALSE(caretDrawn());
  ui.clockSeconds = 2001.05;
  ui.frame();
  EXPECT_TRUE(caretDrawn());
}

TEST_F(NameDialog, TheInterfaceUnderItDoesNotFadeWhileItStaysOpen) {
  UiHarness& ui = openEditor();
  openDialog(ui);
  ui.frame();
  const int x = 3, y = int(ui.program.head_h) + 3;  // the bands block's corner, under the shade
  const uint32_t shaded = ui.pixel(x, y);
  for (int i = 0; i < 90; ++i) ui.frame();
  EXPECT_EQ(ui.pixel(x, y), shaded);
  // Closed by a key, the shade goes in that same frame.
  typeKeys(ui, {kEscapeKey});
  const uint32_t clear = ui.pixel(x, y);
  EXPECT_NE(clear, shaded);
  ui.frame();
  EXPECT_EQ(ui.pixel(x, y), clear);
}

TEST_F(NameDialog, APlaybackStartKeepsItAndAStateReadClosesIt) {
  UiHarness& ui = openEditor();
  openDialog(ui);
  type(ui, "Half");
  ui.instance.init(false);  // @init again, as at a playback start
  ui.frame();
  EXPECT_EQ(ui.program.name_edit_slot, 0);
  EXPECT_EQ(nameEdit(ui), "Half");

  ui.loadState(ui.instance.saveSerializedState());
  EXPECT_EQ(ui.program.name_edit_slot, -1);
  typeKeys(ui, {kEnterKey});
  EXPECT_TRUE(presetFiles().empty());
}

TEST_F(NameDialog, TwoEditorsSavingAsNewAtOnceKeepBothPresets) {
  UiHarness& a = openEditor();
  UiHarness& b = openEditor();
  openDialog(a);
  openDialog(b);
  ASSERT_EQ(a.program.name_edit_slot, 0);
  ASSERT_EQ(b.program.name_edit_slot, 0);
  type(a, "From A\r");
  b.frame();  // B's frame sees the bank change
  type(b, "From B\r");
  a.frame();
  for (UiHarness* ui : {&a, &b}) {
    EXPECT_EQ(label(*ui, 0), "From A");
    EXPECT_EQ(label(*ui, 1), "From B");
  }
  EXPECT_EQ(b.program.preset_current, b.program.snap_user + 1);
  EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 From A.hkpreset", "02 From B.hkpreset"}));

  // The same within one frame: B commits before its poll could see A's save.
  openDialog(a);
  openDialog(b);
  ASSERT_EQ(a.program.name_edit_slot, 2);
  ASSERT_EQ(b.program.name_edit_slot, 2);
  type(a, "Third\r");
  type(b, "Fourth\r");
  EXPECT_EQ(label(b, 2), "Third");
  EXPECT_EQ(label(b, 3), "Fourth");
  EXPECT_EQ(presetFiles().size(), 4u);
}

TEST_F(NameDialog, ARenameKeepsItsNameWhenAnotherEditorSavedMeanwhile) {
  UiHarness& a = openEditor();
  UiHarness& b = openEditor();
  saveAsNew(a, "Old");
  a.program.openNameEntryAt(0);  // as the Save menu's Replace row does
  a.frame();
  saveAsNew(b, "Other");  // after A's last frame: A's next frame reloads the bank
  typeKeys(a, {kBackspaceKey, kBackspaceKey, kBackspaceKey, 'N', 'e', 'w', kEnterKey});
  EXPECT_EQ(label(a, 0), "New");
  EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 New.hkpreset", "02 Other.hkpreset"}));
}

// A Replace whose preset another editor deleted meanwhile, saving a new one into its slot,
// saves as a new preset: the other editor's preset stays.
TEST_F(NameDialog, AReplaceOfAPresetDeletedMeanwhileSavesAsNewAndKeepsWhatTookItsSlot) {
  UiHarness& a = openEditor();
  UiHarness& b = openEditor();
  saveAsNew(a, "Mine");
  b.frame();
  a.program.openNameEntryAt(0);  // as the Save menu's Replace row does
  a.frame();
  b.program.deleteUserPreset(0);
  EXPECT_EQ(saveAsNew(b, "Theirs"), 0);
  typeKeys(a, {'!', kEnterKey});
  for (UiHarness* ui : {&a, &b}) {
    ui->frame();
    EXPECT_EQ(label(*ui, 0), "Theirs");
    EXPECT_EQ(label(*ui, 1), "Mine!");
  }
  EXPECT_EQ(a.program.preset_current, a.program.snap_user + 1);
  EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 Theirs.hkpreset", "02 Mine!.hkpreset"}));
}

TEST_F(NameDialog, AFullBankSavesNothingWhenItsSlotIsTaken) {
  UiHarness& a = openEditor();
  UiHarness& b = openEditor();
  for (int k = 0; k < 97; ++k) {
    a.program.name_edit_slot = k;
    a.program.commitNameEntry();
    a.program.saveCommittedUserPreset();
  }
  b.frame();
  openDialog(a);
  openDialog(b);
  ASSERT_EQ(b.program.name_edit_slot, 97);
  type(a, "Last\r");
  type(b, "Lost\r");
  EXPECT_EQ(b.program.name_edit_slot, -1);
  EXPECT_EQ(label(b, 97), "Last");
  const std::vector<std::string> files = presetFiles();
  EXPECT_EQ(files.size(), 98u);
  EXPECT_EQ(files.back(), "98 Last.hkpreset");
}

}  // namespace
}  // namespace effect_test
