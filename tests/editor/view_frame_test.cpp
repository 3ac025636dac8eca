// The view's frame loop: what each frame writes and reads, the idle throttle, the rows shown,
// gestures and undo, and frames that must not start inside a frame.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "editor_fixture.h"
#include "jsfx/gfx/gfx_context.h"

namespace {

using editor_test::EditorFixture;
using editor_test::mouse;
using Type = window::Event::Type;
using Calls = std::vector<std::string>;

// Runs ticks until one runs @gfx; how many ticks that took (0 when none did within limit).
int ticksUntilFrame(EditorFixture& f, int limit = 10) {
  const double before = f.program().gfxRuns;
  for (int i = 1; i <= limit; ++i) {
    f.tick();
    if (f.program().gfxRuns != before) return i;
  }
  return 0;
}

TEST(ViewFrame, TheWindowShowsExactlyTheFrameBuffer) {
  EditorFixture f;
  f.open();
  f.tick();
  const jsfx::GfxContext& gfx = f.shared().gfx;
  ASSERT_EQ(gfx.framebufferWidth(), 496);
  ASSERT_EQ(gfx.framebufferHeight(), 380);
  const window::FakeWindow& w = f.window();
  int different = 0;
  for (int y = 0; y < 380; ++y)
    for (int x = 0; x < 496; ++x)
      if (w.pixel(x, y) != (gfx.framebufferBits()[y * gfx.framebufferRowSpan() + x] | 0xFF000000u))
        ++different;
  EXPECT_EQ(different, 0);
  EXPECT_EQ(w.pixel(0, 0), 0xFF000000u | gfx_probe::kBackground);
  const gfx_probe::Box knob = gfx_probe::knobBox(496, 380);
  const uint32_t grey = gfx_probe::knobGrey(0.5);
  EXPECT_EQ(w.pixel(knob.left + 1, knob.top + knob.height - 2),
            0xFF000000u | grey << 16 | grey << 8 | grey);
}

TEST(ViewFrame, OnlyTheRowsThatChangedAreSentAgain) {
  EditorFixture f;
  f.open();
  f.tick();
  window::FakeWindow& w = f.window();
  const int rowsAtFirst = w.presentedRows;
  EXPECT_GE(rowsAtFirst, 380);
  // The host moves the knob: only the knob's rows and its label's differ.
  f.program().slider1 = 0.75;
  w.presentedRows = 0;
  f.tick();
  const gfx_probe::Box knob = gfx_probe::knobBox(496, 380);
  EXPECT_GE(w.presentedRows, knob.height);
  EXPECT_LT(w.presentedRows, knob.height + 40);
  // The same picture again: nothing is sent.
  w.presentedRows = 0;
  f.tick();
  EXPECT_EQ(w.presentedRows, 0);
  // A frame that draws nothing costs no comparison and sends nothing.
  f.program().drawNothing = 1;
  f.program().slider1 = 0.25;
  f.tick();
  EXPECT_EQ(w.presentedRows, 0);
}

TEST(ViewFrame, AnUnchangedPictureRunsEveryThirdTickUntilTheMouseMoves) {
  EditorFixture f;
  f.open();
  for (int i = 0; i < 4; ++i) f.tick();  // the first frame changes, three unchanged follow
  EXPECT_EQ(ticksUntilFrame(f), 3);
  EXPECT_EQ(ticksUntilFrame(f), 3);
  f.tick();  // one skipped tick
  f.window().send(mouse(Type::MouseMove, 10, 10));
  EXPECT_EQ(ticksUntilFrame(f), 1) << "input runs the next tick";
  EXPECT_EQ(f.view().idleSkips, 0);
  // A slider the host changed also counts as input.
  for (int i = 0; i < 4; ++i) f.tick();
  f.program().slider3 = 0.5;
  EXPECT_EQ(ticksUntilFrame(f), 1);
}

TEST(ViewFrame, AClickShorterThanAFrameIsSeenByTheNextFrameAndReleasedByTheTickAfter) {
  EditorFixture f;
  f.open();
  f.tick(6);  // idle: the picture stopped changing, ticks are being skipped
  f.handler.take();
  f.window().send(mouse(Type::MouseDown, 3, 4, window::kLeftButton));
  f.window().send(mouse(Type::MouseUp, 3, 4, window::kLeftButton));
  EXPECT_TRUE(f.window().focused) << "a press takes the keyboard";
  f.tick();
  EXPECT_EQ(f.program().seenMouseCap, 1);
  EXPECT_EQ(f.program().seenMouseX, 3);
  EXPECT_TRUE(f.view().gestureActive) << "the latch keeps the button in this frame's mouse_cap";
  EXPECT_EQ(ticksUntilFrame(f), 1) << "the release is shown on the very next tick";
  EXPECT_EQ(f.program().seenMouseCap, 0);
  EXPECT_FALSE(f.view().gestureActive);
}

// Clicks of an idle editor played against its 33 ms frame timer, the first tick at each phase
// across a whole tick: @gfx must see every click as a press and then a release, however little
// time lies between them, or the effect takes two clicks for one held press.
TEST(ViewFrame, QuickClicksReachTheEffectEachAsAPressAndARelease) {
  constexpr int kTickMs = 33;
  struct Case {
    int heldMs, apartMs;  // each click's press to its release, one press to the next
  };
  struct Timed {
    int ms;
    Type type;
  };
  for (const Case c : {Case{7, 60}, Case{7, 100}, Case{40, 60}}) {
    const Timed events[] = {{0, Type::MouseDown},
                            {c.heldMs, Type::MouseUp},
                            {c.apartMs, Type::MouseDown},
                            {c.apartMs + c.heldMs, Type::MouseUp}};
    for (int phaseMs = 1; phaseMs <= kTickMs; phaseMs += 2) {
      EditorFixture f;
      f.open();
      f.tick(6);  // idle
      std::string shown;  // per tick: the left button as @gfx saw it, '.' for a skipped tick
      bool held = false, releaseLate = false;
      size_t next = 0;
      for (int t = phaseMs; t < c.apartMs + c.heldMs + 4 * kTickMs; t += kTickMs) {
        const bool wasDown = !shown.empty() && shown.back() == '1';
        bool released = false;
        for (; next < std::size(events) && events[next].ms < t; ++next) {
          f.window().send(mouse(events[next].type, 3, 4, window::kLeftButton));
          held = events[next].type == Type::MouseDown;
          released |= !held;
        }
        const double runs = f.program().gfxRuns;
        f.tick();
        shown += f.program().gfxRuns == runs           ? '.'
                 : (int(f.program().seenMouseCap) & 1) ? '1'
                                                       : '0';
        // The tick after a frame that showed the button down, once it is up or was let go.
        releaseLate |= wasDown && (released || !held) && shown.back() != '0';
      }
      std::string frames;  // the changes @gfx saw
      for (const char s : shown)
        if (s != '.' && (frames.empty() || frames.back() != s)) frames += s;
      const std::string what = "held " + std::to_string(c.heldMs) + " ms, " +
                               std::to_string(c.apartMs) + " ms apart, first tick at " +
                               std::to_string(phaseMs) + " ms: " + shown;
      EXPECT_EQ(frames, "1010") << what;
      EXPECT_FALSE(releaseLate) << what << " (a release waited for a later tick)";
    }
  }
}

TEST(ViewFrame, WheelNotchesAddUpBeforeTheNextFrameAndMakeOneUndoStep) {
  struct Case {
    bool inverted;
    double knobAfter;
  };
  for (const Case c : {Case{false, 0.7}, Case{true, 0.3}}) {
    EditorFixture f;
    f.open();
    f.tick();
    f.handler.take();
    window::Event notch = mouse(Type::Wheel, 20, 20);
    notch.wheelY = 1;
    notch.wheelInverted = c.inverted;
    f.window().send(notch);
    f.window().send(notch);
    EXPECT_EQ(f.view().wheelAccumulator, c.inverted ? -240 : 240);
    f.tick();
    EXPECT_EQ(f.program().seenWheel, c.inverted ? -240 : 240);
    EXPECT_NEAR(f.program().slider1, c.knobAfter, 1e-12);
    // The gesture starts and ends in the same frame: one undo key, announced to the host.
    EXPECT_FALSE(f.view().gestureActive);
    EXPECT_EQ(f.shared().currentKey.load(), 1);
    const Calls calls = f.handler.take();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "group start");
    EXPECT_EQ(calls[1], "begin 1001");
  }
}

