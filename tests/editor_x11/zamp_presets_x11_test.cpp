// ZAMP's user presets as a host and its user meet them: the built bundle loaded through the
// host library, its editor open in a host window on a private Xvfb server, the user at the X
// server, and the presets folder held by another host, refusing writes, changed from outside.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host_editor_test.h"
#include "tests/runtime/temp_folder.h"
#include "tests/support/file_traps.h"
#include "tests/support/folder_refusals.h"
#include "tests/support/state_chunk.h"
#include "tests/support/zamp_state_chunk.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The effect's own interface at 100 %: the preset pill, the Save button, the first row of the
// preset menu's user list, and the Depth knob.
constexpr int kPillX = 337, kSaveX = 411, kHeaderY = 18;
constexpr int kFirstUserRowX = 378, kFirstUserRowY = 85, kFirstUserBinX = 476;
constexpr int kDeleteX = 338, kDeleteY = 212;  // the delete confirmation's Delete button
constexpr int kDepthX = 90, kDepthY = 100;
constexpr uint32_t kReturnKey = 0xff0d;

using testing_support::put32;
using testing_support::chunkWithUserPresets;
using testing_support::kDefaultSliders;

// A preset file as another program of the module writes it: Depth at depth, the name inside.
void writePresetFile(const fs::path& path, const std::string& name, double depth) {
    std::vector<double> values(96, 0.0);
    values[0] = 1;
    for (int n = 0; n < 31; ++n) values[size_t(1 + n)] = n == 0 ? depth : kDefaultSliders[n];
    for (size_t i = 0; i < name.size(); ++i) values[32 + i] = double(uint8_t(name[i]));
    std::vector<char> bytes = {'H', 'L', 'V', 'K', 'P', 'R', 'E', '1'};
    put32(bytes, 96);
    for (double v : values) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        put32(bytes, uint32_t(bits));
        put32(bytes, uint32_t(bits >> 32));
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The names of the user presets a saved chunk holds (its names part).
std::vector<std::string> presetNamesIn(const std::vector<char>& chunk) {
    const auto word = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(chunk.at(at + i))) << (8 * i);
        return v;
    };
    const auto value = [&](size_t at) {
        const uint32_t bits = word(at);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    size_t at = 12 + 12 * size_t(word(12)) + 4;  // past the magic, version and sliders
    const size_t end = at + 4 + word(at);
    at += 4 + 4 * 12;
    at += 4 + 4 * 33 * size_t(value(at));  // the records
    std::vector<std::string> names;
    if (at + 8 > end || value(at) != -7343.f) return names;
    const size_t count = size_t(value(at + 4));
    at += 8;
    for (size_t e = 0; e < count; ++e, at += 4 * 65) {
        std::string name;
        for (size_t i = 0; i < 64 && value(at + 4 * (1 + i)) > 0; ++i)
            name += char(int(value(at + 4 * (1 + i))));
        names.push_back(name);
    }
    return names;
}

class ZampPresetsOnX11 : public testing_support::HostEditorTest {
protected:
    void SetUp() override {
        HostEditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setenv("HALVIK_PRESETS_DIR", presets.path().c_str(), 1);
        setenv("JSFX_GMEM_DIR", presets.file("gmem").c_str(), 1);
        load(ZAMP_BUNDLE);
    }
    void TearDown() override {
        HostEditorTest::TearDown();
        unsetenv("HALVIK_PRESETS_DIR");
        unsetenv("JSFX_GMEM_DIR");
    }

    void open() {
        HostEditorTest::open();
        loop().run(300);  // the first frames
    }
    void clickAt(int x, int y) {
        client.press(child, x, y);
        loop().run(80);
        client.release(child, x, y);
        loop().run(80);
    }
    void type(const std::string& text) {
        for (char c : text) client.typeKey(child, c);
        loop().run(100);
    }
    void pressReturn() {
        client.userKey(child, kReturnKey);
        loop().run(150);
    }
    std::vector<std::string> savedPresetNames() {
        std::vector<char> chunk;
        EXPECT_TRUE(plugin->saveState(&chunk));
        return presetNamesIn(chunk);
    }
    fs::path zamp() const { return fs::path(presets.path()) / "ZAMP"; }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(zamp(), ec))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempFolder presets;
};

// A project loaded while another host holds the presets folder (stopped in a debugger, say):
// the load does not wait for it, the editor's frames keep the project's presets, the state
// saved meanwhile holds them, and they are written once the folder is free.
TEST_F(ZampPresetsOnX11, AProjectLoadedWhileAnotherHostHoldsTheFolderKeepsItsPresets) {
    fs::create_directories(zamp());
    const std::vector<char> chunk = chunkWithUserPresets({"One", "Two", "Three"});
    {
        testing_support::HeldFolder other(zamp().string());
        ASSERT_TRUE(other.held());
        const Clock::time_point start = Clock::now();
        ASSERT_EQ(plugin->loadState(chunk), Steinberg::kResultOk);
        // A bound for a load that waits on the other host; a passing one takes milliseconds.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        ASSERT_NO_FATAL_FAILURE(open());
        loop().run(500);
        std::vector<char> saved;
        ASSERT_TRUE(plugin->saveState(&saved));
        EXPECT_EQ(saved, chunk);
        EXPECT_TRUE(files().empty());
    }
    EXPECT_TRUE(runUntil([&] { return files().size() == 3; }));
    EXPECT_EQ(files(), (std::vector<std::string>{"01 One.hkpreset", "02 Two.hkpreset",
                                                 "03 Three.hkpreset"}));
    EXPECT_EQ(savedPresetNames(), (std::vector<std::string>{"One", "Two", "Three"}));
}

