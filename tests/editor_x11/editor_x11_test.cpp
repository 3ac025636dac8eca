// The editor as a Linux host sees it: the built bundles loaded through the host library, the
// editor attached to a real parent window on a private Xvfb server, its pixels read back from
// the server and its input sent through the server.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "gfx_probe_program.h"
#include "host/editor_window.h"
#include "host/module.h"
#include "host/plugin.h"
#include "host/process_block.h"
#include "jsfx/gfx/gfx_context.h"
#include "tests/runtime/temp_folder.h"
#include "tests/support/private_x_server.h"
#include "vst/popup_menu.h"
#include "host/x11_client.h"
#include "host_editor_test.h"

namespace {

using Kind = vsthost::ComponentHandler::Kind;
using Steinberg::ViewRect;


// The picture the probe draws for a slider value at a size and zoom, made here with the same
// program and runtime, as 0x00RRGGBB.
std::vector<uint32_t> expectedPicture(int width, int height, double knob, double zoom) {
    gfx_probe::GfxProbe_Program program;
    jsfx::GfxContext gfx;
    program.gfxContext = &gfx;
    program.slider1 = knob;
    program.gfx_zoom = zoom;
    gfx.beginFrame(program, width, height, 1.0);
    program.onGfx();
    gfx.endFrame();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                gfx.framebufferBits()[size_t(y) * size_t(gfx.framebufferRowSpan()) + size_t(x)] & 0xFFFFFFu;
    return pixels;
}

// The effect's own interface at 100 %: the Depth knob's centre, and the drag that takes
// Depth from its default 30 % up by half a percent per pixel.
constexpr int kZampDepthX = 90, kZampDepthY = 100, kZampDragUp = 40;

class EditorOnX11 : public testing_support::HostEditorTest {
protected:
    explicit EditorOnX11(const std::string& screen = "1280x1024x24") : HostEditorTest(screen) {}

    void TearDown() override {
        stopAudio = true;
        if (audio.joinable()) audio.join();
        HostEditorTest::TearDown();
    }