TEST(ViewFrame, ADragReachesTheHostAsEditsAndTheHostsUndoBringsTheKnobBack) {
  EditorFixture f;
  f.open();
  f.tick();
  f.handler.take();
  const gfx_probe::Box knob = gfx_probe::knobBox(496, 380);
  const double x = knob.left + 10, y = knob.top + 100;
  f.window().send(mouse(Type::MouseDown, x, y, window::kLeftButton));
  f.tick();
  f.window().send(mouse(Type::MouseMove, x, y - 19, window::kLeftButton));
  f.tick();
  f.window().send(mouse(Type::MouseMove, x, y - 38, window::kLeftButton));
  f.tick();
  f.window().send(mouse(Type::MouseUp, x, y - 38, window::kLeftButton));
  f.tick();
  EXPECT_EQ(f.handler.take(),
            (Calls{"begin 1", "group start", "perform 1 0.6", "perform 1 0.7", "begin 1001",
                   "perform 1001 1.5259e-05", "end 1001", "dirty 1", "end 1", "group finish"}))
      << "the press opens the gesture; the first change opens the group edit";
  EXPECT_NEAR(f.controller->getParamNormalized(1), 0.7, 1e-12);

  // The host's undo sets "Edit state" back; the picture follows.
  EXPECT_EQ(f.controller->setParamNormalized(1001, 0.0), Steinberg::kResultOk);
  EXPECT_EQ(f.program().slider1, 0.5);
  EXPECT_EQ(f.controller->getParamNormalized(1), 0.5);
  f.tick();
  const uint32_t grey = gfx_probe::knobGrey(0.5);
  EXPECT_EQ(f.window().pixel(knob.left + 1, knob.top + knob.height - 2),
            0xFF000000u | grey << 16 | grey << 8 | grey);
}

