// User presets when the presets folder cannot take a change at once: another host holds it,
// the disk is full, the user may not write it, or every slot is used. A busy folder delays the
// change and loses nothing; a refused one says why, where the user looks, and nothing is shown
// as saved that is not on disk; presets a project brought stay until they can be written.

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "preset_fixture.h"
#include "tests/support/folder_refusals.h"
#include "ui_presets_fixture.h"

namespace effect_test {
namespace {

using testing_support::asAnotherUser;
using testing_support::FullDisk;
using testing_support::HeldFolder;
using testing_support::kCannotChangeUser;

const std::string kNotSavedFullRu =
    "\xD0\x9D\xD0\xB5 \xD1\x81\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xBE: "
    "\xD0\xB4\xD0\xB8\xD1\x81\xD0\xBA \xD0\xB7\xD0\xB0\xD0\xBF\xD0\xBE\xD0\xBB\xD0\xBD\xD0\xB5"
    "\xD0\xBD";  // "Не сохранено: диск заполнен"
const std::string kNoPermission = "no permission to write the presets folder";

class UserBankFolder : public UiPresetsTest {
 protected:
  fs::path zamp() const { return fs::path(temporary.path()) / "ZAMP"; }
  // The user presets an editor shows, by label, with whether each waits to be saved.
  static std::vector<std::string> shown(UiHarness& ui) {
    std::vector<std::string> out;
    for (int k = 0; k < 98; ++k)
      if (ui.program.localUserSlotUsed(k) != 0)
        out.push_back(label(ui, k) + (ui.program.userPresetUnsaved(k) ? " (waiting)" : ""));
    return out;
  }
  // The user presets a saved state holds, by name: those in slots, then those waiting for one.
  static std::vector<std::string> namesInState(UiHarness& ui) {
    const std::vector<float> v = floatsOf(ui.instance.saveSerializedState());
    const auto nameAt = [&](size_t from) {
      std::string name;
      for (size_t i = 0; i < 64 && v.at(from + i) > 0; ++i) name += char(int(v.at(from + i)));
      return name;
    };
    size_t at = 12;
    at += 1 + 33 * size_t(v.at(at));  // the records
    EXPECT_EQ(v.at(at), -7343.f);
    std::vector<std::string> out;
    const size_t names = size_t(v.at(at + 1));
    at += 2;
    for (size_t e = 0; e < names; ++e, at += 65) out.push_back(nameAt(at + 1));
    if (at < v.size() && v[at] == -7344.f) {
      const size_t waiting = size_t(v.at(at + 1));
      at += 2;
      for (size_t e = 0; e < waiting; ++e, at += 96) out.push_back(nameAt(at + 32));
    }
    return out;
  }
  // The user list of the preset menu opened, and what its last line says (empty: nothing).
  static std::string statusLine(UiHarness& ui) {
    clickPresetPill(ui);
    click(ui, categoryRow(ui, 2));
    const auto& p = ui.program;
    std::string line;
    if (p.pm_n > p.pm_un + 1) {
      ui.program.bankStatusCaption(0);
      line = ui.text(0);
    }
    ui.clickAt(2, 2);  // closes the menu
    return line;
  }
};

// A full disk: the dialog stays open with the reason in the help language, nothing is listed
// or kept in the state as saved; once there is room, Save in the same dialog saves.
TEST_F(UserBankFolder, ASaveTheDiskCannotTakeKeepsTheDialogOpenWithTheReason) {
  const struct {
    double language;
    std::string reason;
  } cases[] = {{0, "Not saved: the disk is full"}, {1, kNotSavedFullRu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    UiHarness& ui = openEditor();
    ui.program.help_lang = c.language;
    openNewPresetDialog(ui);
    ui.queueText("Lead");
    {
      FullDisk full;
      typeKeys(ui, {kEnterKey});
    }
    ui.frame();
    EXPECT_GE(ui.program.name_edit_slot, 0) << "the dialog is open again";
    EXPECT_TRUE(drew(ui, c.reason));
    EXPECT_EQ(nameEdit(ui), "Lead");
    EXPECT_TRUE(presetFiles().empty());
    EXPECT_TRUE(shown(ui).empty());
    EXPECT_TRUE(namesInState(ui).empty());

    typeKeys(ui, {kEnterKey});
    EXPECT_EQ(ui.program.name_edit_slot, -1);
    EXPECT_EQ(presetFiles(), std::vector<std::string>{"01 Lead.hkpreset"});
    EXPECT_EQ(shown(ui), std::vector<std::string>{"Lead"});
    editors.clear();
    fs::remove_all(zamp());
  }
}

// A folder the user may not write: a Replace keeps the old preset and its dialog says why; a
// delete keeps the preset and its confirmation says why. Nothing reverts or comes back later.
TEST_F(UserBankFolder, ARenameOrDeleteTheFolderRefusesLeavesThePresetAndSaysWhy) {
  UiHarness& ui = openEditor();
  saveAsNew(ui, "Bass");
  ASSERT_EQ(chmod(temporary.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(zamp().c_str(), 0555), 0);
  const int status = asAnotherUser([&] {
    bool ok = true;
    const auto expect = [&](bool what, int line = __builtin_LINE()) {
      if (!what) std::fprintf(stderr, "failed at line %d\n", line);
      ok = ok && what;
    };
    // Replace "Bass" with a new name: refused.
    clickSave(ui);
    expect(ui.program.pm_open == 2);
    click(ui, {ui.program.sm_x + 20, ui.program.sm_y + 0.5 * ui.program.pm_rh});
    typeKeys(ui, {'2', kEnterKey});
    ui.frame();
    expect(ui.program.name_edit_slot == 0);
    expect(drew(ui, "Not saved: " + kNoPermission));
    typeKeys(ui, {kEscapeKey});
    expect(shown(ui) == std::vector<std::string>{"Bass"});
    // Delete it: refused.
    clickPresetPill(ui);
    click(ui, binOf(ui, 0));
    const auto& p = ui.program;
    click(ui, {p.dq_dx + 10, p.dq_by + 10});
    expect(p.pm_open == 3);
    expect(drew(ui, "Not deleted: " + kNoPermission));
    click(ui, {p.dq_cx + 10, p.dq_by + 10});
    ui.frames(3);
    expect(shown(ui) == std::vector<std::string>{"Bass"});
    expect(p.preset_current == p.snap_user);
    return ok;
  });
  chmod(zamp().c_str(), 0755);
  if (status == kCannotChangeUser) GTEST_SKIP() << "cannot change user here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(presetFiles(), std::vector<std::string>{"01 Bass.hkpreset"});
}

// Another host holds the folder: a save, a rename and a delete each return at once, show as
// they will be (a waiting preset marked), travel with the state, and are done at the first
// frame after the folder is free.
TEST_F(UserBankFolder, ABusyFolderDelaysChangesAndLosesNone) {
  UiHarness& ui = openEditor();
  saveAsNew(ui, "Bass");
  saveAsNew(ui, "Keys");
  {
    HeldFolder other(zamp().string());
    ASSERT_TRUE(other.held());
    saveAsNew(ui, "Lead");
    EXPECT_EQ(ui.program.name_edit_slot, -1) << "a busy folder is no refusal";
    clickPresetPill(ui);
    click(ui, categoryRow(ui, 2));
    EXPECT_TRUE(drew(ui, "Lead (not saved)"));
    ui.clickAt(2, 2);
    EXPECT_EQ(statusLine(ui), "The presets folder is busy: saving once it is free");
    // Delete Keys and rename Bass (current after a recall) meanwhile.
    clickPresetPill(ui);
    click(ui, categoryRow(ui, 2));
    click(ui, binOf(ui, 1));
    click(ui, {ui.program.dq_dx + 10, ui.program.dq_by + 10});
    EXPECT_EQ(ui.program.pm_open, 0);
    EXPECT_EQ(shown(ui), (std::vector<std::string>{"Bass", "Lead (waiting)"}));
    // A preset saved and deleted while it waits is simply gone.
    saveAsNew(ui, "Temp");
    EXPECT_EQ(shown(ui), (std::vector<std::string>{"Bass", "Lead (waiting)", "Temp (waiting)"}));
    clickPresetPill(ui);
    click(ui, binOf(ui, 2));
    click(ui, {ui.program.dq_dx + 10, ui.program.dq_by + 10});
    EXPECT_EQ(shown(ui), (std::vector<std::string>{"Bass", "Lead (waiting)"}));
    ui.program.openNameEntryAt(0);  // as the Save menu's Replace row does
    ui.frame();
    typeKeys(ui, {' ', '2', kEnterKey});
    EXPECT_EQ(shown(ui), (std::vector<std::string>{"Bass 2 (waiting)", "Lead (waiting)"}));
    EXPECT_EQ(namesInState(ui), (std::vector<std::string>{"Bass 2", "Lead"}));
    ui.frames(5);
    EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 Bass.hkpreset", "02 Keys.hkpreset"}));
  }
  ui.frame();
  EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 Bass 2.hkpreset", "03 Lead.hkpreset"}));
  EXPECT_EQ(shown(ui), (std::vector<std::string>{"Bass 2", "Lead"}));
  EXPECT_EQ(statusLine(ui), "");
}

// A rename that waits for a busy folder, deleted before it is made: the preset it renames is
// gone with it, at once in the menu and on disk once the folder is free.
TEST_F(UserBankFolder, DeletingARenameThatWaitsDeletesThePresetItRenames) {
  UiHarness& ui = openEditor();
  saveAsNew(ui, "Bass");
  saveAsNew(ui, "Keys");
  {
    HeldFolder other(zamp().string());
    ui.program.openNameEntryAt(0);  // as the Save menu's Replace row does
    ui.frame();
    typeKeys(ui, {' ', '2', kEnterKey});
    EXPECT_EQ(shown(ui), (std::vector<std::string>{"Bass 2 (waiting)", "Keys"}));
    clickPresetPill(ui);
    click(ui, categoryRow(ui, 2));
    click(ui, binOf(ui, 0));
    click(ui, {ui.program.dq_dx + 10, ui.program.dq_by + 10});
    EXPECT_EQ(shown(ui), std::vector<std::string>{"Keys"});
    EXPECT_EQ(namesInState(ui), std::vector<std::string>{"Keys"});
  }
  ui.frame();
  EXPECT_EQ(presetFiles(), std::vector<std::string>{"02 Keys.hkpreset"});
  EXPECT_EQ(shown(ui), std::vector<std::string>{"Keys"});
}

// A Replace opened on a preset that waits, which is then saved into another slot (its own was
// taken meanwhile) before the Replace is confirmed: the Replace follows it there, and no copy
// under the old name stays.
TEST_F(UserBankFolder, AReplaceFollowsAWaitingPresetIntoTheSlotItWasSavedTo) {
  fs::create_directories(zamp());
  UiHarness& ui = openEditor();
  {
    HeldFolder other(zamp().string());
    ASSERT_TRUE(other.held());
    saveAsNew(ui, "Lead");
    ui.program.openNameEntryAt(0);  // as the Save menu's Replace row does
    ui.frame();
  }
  UiHarness& second = openEditor();
  saveAsNew(second, "Bass");  // into slot 0, which the first editor's waiting preset showed in
  ui.frame();
  EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 Bass.hkpreset", "02 Lead.hkpreset"}));
  typeKeys(ui, {' ', '2', kEnterKey});
  EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 Bass.hkpreset", "02 Lead 2.hkpreset"}));
  EXPECT_EQ(shown(ui), (std::vector<std::string>{"Bass", "Lead 2"}));
}

// The delete confirmation of a preset that waited for a busy folder, open while a frame saves
// that preset into another slot than the one it showed in (another editor's preset took that
// one meanwhile): it still names the preset whose bin was pressed, and Delete deletes that one
// and leaves the other. When the preset is deleted elsewhere and its slot taken by another
// before Delete, the confirmation closes and nothing is deleted.
TEST_F(UserBankFolder, ADeleteTakesThePresetWhoseBinWasPressedWhereverItIsNow) {
  for (const bool deletedElsewhere : {false, true}) {
    SCOPED_TRACE(deletedElsewhere ? "deleted elsewhere" : "saved into another slot");
    fs::create_directories(zamp());
    UiHarness& ui = openEditor();
    UiHarness& second = openEditor();
    {
      HeldFolder other(zamp().string());
      ASSERT_TRUE(other.held());
      saveAsNew(ui, "Mine");  // waits, shown in slot 0
      clickPresetPill(ui);
      click(ui, binOf(ui, 0));
      ASSERT_EQ(ui.program.pm_open, 3);
      EXPECT_TRUE(drew(ui, "Delete preset \"Mine\"?"));
    }
    if (deletedElsewhere) {
      ui.frame();  // saved into slot 0
      second.frame();
      second.program.deleteUserPreset(0);
    }
    saveAsNew(second, "Theirs");  // into slot 0 on disk
    ui.frame();
    if (deletedElsewhere) {
      EXPECT_EQ(ui.program.pm_open, 0);
      EXPECT_EQ(presetFiles(), std::vector<std::string>{"01 Theirs.hkpreset"});
    } else {
      EXPECT_EQ(presetFiles(),
                (std::vector<std::string>{"01 Theirs.hkpreset", "02 Mine.hkpreset"}));
      EXPECT_TRUE(drew(ui, "Delete preset \"Mine\"?"));
      click(ui, {ui.program.dq_dx + 10, ui.program.dq_by + 10});
      EXPECT_EQ(ui.program.pm_open, 0);
    }
    EXPECT_EQ(presetFiles(), std::vector<std::string>{"01 Theirs.hkpreset"});
    EXPECT_EQ(shown(ui), std::vector<std::string>{"Theirs"});
    editors.clear();
    fs::remove_all(zamp());
  }
}

// A press on the User list that a frame changed after it was drawn (a waiting preset saved into
// another slot, another editor's preset in the one it showed in, the line on the busy folder
// gone) does nothing: neither the bin nor the row of the preset now under the mouse, which the
// user never saw there. The next press, on the list as drawn anew, acts.
TEST_F(UserBankFolder, APressOnAUserListThatChangedSinceItWasDrawnDoesNothing) {
  // A row near the list's right edge, which stays where it is as the list narrows.
  const auto rowAt = [](UiHarness& ui, int i) { return Point{binOf(ui, i).x - 40, binOf(ui, i).y}; };
  for (const bool onBin : {true, false}) {
    SCOPED_TRACE(onBin ? "bin" : "row");
    fs::create_directories(zamp());
    UiHarness& ui = openEditor();
    UiHarness& second = openEditor();
    ui.setSlider(1, 11);
    {
      HeldFolder other(zamp().string());
      saveAsNew(ui, "Mine");
      clickPresetPill(ui);  // the list shows Mine in its first row
      ASSERT_EQ(ui.program.pm_cat, 2);
    }
    second.setSlider(1, 22);
    saveAsNew(second, "Theirs");
    ui.setSlider(1, 33);
    click(ui, onBin ? binOf(ui, 0) : rowAt(ui, 0));  // its frame saves Mine into slot 1
    EXPECT_EQ(ui.program.pm_open, 1);
    EXPECT_EQ(ui.slider(1), 33) << "nothing recalled";
    EXPECT_EQ(shown(ui), (std::vector<std::string>{"Theirs", "Mine"}));
    click(ui, onBin ? binOf(ui, 1) : rowAt(ui, 1));
    if (onBin) {
      EXPECT_EQ(ui.program.pm_open, 3);
      EXPECT_EQ(ui.program.pm_del, 1);
    } else {
      EXPECT_EQ(ui.slider(1), 11);
    }
    editors.clear();
    fs::remove_all(zamp());
  }
}

// A project that holds a preset on disk, loaded while another host holds the folder, then that
// preset deleted: the project's copy, which waited to be merged, goes with it, and nothing
// brings it back once the folder is free.
TEST_F(UserBankFolder, DeletingAPresetAProjectBroughtAgainDeletesItsWaitingCopyToo) {
  UiHarness& ui = openEditor();
  saveAsNew(ui, "Bass");
  const std::string project = ui.instance.saveSerializedState();
  {
    HeldFolder other(zamp().string());
    ui.loadState(project);
    ui.frame();
    EXPECT_EQ(shown(ui), std::vector<std::string>{"Bass"});
    clickPresetPill(ui);
    click(ui, categoryRow(ui, 2));
    click(ui, binOf(ui, 0));
    click(ui, {ui.program.dq_dx + 10, ui.program.dq_by + 10});
    EXPECT_TRUE(shown(ui).empty());
  }
  ui.frames(3);
  EXPECT_TRUE(presetFiles().empty());
  EXPECT_TRUE(shown(ui).empty());
}

// The current preset deleted in another editor, whose slot another preset then takes (at once,
// or a frame later): that preset is not the current one here, so the Save menu's Replace never
// names it.
TEST_F(UserBankFolder, APresetThatTakesTheCurrentPresetsSlotIsNotCurrent) {
  for (const bool frameBetween : {false, true}) {
    SCOPED_TRACE(frameBetween ? "a frame between" : "at once");
    UiHarness& ui = openEditor();
    UiHarness& second = openEditor();
    saveAsNew(ui, "Bass");
    ASSERT_EQ(ui.program.preset_current, ui.program.snap_user);
    second.frame();
    second.program.deleteUserPreset(0);
    if (frameBetween) ui.frame();
    saveAsNew(second, "Theirs");  // into slot 0
    ui.frame();
    EXPECT_EQ(shown(ui), std::vector<std::string>{"Theirs"});
    EXPECT_NE(ui.program.preset_current, ui.program.snap_user);
    clickSave(ui);
    EXPECT_NE(ui.program.pm_open, 2) << "no Replace of \"Theirs\"";
    editors.clear();
    fs::remove_all(zamp());
  }
}

// A Replace whose preset another editor deletes while the dialog is open, and whose slot another
// preset then takes: the Replace saves the settings as a new preset and leaves that one.
TEST_F(UserBankFolder, AReplaceOfAPresetDeletedElsewhereLeavesThePresetInItsSlot) {
  UiHarness& ui = openEditor();
  UiHarness& second = openEditor();
  saveAsNew(ui, "Bass");
  ui.program.openNameEntryAt(0);  // as the Save menu's Replace row does
  ui.frame();
  second.frame();
  second.program.deleteUserPreset(0);
  saveAsNew(second, "Theirs");  // into slot 0
  typeKeys(ui, {' ', '2', kEnterKey});
  EXPECT_EQ(presetFiles(), (std::vector<std::string>{"01 Theirs.hkpreset", "02 Bass 2.hkpreset"}));
  EXPECT_EQ(shown(ui), (std::vector<std::string>{"Theirs", "Bass 2"}));
  EXPECT_EQ(ui.program.preset_current, ui.program.snap_user + 1);
}

// A project loaded while another host holds the folder: its presets are shown and saved with
// the state, no frame drops them, and they are written once the folder is free.
TEST_F(UserBankFolder, AProjectsPresetsWaitForABusyFolderAndAreWrittenLater) {
  Blob state;
  state.add({-7342, 0, 3, 1, 0, 0, 0, 0, 0, 0, 1, 1, 3});
  std::vector<double> sliders = defaultSliders();
  for (int k : {0, 1, 2}) {
    sliders[0] = 40 + k;
    state.add(2 + k).record(sliders);
  }
  state.add({-7343, 3, 0}).name("One").add(1).name("Two").add(2).name("Three");
  fs::create_directories(zamp());
  UiHarness& ui = openEditor();
  {
    HeldFolder other(zamp().string());
    ui.loadState(state.bytes());
    ui.frames(10);
    EXPECT_EQ(shown(ui),
              (std::vector<std::string>{"One (waiting)", "Two (waiting)", "Three (waiting)"}));
    EXPECT_EQ(ui.program.preset_current, 3);
    EXPECT_EQ(namesInState(ui), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_TRUE(presetFiles().empty());
  }
  ui.program.deferredWork();  // the shell's timer, with or without the editor
  EXPECT_EQ(presetFiles(),
            (std::vector<std::string>{"01 One.hkpreset", "02 Two.hkpreset", "03 Three.hkpreset"}));
  EXPECT_EQ(shown(ui), (std::vector<std::string>{"One", "Two", "Three"}));
}

// Presets a state brings into a bank whose 98 slots are used wait: the state keeps them, the
// menu says so, and each takes a slot as soon as one is free.
TEST_F(UserBankFolder, PresetsWithoutAFreeSlotWaitInTheStateUntilOneIsFree) {
  UiHarness& full = openEditor();
  for (int k = 0; k < 98; ++k) {
    full.setSlider(1, k);
    full.program.name_edit_slot = k;
    full.program.commitNameEntry();
    full.program.saveCommittedUserPreset();
  }
  ASSERT_EQ(presetFiles().size(), 98u);
  Blob state;
  state.add({-7342, 0, -1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 2});
  std::vector<double> sliders = defaultSliders();
  for (int k : {0, 1}) {
    sliders[0] = 99.5 - k;
    state.add(2 + k).record(sliders);
  }
  state.add({-7343, 2, 0}).name("Extra A").add(1).name("Extra B");

  UiHarness& ui = openEditor();
  ui.loadState(state.bytes());
  EXPECT_EQ(ui.program.firstFreeUserSlot(), -1);
  EXPECT_EQ(statusLine(ui), "2 more wait for a free place");
  const std::string saved = ui.instance.saveSerializedState();
  {
    // A fresh instance, as the project opens again, keeps them waiting too.
    UiHarness again;
    again.loadState(saved);
    EXPECT_EQ(again.program.bankWork.waitingForRoom(), 2);
    EXPECT_EQ(again.instance.saveSerializedState(), saved);
  }
  ui.program.deleteUserPreset(40);
  EXPECT_EQ(presetFiles().size(), 98u);
  EXPECT_EQ(label(ui, 40), "Extra A");
  EXPECT_EQ(statusLine(ui), "1 more wait for a free place");
}

// The presets folder removed while the host runs: an undo (a snapshot recall) and a first
// frame follow the files, and nothing is written back.
TEST_F(UserBankFolder, AFolderRemovedByHandStaysEmptyAfterAnUndo) {
  UiHarness& ui = openEditor();
  saveAsNew(ui, "Bass");
  saveAsNew(ui, "Keys");
  ui.program.ser_quick = 1;
  const std::string snapshot = ui.instance.saveSerializedState();
  ui.program.ser_quick = 0;
  fs::remove_all(zamp());
  ui.program.ser_quick = 1;
  ui.loadState(snapshot);
  ui.program.ser_quick = 0;
  ui.frames(3);
  EXPECT_FALSE(fs::exists(zamp()));
  EXPECT_TRUE(shown(ui).empty());
  UiHarness& later = openEditor();
  EXPECT_TRUE(shown(later).empty());
  EXPECT_FALSE(fs::exists(zamp()));
}

}  // namespace
}  // namespace effect_test