    // The audio thread runs the same program while the editor works on it, as in a host.
    void startAudio() {
        ASSERT_EQ(plugin->setupProcessing(48000, 256), Steinberg::kResultOk);
        ASSERT_EQ(plugin->setActive(true), Steinberg::kResultOk);
        ASSERT_EQ(plugin->setProcessing(true), Steinberg::kResultOk);
        vsthost::BlockLayout layout;
        layout.maxSamples = 256;
        layout.inputChannels = plugin->audioChannels(Steinberg::Vst::kInput);
        layout.outputChannels = plugin->audioChannels(Steinberg::Vst::kOutput);
        block = std::make_unique<vsthost::ProcessBlock>(layout);
        audio = std::thread([this] {
            while (!stopAudio) {
                block->process(*plugin->processor(), 256);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    std::pair<int, int> childSize() {
        int w, h;
        client.size(child, &w, &h);
        return {w, h};
    }
    std::pair<int, int> parentSize() {
        int w, h;
        editor->parentSize(&w, &h);
        return {w, h};
    }
    // Runs the loop until the host window, which the editor fills, shows exactly the probe's
    // picture as the server reads it back.
    bool showsPicture(double knob, double zoom) {
        int w = 0, h = 0;
        client.size(child, &w, &h);
        EXPECT_EQ(parentSize(), std::make_pair(w, h));
        const std::vector<uint32_t> expected = expectedPicture(w, h, knob, zoom);
        std::vector<uint32_t> shown;
        return runUntil([&] {
            int cw, ch;
            return editor->capture(&shown, &cw, &ch) && shown == expected;
        });
    }
    // Runs the loop until the host window shows a drawn interface (many colours) whose lowest
    // tenth, where the effect's footer lies, is drawn too: the effect fills the whole window.
    bool showsInterfaceDownToTheFooter() {
        std::vector<uint32_t> shown;
        return runUntil([&] {
            int w = 0, h = 0;
            if (!editor->capture(&shown, &w, &h) || h < 10) return false;
            const auto footer = shown.begin() + ptrdiff_t(w) * (h - h / 10);
            return std::set<uint32_t>(shown.begin(), footer).size() > 100 &&
                   std::set<uint32_t>(footer, shown.end()).size() > 20;
        });
    }
    // While the menu's modal loop runs inside @gfx this thread is busy in the host's loop, so a
    // second connection plays the user: it waits for the menu and clicks its second item.
    // Whether the host heard of the choice (slider 2 at 0.2) and the menu closed.
    // Whether the host heard of such an edit, from its edit number `from` on.
    bool editSeen(Kind kind, Steinberg::Vst::ParamID id, size_t from = 0) {
        const auto edits = plugin->handler().edits();
        for (size_t i = from; i < edits.size(); ++i)
            if (edits[i].kind == kind && edits[i].id == id) return true;
        return false;
    }
    double lastPerformed(Steinberg::Vst::ParamID id, size_t from = 0) {
        return lastPerformedBy(*plugin, id, from);
    }
    static double lastPerformedBy(vsthost::Plugin& of, Steinberg::Vst::ParamID id, size_t from = 0) {
        const auto edits = of.handler().edits();
        double value = -1;
        for (size_t i = from; i < edits.size(); ++i)
            if (edits[i].kind == Kind::Perform && edits[i].id == id) value = edits[i].normalized;
        return value;
    }
    // Drags ZAMP's Depth knob up from before, its value, until the host has heard of a rise by
    // more than 15 % of the range and of the gesture's end.
    void dragZampDepthUp(Steinberg::Vst::ParamID depth, double before) {
        const size_t from = plugin->handler().edits().size();
        const auto performedSince = [&] { return lastPerformed(depth, from); };
        client.motion(child, kZampDepthX, kZampDepthY, 0);
        client.press(child, kZampDepthX, kZampDepthY);
        // The knob follows the mouse from where a frame first saw it held: creep up a pixel at a
        // time, still on the knob, until the host hears of a change, then make the rest of the drag.
        for (int up = 1; up <= 15 && performedSince() < 0; ++up) {
            client.motion(child, kZampDepthX, kZampDepthY - up, vsthost::kButton1Held);
            runUntil([&] { return performedSince() >= 0; }, 100);
        }
        ASSERT_GT(performedSince(), before) << "the knob took the drag";
        client.motion(child, kZampDepthX, kZampDepthY - kZampDragUp, vsthost::kButton1Held);
        ASSERT_TRUE(runUntil([&] { return performedSince() > before + 0.15; }));
        client.release(child, kZampDepthX, kZampDepthY - kZampDragUp);
        ASSERT_TRUE(runUntil([&] { return editSeen(Kind::End, depth, from); }));
    }
    // The middle of row n (from 0) of the probe's menu, in the menu's window.
    static int menuRowMiddle(int n) {
        return jsfx::vst3::kMenuBorder + jsfx::vst3::kMenuPadding + n * jsfx::vst3::kMenuRowHeight +
               jsfx::vst3::kMenuRowHeight / 2;
    }
    // openMenu makes the probe open its menu. While the menu's modal loop runs inside @gfx this
    // thread is busy in the host's loop, so a second connection plays the user: it waits for the
    // menu and does pick on it. True when the menu showed and the choice reached the host.
    bool pickInMenu(const std::function<void()>& openMenu,
                    const std::function<void(vsthost::X11Client&, vsthost::XWindow)>& pick) {
        std::atomic<bool> picked{false};
        std::thread user([&] {
            vsthost::X11Client hand;
            for (int i = 0; i < 1500 && !picked; ++i) {
                if (vsthost::XWindow menu = hand.findPopup()) {
                    pick(hand, menu);
                    picked = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        openMenu();
        const bool chosen = runUntil([&] { return lastPerformed(2) > 0; });
        user.join();
        return picked && chosen;
    }
    // The 'm' key opens the probe's menu; a click picks its second item, whose choice reaches
    // the host, and the menu closes.
    void chooseSecondMenuItem() {
        ASSERT_TRUE(pickInMenu([&] { client.typeKey(child, 'm'); },
                               [](vsthost::X11Client& hand, vsthost::XWindow menu) {
                                   hand.press(menu, 20, menuRowMiddle(1));
                                   hand.release(menu, 20, menuRowMiddle(1));
                               }));
        EXPECT_NEAR(lastPerformed(2), 0.2, 1e-12) << "Beta is item 2";
        EXPECT_TRUE(runUntil([&] { return client.findPopup() == 0; })) << "the menu closed";
    }

    std::unique_ptr<vsthost::ProcessBlock> block;
    std::atomic<bool> stopAudio{false};
    std::thread audio;
};

TEST_F(EditorOnX11, OpensInTheHostsWindowAndShowsTheFrameBuffer) {
    load(GFXPROBE_BUNDLE);
    open();
    EXPECT_EQ(editor->viewSize().getWidth(), 496);
    EXPECT_EQ(editor->viewSize().getHeight(), 380);
    EXPECT_EQ(parentSize(), std::make_pair(496, 380));
    EXPECT_EQ(childSize(), std::make_pair(496, 380));
    EXPECT_TRUE(showsPicture(0.5, 1.0));
    EXPECT_EQ(loop().eventHandlerCount(), 1u) << "the window connection is watched";
    editor.reset();
    EXPECT_EQ(loop().eventHandlerCount(), 0u);
    EXPECT_EQ(loop().timerCount(), 1u) << "only the controller's timer is left";
}

// A host that embeds through XEmbed (the SDK's editorhost) reads the child's _XEMBED_INFO as
// soon as the server reports the window made, and gives up without it.
TEST_F(EditorOnX11, TheEditorsWindowIsAnXEmbedClientWhenTheHostFirstSeesIt) {
    load(ZAMP_BUNDLE);
    open();
    ASSERT_TRUE(runUntil([&] { return editor->childCreated().window != 0; })) << "the host saw the window made";
    const vsthost::EditorWindow::ChildCreated& made = editor->childCreated();
    EXPECT_EQ(made.window, child);
    ASSERT_NE(made.xembedInfoAtom, 0u);
    EXPECT_EQ(made.propertyType, made.xembedInfoAtom) << "_XEMBED_INFO is of type _XEMBED_INFO";
    EXPECT_EQ(made.propertyFormat, 32);
    EXPECT_EQ(made.propertyValues, (std::vector<uint32_t>{0, 0})) << "version 0, flags 0";
    EXPECT_TRUE(showsInterfaceDownToTheFooter()) << "the editor maps and shows itself";
}

TEST_F(EditorOnX11, ADragIsAnEditOfTheHostAndTheHostsUndoTakesItBack) {
    load(GFXPROBE_BUNDLE);
    ASSERT_NO_FATAL_FAILURE(startAudio());
    open();
    ASSERT_TRUE(showsPicture(0.5, 1.0));

    const gfx_probe::Box knob = gfx_probe::knobBox(496, 380);
    const int x = knob.left + 10, y = knob.top + 100;
    client.press(child, x, y);
    ASSERT_TRUE(runUntil([&] { return editSeen(Kind::Begin, 1); })) << "the effect took the press";
    client.motion(child, x, y - 38, vsthost::kButton1Held);
    ASSERT_TRUE(runUntil([&] { return lastPerformed(1) > 0.69; }));
    client.release(child, x, y - 38);
    ASSERT_TRUE(runUntil([&] { return editSeen(Kind::End, 1); }));
    EXPECT_NEAR(lastPerformed(1), 0.7, 1e-12);
    EXPECT_TRUE(editSeen(Kind::Begin, 1));
    EXPECT_NEAR(lastPerformed(1001), 1 / 65535.0, 1e-12) << "the finished drag is one undo step";
    EXPECT_TRUE(plugin->handler().dirty());
    EXPECT_TRUE(showsPicture(0.7, 1.0));

    // The host's undo: "Edit state" goes back to the key before the drag.
    EXPECT_EQ(plugin->controller()->setParamNormalized(1001, 0.0), Steinberg::kResultOk);
    EXPECT_EQ(plugin->controller()->getParamNormalized(1), 0.5);
    EXPECT_TRUE(showsPicture(0.5, 1.0));
}

TEST_F(EditorOnX11, TheWindowFollowsTheEffectsZoomAndTheHostsScale) {
    load(GFXPROBE_BUNDLE);
    open();
    ASSERT_TRUE(showsPicture(0.5, 1.0));
    client.typeKey(child, 'z');  // the probe asks for zoom 1.5
    ASSERT_TRUE(runUntil([&] { return childSize() == std::make_pair(744, 570); }));
    EXPECT_EQ(parentSize(), std::make_pair(744, 570));
    EXPECT_GE(editor->resizeRequests(), 1);
    EXPECT_TRUE(showsPicture(0.5, 1.5));
    std::ifstream file(prefs.file("Gfx Probe-ui-scale.txt"));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1.5\n");

    client.typeKey(child, 'x');  // back to 1
    ASSERT_TRUE(runUntil([&] { return childSize() == std::make_pair(496, 380); }));

    // The user makes the host window tiny: the editor keeps its minimum.
    const ViewRect r = editor->resizeTo(100, 100);
    EXPECT_EQ(r.getWidth(), 248);
    EXPECT_EQ(r.getHeight(), 190);
    ASSERT_TRUE(runUntil([&] { return childSize() == std::make_pair(248, 190); }));
    EXPECT_TRUE(showsPicture(0.5, 1.0));

    // A content scale of 2 doubles the window; the effect draws at zoom 2 into its pixels.
    editor->resizeTo(496, 380);
    ASSERT_TRUE(editor->setContentScale(2.0f));
    ASSERT_TRUE(runUntil([&] { return childSize() == std::make_pair(992, 760); }));
    EXPECT_EQ(parentSize(), std::make_pair(992, 760));
    EXPECT_TRUE(showsPicture(0.5, 2.0));
}

TEST_F(EditorOnX11, ReopensAtTheSizeItHadWhenItClosed) {
    load(GFXPROBE_BUNDLE);
    open();
    editor->resizeTo(600, 400);
    editor.reset();
    open();
    EXPECT_EQ(childSize(), std::make_pair(600, 400));
    EXPECT_EQ(parentSize(), std::make_pair(600, 400));
}

TEST_F(EditorOnX11, AChoiceInThePopUpMenuReachesTheHost) {
    load(GFXPROBE_BUNDLE);
    open();
    ASSERT_TRUE(showsPicture(0.5, 1.0));
    chooseSecondMenuItem();
}

TEST_F(EditorOnX11, AKeyPassedToAHostThatHandsKeysBackGoesUpOnce) {
    load(GFXPROBE_BUNDLE);
    open();
    ASSERT_TRUE(showsPicture(0.5, 1.0));
    editor->handKeysBack();
    // F12 means nothing to the effect, Space it takes; both go on to the host.
    constexpr uint32_t kF12 = 0xFFC9, kSpace = 0x20;
    int expected = 0;
    for (const uint32_t keysym : {kF12, kSpace}) {
        client.userKey(child, keysym);
        expected += 2;
        ASSERT_TRUE(runUntil([&] { return editor->keysHandedBack() >= expected; })) << keysym;
        loop().run(300);
        EXPECT_EQ(editor->keysHandedBack(), expected)
            << "one press and one release reach the host; what it hands back stays in the editor";
    }
}

TEST_F(EditorOnX11, AMenuOpenedDuringAPressEndsThePressAndTheEditItBegan) {
    load(GFXPROBE_BUNDLE);
    open();
    ASSERT_TRUE(showsPicture(0.5, 1.0));
    // The menu grabs the pointer while the button that opened it is still down: the release
    // and the choice go to the menu.
    const gfx_probe::Box button = gfx_probe::menuButtonBox(496, 380);
    ASSERT_TRUE(pickInMenu(
        [&] {
            client.userPointer(child, button.left + 5, button.top + 5);
            client.userButton(true);
        },
        [](vsthost::X11Client& hand, vsthost::XWindow menu) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its grab is in place
            hand.userButton(false);
            hand.userPointer(menu, 20, menuRowMiddle(1));
            hand.userButton(true);
            hand.userButton(false);
        }));
    EXPECT_NEAR(lastPerformed(2), 0.2, 1e-12) << "Beta is item 2";
    EXPECT_TRUE(runUntil([&] { return editSeen(Kind::End, 2); })) << "the chosen slider's edit ends";

    // Plain hovering over the knob, then up across it, drags nothing.
    const gfx_probe::Box knob = gfx_probe::knobBox(496, 380);
    for (int up : {0, 20, 40}) {
        client.userPointer(child, knob.left + 10, knob.top + 100 - up);
        loop().run(100);
    }
    EXPECT_FALSE(editSeen(Kind::Begin, 1));
    EXPECT_EQ(plugin->controller()->getParamNormalized(1), 0.5);
}

TEST_F(EditorOnX11, AWidthBeyondWhatXCarriesOpensAtTheLargestWindow) {
    load(GFXPROBE_BUNDLE);
    open();
    editor->resizeTo(70000, 190);
    editor.reset();
    open();  // at the remembered 70000 x 190
    EXPECT_EQ(childSize(), std::make_pair(32767, 190));
}

TEST_F(EditorOnX11, DroppedFilesReachTheEffect) {
    load(GFXPROBE_BUNDLE);
    open();
    ASSERT_TRUE(showsPicture(0.5, 1.0));
    client.startDrag(child, 50, 60,
                     "file:///music/a.wav\r\nhttp://example.org/b.wav\r\nfile:///music/c%20d.wav\r\n");
    loop().run(100);
    // Only the drag's source speaks for it: another program's "leave" changes nothing.
    vsthost::X11Client stranger;
    stranger.strayLeave(child);
    loop().run(100);
    client.drop();
    ASSERT_TRUE(runUntil([&] { return client.dropFinished(); }));
    EXPECT_TRUE(client.statusAccepted());
    EXPECT_TRUE(client.dropAccepted());
    ASSERT_TRUE(runUntil([&] { return lastPerformed(3) > 0; }));
    EXPECT_NEAR(lastPerformed(3), 0.2, 1e-12) << "two local files";
}

// A host timer of the test's own.
class HostTimer final : public Steinberg::Linux::ITimerHandler {
public:
    explicit HostTimer(std::function<void()> call) : call_(std::move(call)) {}
    void PLUGIN_API onTimer() override { call_(); }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::function<void()> call_;
};

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The user's chooser stands in for zenity on the path: while it is open (its "open" file
// exists) it waits, at most about three seconds, for the user's answer, which the test's
// 10 ms host timer gives once it has fired 20 times while the chooser was open. Then it
// writes its tracks, or it wrote them and closed its output before it opened.
TEST_F(EditorOnX11, TheHostsTimersRunWhileTheChooserIsOpen) {
    load(GFXPROBE_BUNDLE);
    open();
    ASSERT_TRUE(showsPicture(0.5, 1.0));
    struct Case {
        const char* name;
        bool closesOutputFirst;
        const char* tracks;
        double dropped;  // slider 3: a tenth per track
    };
    const Case cases[] = {
        {"answers as it ends", false, "/music/a.wav /music/b.wav", 0.2},
        {"closes its output first", true, "/music/a.wav /music/b.wav /music/c.wav", 0.3},
    };
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder folder;
        const std::string openFile = folder.file("open"), answer = folder.file("answer");
        const std::string tracks = std::string("printf '%s\\n' ") + c.tracks + "\n";
        {
            std::ofstream out(folder.file("zenity"));
            out << "#!/bin/sh\n"
                << (c.closesOutputFirst ? tracks + "exec >&-\n" : "") << "touch '" << openFile << "'\n"
                << "i=0; while [ ! -e '" << answer << "' ] && [ $i -lt 300 ]; do sleep 0.01; i=$((i+1)); done\n"
                << "rm -f '" << openFile << "'\n"
                << "[ -e '" << answer << "' ] || exit 1\n"
                << (c.closesOutputFirst ? "" : tracks);
        }
        chmod(folder.file("zenity").c_str(), 0700);
        setenv("PATH", (folder.path() + ":" + oldPath).c_str(), 1);
        int firesWhileOpen = 0;
        HostTimer timer([&] {
            if (exists(openFile) && ++firesWhileOpen == 20) std::ofstream(answer).put('x');
        });
        ASSERT_EQ(loop().registerTimer(&timer, 10), Steinberg::kResultOk);
        client.typeKey(child, 'o');
        // Outside a gesture the effect's change reaches the controller quietly.
        const bool chosen = runUntil(
            [&] { return std::abs(plugin->controller()->getParamNormalized(3) - c.dropped) < 1e-12; });
        loop().unregisterTimer(&timer);
        setenv("PATH", oldPath.c_str(), 1);
        EXPECT_GE(firesWhileOpen, 20) << "the host's timer went on while the chooser was open";
        EXPECT_TRUE(chosen) << "the tracks reached the effect";
    }
}

TEST_F(EditorOnX11, AFileDraggedOutOfOneEditorIsDroppedOntoAnother) {
    load(GFXPROBE_BUNDLE);
    open();
    // A second instance's editor beside the first takes the drop.
    std::string error;
    auto other = vsthost::Plugin::create(*module, testing_support::editorTestHost(), &error);
    ASSERT_TRUE(other) << error;
    auto otherEditor = vsthost::EditorWindow::open(*other, &error);
    ASSERT_TRUE(otherEditor) << error;
    otherEditor->moveTo(600, 0);
    ASSERT_TRUE(showsPicture(0.5, 1.0));

    // The probe marks a waiting drag-out request in the top-left corner of its picture.
    const auto requestShown = [&] {
        std::vector<uint32_t> shown;
        int w, h;
        return editor->capture(&shown, &w, &h) && shown[size_t(w) + 1] == 0xFFFFFFu;
    };
    client.typeKey(child, 'd');  // the probe asks to drag its file out
    ASSERT_TRUE(runUntil(requestShown)) << "the request waits for a move with the left button held";
    const int x = 20, y = 20;  // outside the knob
    client.press(child, x, y);
    client.motion(child, x + 2, y, vsthost::kButton1Held);
    // Over the other editor (600 pixels to the right on the screen), and let go there.
    client.motion(child, 600 + 50, 60, vsthost::kButton1Held);
    client.release(child, 600 + 50, 60);
    ASSERT_TRUE(runUntil([&] { return lastPerformedBy(*other, 3) >= 0; }))
        << "the other editor's effect saw a drop";
    EXPECT_NEAR(lastPerformedBy(*other, 3), 0.1, 1e-12) << "one file";
    EXPECT_FALSE(client.pointerTaken()) << "the drag gave the pointer back";
    EXPECT_LT(lastPerformed(3), 0) << "the editor dragged out of took no drop itself";
    EXPECT_TRUE(runUntil([&] { return !requestShown(); })) << "the request was taken";
    otherEditor.reset();
}

TEST_F(EditorOnX11, ZampOpensAtItsSizeAndFollowsTheZoom) {
    std::ofstream(prefs.file("ZAMP - Linear VXR-ui-scale.txt")) << "1.25\n";
    load(ZAMP_BUNDLE);
    open();
    EXPECT_EQ(childSize(), std::make_pair(620, 475));
    editor.reset();
    std::ofstream(prefs.file("ZAMP - Linear VXR-ui-scale.txt")) << "1\n";
    plugin.reset();
    load(ZAMP_BUNDLE);
    open();
    EXPECT_EQ(childSize(), std::make_pair(496, 380));
    EXPECT_TRUE(showsInterfaceDownToTheFooter());
    ASSERT_TRUE(editor->setContentScale(1.5f));
    EXPECT_TRUE(runUntil([&] { return childSize() == std::make_pair(744, 570); }));
    EXPECT_TRUE(showsInterfaceDownToTheFooter()) << "the effect draws at the new size";
}

TEST_F(EditorOnX11, DraggingAZampKnobIsAnEditOfTheHostAndTheHostsUndoTakesItBack) {
    load(ZAMP_BUNDLE);
    const vsthost::ParameterDescription* depth = plugin->findParameter("Depth");
    const vsthost::ParameterDescription* editState = plugin->findParameter("Edit state");
    ASSERT_TRUE(depth && editState);
    const double before = plugin->controller()->getParamNormalized(depth->id);
    ASSERT_NO_FATAL_FAILURE(startAudio());
    open();
    ASSERT_EQ(childSize(), std::make_pair(496, 380));
    ASSERT_NO_FATAL_FAILURE(dragZampDepthUp(depth->id, before));
    EXPECT_TRUE(editSeen(Kind::Begin, depth->id));
    const double after = lastPerformed(depth->id);
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(depth->id), after);
    ASSERT_TRUE(runUntil([&] { return lastPerformed(editState->id) > 0; }))
        << "the finished drag is one undo step";
    EXPECT_TRUE(plugin->handler().dirty());

    // The host's undo: "Edit state" goes back to the key before the drag.
    EXPECT_EQ(plugin->controller()->setParamNormalized(editState->id, 0.0), Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(depth->id), before);
    // ... and the redo brings the drag's value back.
    EXPECT_EQ(plugin->controller()->setParamNormalized(editState->id, lastPerformed(editState->id)),
              Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(depth->id), after);
}

// A host that sets Depth on the controller and saves before any block (offline, its transport
// idle) finds the value in the state, until the effect's own interface or the host's undo
// changes Depth later: then that later value is in the state.
TEST_F(EditorOnX11, TheStateHoldsAHostValueUntilTheInterfaceOrAnUndoChangesItLater) {
    load(ZAMP_BUNDLE);
    const vsthost::ParameterDescription* depth = plugin->findParameter("Depth");
    const vsthost::ParameterDescription* editState = plugin->findParameter("Edit state");
    ASSERT_TRUE(depth && editState);
    Steinberg::Vst::IEditController& controller = *plugin->controller();
    // Depth's plain value (0 .. 100 %) in the chunk the processor saves now, normalized.
    const auto savedDepth = [&] {
        std::vector<char> chunk;
        EXPECT_TRUE(plugin->saveState(&chunk));
        int32_t pairs = 0, number = 0;
        double value = -1;
        std::memcpy(&pairs, chunk.data() + 12, 4);
        for (int32_t i = 0; i < pairs; ++i) {
            std::memcpy(&number, chunk.data() + 16 + 12 * i, 4);
            if (number == int32_t(depth->id)) std::memcpy(&value, chunk.data() + 20 + 12 * i, 8);
        }
        return value / 100;
    };
    const double before = controller.getParamNormalized(depth->id);
    open();
    ASSERT_TRUE(showsInterfaceDownToTheFooter());

    ASSERT_EQ(controller.setParamNormalized(depth->id, 0.8), Steinberg::kResultOk);
    loop().run(200);  // editor frames and timer ticks come and go
    EXPECT_NEAR(savedDepth(), 0.8, 1e-9);
    EXPECT_LT(lastPerformed(depth->id), 0) << "nothing goes back to the host";

    // The knob still shows what the program holds, and the user drags it from there.
    ASSERT_NO_FATAL_FAILURE(dragZampDepthUp(depth->id, before));
    const double dragged = lastPerformed(depth->id);
    ASSERT_TRUE(runUntil([&] { return lastPerformed(editState->id) > 0; }));
    EXPECT_NEAR(savedDepth(), dragged, 1e-9);

    ASSERT_EQ(controller.setParamNormalized(depth->id, 0.9), Steinberg::kResultOk);
    EXPECT_NEAR(savedDepth(), 0.9, 1e-9);
    // The host's undo takes the drag back: Depth as it was before it.
    ASSERT_EQ(controller.setParamNormalized(editState->id, 0.0), Steinberg::kResultOk);
    EXPECT_NEAR(savedDepth(), before, 1e-9);
}

// Double-clicks made of short clicks, as a touchpad's taps make them, on the Depth knob of an
// editor gone idle: each sets the knob back to its default.
TEST_F(EditorOnX11, QuickDoubleClicksOnAZampKnobResetItEveryTime) {
    load(ZAMP_BUNDLE);
    const vsthost::ParameterDescription* depth = plugin->findParameter("Depth");
    ASSERT_TRUE(depth);
    const double byDefault = plugin->controller()->getParamNormalized(depth->id);
    const auto atDefault = [&] {
        return std::abs(plugin->controller()->getParamNormalized(depth->id) - byDefault) < 1e-9;
    };
    open();
    ASSERT_TRUE(showsInterfaceDownToTheFooter());
    client.userPointer(child, kZampDepthX, kZampDepthY);
    constexpr int kTries = 5, kHeldMs = 7, kWheelUp = 4;
    for (const int apartMs : {60, 100}) {
        int resets = 0;
        for (int i = 0; i < kTries; ++i) {
            // A wheel notch moves the knob off its default; then nothing changes for a while.
            client.userButton(true, kWheelUp);
            client.userButton(false, kWheelUp);
            ASSERT_TRUE(runUntil([&] { return !atDefault(); })) << "the wheel moved the knob";
            loop().run(500);
            // The user's hand keeps its own time while this thread runs the host's loop.
            std::atomic<bool> clicked{false};
            std::thread user([&] {
                vsthost::X11Client hand;
                for (int click = 0; click < 2; ++click) {
                    if (click > 0) std::this_thread::sleep_for(std::chrono::milliseconds(apartMs - kHeldMs));
                    hand.userButton(true);
                    std::this_thread::sleep_for(std::chrono::milliseconds(kHeldMs));
                    hand.userButton(false);
                }
                clicked = true;
            });
            runUntil([&] { return clicked.load(); });
            user.join();
            resets += runUntil(atDefault, 1000) ? 1 : 0;
        }
        EXPECT_EQ(resets, kTries) << "double-clicks that reset the knob, " << apartMs << " ms apart";
    }
}

// A pixel as a screen of the given layout holds it: each 8-bit channel rounded to the bits of
// its mask.
uint32_t inLayout(uint32_t rgb, const vsthost::EditorWindow::PixelLayout& layout) {
    const uint32_t masks[] = {layout.redMask, layout.greenMask, layout.blueMask};
    const int channelShifts[] = {16, 8, 0};
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        int low = 0;
        while (low < 31 && ((masks[i] >> low) & 1) == 0) ++low;
        const double top = double(masks[i] >> low);
        value |= uint32_t(std::lround(double((rgb >> channelShifts[i]) & 0xFF) * top / 255.0)) << low;
    }
    return value;
}

class EditorOnAnotherDepth : public EditorOnX11, public ::testing::WithParamInterface<int> {
protected:
    EditorOnAnotherDepth() : EditorOnX11("1280x1024x" + std::to_string(GetParam())) {}
};

TEST_P(EditorOnAnotherDepth, ShowsTheFrameBufferConvertedToTheScreensDepth) {
    load(GFXPROBE_BUNDLE);
    open();
    const std::vector<uint32_t> picture = expectedPicture(496, 380, 0.5, 1.0);
    vsthost::EditorWindow::PixelLayout layout;
    std::vector<uint32_t> shown;
    size_t differing = picture.size();
    runUntil([&] {
        int w = 0, h = 0;
        if (!editor->captureValues(&shown, &w, &h, &layout) || w != 496 || h != 380) return false;
        const uint32_t colour = layout.redMask | layout.greenMask | layout.blueMask;
        differing = 0;
        for (size_t i = 0; i < picture.size(); ++i)
            differing += (shown[i] & colour) != inLayout(picture[i], layout);
        return differing == 0;
    });
    EXPECT_EQ(layout.depth, GetParam());
    EXPECT_EQ(differing, 0u) << "pixels unlike the frame buffer at the screen's depth";
    // The pop-up menu's windows take the screen's depth as well.
    chooseSecondMenuItem();
}

INSTANTIATE_TEST_SUITE_P(Screens, EditorOnAnotherDepth, ::testing::Values(16, 30));

}  // namespace