TEST(ViewFrame, AZeroSizedViewOrARateChangeRunsNothing) {
  EditorFixture f;
  f.open();
  f.shared().rateChangeInit = 1;
  f.tick(3);
  EXPECT_EQ(f.program().gfxRuns, 0);
  f.shared().rateChangeInit = 0;
  f.tick();
  EXPECT_EQ(f.program().gfxRuns, 1);
  f.window().setSize(0, 0);
  f.tick(3);
  EXPECT_EQ(f.program().gfxRuns, 1);
}

TEST(ViewFrame, BeforeAnyFrameTheWindowIsBlack) {
  EditorFixture f;
  f.open();
  f.window().send(mouse(Type::Expose, 0, 0));
  EXPECT_EQ(f.window().pixel(100, 100), 0xFF000000u);
  EXPECT_EQ(f.program().gfxRuns, 0);
}

TEST(ViewFrame, TheFrameIntervalFollowsTheFrameRate) {
  struct Case {
    int fps;
    uint32_t ms;
  };
  for (const Case c : {Case{30, 33}, Case{0, 33}, Case{120, 8}, Case{500, 8}, Case{1, 1000}})
    EXPECT_EQ(jsfx::vst3::View::frameIntervalMs(c.fps), c.ms) << c.fps;
}

// A menu's modal loop runs inside @gfx; the frame timer and a drop arriving meanwhile must not
// start a second @gfx on the same program.
TEST(ViewFrame, NoFrameStartsWhileAFrameRunsAndADropThenWaitsForTheNextTick) {
  EditorFixture f;
  f.open();
  f.tick();
  double runsInside = -1;
  f.connection->onWait = [&] {
    window::FakeWindow* popup = f.connection->lastPopup();
    ASSERT_NE(popup, nullptr);
    f.tick();  // the host's timer while the menu is open
    window::Event drop = mouse(Type::Drop, 40, 50);
    drop.paths = {"/music/a.wav", "/music/b.wav"};
    f.window().send(drop);
    runsInside = f.program().gfxRuns;
    popup->send(editor_test::key(Type::KeyDown, window::Key::Escape, 0));
  };
  f.window().send(editor_test::key(Type::KeyDown, window::Key::None, 'm'));
  f.tick();
  EXPECT_EQ(runsInside, 2) << "only the frame that opened the menu";
  EXPECT_EQ(f.program().gfxRuns, 2);
  EXPECT_EQ(f.program().drops, 0);
  EXPECT_EQ(f.shared().gfx.droppedFiles.size(), 2u) << "the drop is kept";
  f.connection->onWait = nullptr;
  f.tick();
  EXPECT_EQ(f.program().drops, 1) << "and shown by the next frame";
  EXPECT_EQ(f.program().seenMouseX, 40);
}

TEST(ViewFrame, ADropRunsAFrameAtOnceWithTheMouseAtTheDropPoint) {
  EditorFixture f;
  f.open();
  f.tick();
  window::Event drop = mouse(Type::Drop, 120, 80);
  drop.paths = {"/music/one.wav", "/music/two.flac"};
  f.window().send(drop);
  EXPECT_EQ(f.program().drops, 1);
  EXPECT_EQ(f.program().seenMouseX, 120);
  EXPECT_EQ(f.program().seenMouseY, 80);
  EXPECT_NEAR(f.program().slider3, 0.2, 1e-12);
  EXPECT_TRUE(f.shared().gfx.droppedFiles.empty()) << "the probe took them";

  // A drop without local files changes nothing but still opens a gesture.
  EditorFixture g;
  g.open();
  g.tick();
  g.shared().gfx.droppedFiles = {"/kept.wav"};
  g.window().send(mouse(Type::Drop, 1, 1));
  EXPECT_EQ(g.shared().gfx.droppedFiles, std::vector<std::string>{"/kept.wav"});
  EXPECT_TRUE(g.view().gestureActive);
  EXPECT_EQ(g.program().gfxRuns, 1);
}

}  // namespace