// A Save that the disk cannot take: nothing is saved or kept as saved, the dialog stays, and
// its Save goes through once there is room.
TEST_F(ZampPresetsOnX11, ASaveTheDiskCannotTakeIsNeitherKeptNorShownAndGoesThroughLater) {
    ASSERT_NO_FATAL_FAILURE(open());
    clickAt(kSaveX, kHeaderY);  // no user preset is current: the name dialog
    type("lead");
    {
        testing_support::FullDisk full;
        pressReturn();
        loop().run(200);
    }
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(savedPresetNames().empty());
    pressReturn();  // the dialog is still open with the name
    EXPECT_TRUE(runUntil([&] { return !files().empty(); }));
    EXPECT_EQ(files(), std::vector<std::string>{"01 lead.hkpreset"});
    EXPECT_EQ(savedPresetNames(), std::vector<std::string>{"lead"});
}

// The presets folder removed while the host runs, then the host's undo: nothing is written
// back, and the presets are gone from the state too.
TEST_F(ZampPresetsOnX11, AnUndoAfterTheFolderWasRemovedWritesNothingBack) {
    ASSERT_EQ(plugin->loadState(chunkWithUserPresets({"One", "Two"})), Steinberg::kResultOk);
    // A loaded machine may leave the second file to the next tick's step.
    ASSERT_TRUE(runUntil([&] { return files().size() == 2; }));
    const vsthost::ParameterDescription* editState = plugin->findParameter("Edit state");
    ASSERT_TRUE(editState);
    ASSERT_NO_FATAL_FAILURE(open());
    const double beforeDrag = plugin->controller()->getParamNormalized(editState->id);
    // A drag of the Depth knob: one undo step.
    client.motion(child, kDepthX, kDepthY, 0);
    client.press(child, kDepthX, kDepthY);
    for (int up = 1; up <= 30; ++up) {
        client.motion(child, kDepthX, kDepthY - up, vsthost::kButton1Held);
        loop().run(10);
    }
    client.release(child, kDepthX, kDepthY - 30);
    double key = 0;
    ASSERT_TRUE(runUntil([&] {
        for (const auto& e : plugin->handler().edits())
            if (e.kind == vsthost::ComponentHandler::Kind::Perform && e.id == editState->id)
                key = e.normalized;
        return key > beforeDrag;
    }));
    fs::remove_all(zamp());
    EXPECT_EQ(plugin->controller()->setParamNormalized(editState->id, beforeDrag),
              Steinberg::kResultOk);
    loop().run(300);
    EXPECT_FALSE(fs::exists(zamp()));
    EXPECT_TRUE(savedPresetNames().empty());
}

// A preset another program put into the folder shows when the preset menu opens; a Save
// after the current preset's file was deleted outside names a new preset.
TEST_F(ZampPresetsOnX11, TheMenuAndSaveShowWhatTheFolderHoldsWhenTheyOpen) {
    ASSERT_EQ(plugin->loadState(chunkWithUserPresets({"Mine"})), Steinberg::kResultOk);
    ASSERT_NO_FATAL_FAILURE(open());
    writePresetFile(zamp() / "02 Elsewhere.hkpreset", "Elsewhere", 70);
    loop().run(200);
    EXPECT_EQ(savedPresetNames(), std::vector<std::string>{"Mine"}) << "frames read no files";
    clickAt(kPillX, kHeaderY);
    EXPECT_EQ(savedPresetNames(), (std::vector<std::string>{"Mine", "Elsewhere"}));
    clickAt(kFirstUserRowX, kFirstUserRowY);  // "Mine" again, the current preset

    fs::remove(zamp() / "01 Mine.hkpreset");
    clickAt(kSaveX, kHeaderY);
    pressReturn();  // an empty name: "User" and the slot number
    EXPECT_TRUE(runUntil([&] { return files().size() == 2; }));
    EXPECT_EQ(files(), (std::vector<std::string>{"01 User 1.hkpreset", "02 Elsewhere.hkpreset"}));
}

// Three hosts on one presets folder, the user at this one's editor: another host holds the
// folder while the user saves "mine", which waits and shows in the first slot, and presses its
// bin; the other host lets go and a third one writes "Theirs" into the first slot; the frames
// that follow save "mine" into the second. Delete deletes "mine" there and leaves "Theirs".
TEST_F(ZampPresetsOnX11, DeleteTakesThePresetWhoseBinWasPressedWhereverItWasSaved) {
    fs::create_directories(zamp());
    ASSERT_NO_FATAL_FAILURE(open());
    {
        testing_support::FolderHeldByAnotherProcess other(zamp().string());
        ASSERT_TRUE(other.held());
        clickAt(kSaveX, kHeaderY);  // no user preset is current: the name dialog
        type("mine");
        pressReturn();
        clickAt(kPillX, kHeaderY);  // the preset menu, on the User list: "mine" is current
        clickAt(kFirstUserBinX, kFirstUserRowY);
        EXPECT_TRUE(files().empty());
    }
    ASSERT_TRUE(testing_support::succeedsInChildWithin(20, [&] {
        const sys::FolderLock third(zamp().string(), 5);
        if (!third.locked()) return false;
        writePresetFile(zamp() / "01 Theirs.hkpreset", "Theirs", 70);
        return true;
    }));
    EXPECT_TRUE(runUntil([&] { return files().size() == 2; }));
    EXPECT_EQ(files(), (std::vector<std::string>{"01 Theirs.hkpreset", "02 mine.hkpreset"}));
    clickAt(kDeleteX, kDeleteY);
    EXPECT_EQ(files(), std::vector<std::string>{"01 Theirs.hkpreset"});
    EXPECT_EQ(savedPresetNames(), std::vector<std::string>{"Theirs"});
}

}  // namespace
