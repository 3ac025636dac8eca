// The view's input: buttons, presses taken away, leaving the window, keys and their codes, keys
// the host sends, cursors, drag-out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "jsfx/gfx/gfx_context.h"
#include "vst/key_codes.h"
#include "vst/popup_menu.h"

namespace {

using editor_test::EditorFixture;
using editor_test::key;
using editor_test::mouse;
using Type = window::Event::Type;

// Each button has its own bit in heldButtons, as the expectations show: left 1, right 2, middle
// 64. A press sets its bit, a release clears it, and a button without a bit changes nothing.
TEST(ViewInput, ButtonsAreTrackedAsTheEventsNameThem) {
  EditorFixture f;
  f.open();
  window::FakeWindow& w = f.window();
  jsfx::vst3::View& v = f.view();
  w.send(mouse(Type::MouseDown, 5, 5, window::kLeftButton));
  EXPECT_EQ(v.heldButtons, 1);
  w.send(mouse(Type::MouseDown, 5, 5, window::kRightButton));
  EXPECT_EQ(v.heldButtons, 3);
  w.send(mouse(Type::MouseUp, 5, 5, window::kRightButton));
  EXPECT_EQ(v.heldButtons, 1);
  w.send(mouse(Type::MouseDown, 5, 5, window::kMiddleButton));
  EXPECT_EQ(v.heldButtons, 65);
  w.send(mouse(Type::MouseDown, 5, 5, window::kOtherButton));
  EXPECT_EQ(v.heldButtons, 65) << "other buttons are not tracked";
  // One release event can name several buttons, so its whole mask is cleared at once rather than
  // one bit at a time.
  w.send(mouse(Type::MouseUp, 5, 5, window::kLeftButton | window::kRightButton));
  EXPECT_EQ(v.heldButtons, 0) << "a release naming several buttons clears them all";
  // No frame has run yet, so the latch still holds the union of every press: 1 | 2 | 64 = 67.
  // Releases never clear it.
  EXPECT_EQ(v.pressedLatch, 67) << "every press since the last frame";
}

TEST(ViewInput, LeavingTheWindowDuringADragKeepsTheLastPosition) {
  EditorFixture f;
  f.open();
  window::FakeWindow& w = f.window();
  w.send(mouse(Type::MouseDown, 30, 40, window::kLeftButton));
  w.send(mouse(Type::MouseMove, 33, 44, window::kLeftButton));
  // An exit while the left button is held does not take the exit's x of 600. The view keeps 33
  // from the last move, so a drag that leaves the window still reads its last position inside.
  w.send(mouse(Type::MouseExit, 600, 44, window::kLeftButton));
  EXPECT_EQ(f.view().mouseX, 33);
  w.send(mouse(Type::MouseUp, 520, 44, window::kLeftButton));
  // Once no button is held, an exit sets both coordinates to -1.
  w.send(mouse(Type::MouseExit, 520, 44));
  EXPECT_EQ(f.view().mouseX, -1);
  EXPECT_EQ(f.view().mouseY, -1);
  // The frame hands the view's -1 on to the effect, so the effect also sees the pointer as gone.
  f.tick();
  EXPECT_EQ(f.program().seenMouseX, -1);
}

TEST(ViewInput, NamedKeysArriveAsPackedCodesAndOthersAsCharacters) {
  struct Case {
    window::Key key;
    uint32_t character;
    int32_t code;
  };
  // Named keys with no character get packed codes. Delete gets a packed code even though it
  // carries 0x7F, so the named key wins over the character. Return and Enter both give 13. Plain
  // characters pass through as their code point. A control character, a zero and anything past
  // 0x10FFFF all give 0.
  const Case cases[] = {
      {window::Key::Back, 8, 8},          {window::Key::Tab, 9, 9},
      {window::Key::Return, 13, 13},      {window::Key::Enter, 13, 13},
      {window::Key::Escape, 27, 27},      {window::Key::Space, 32, 32},
      {window::Key::End, 0, 0x656E64},    {window::Key::Home, 0, 0x686F6D65},
      {window::Key::Left, 0, 0x6C656674}, {window::Key::Up, 0, 0x7570},
      {window::Key::Right, 0, 0x72676874}, {window::Key::Down, 0, 0x646F776E},
      {window::Key::PageUp, 0, 0x70677570}, {window::Key::PageDown, 0, 0x7067646E},
      {window::Key::Insert, 0, 0x696E73}, {window::Key::Delete, 0x7F, 0x64656C},
      {window::Key::None, 'a', 'a'},      {window::Key::None, 0x0436, 0x0436},  // Cyrillic zhe
      {window::Key::None, 0x1F600, 0x1F600}, {window::Key::None, 1, 0},  // a control character
      {window::Key::None, 0, 0},          {window::Key::None, 0x110000, 0},
  };
  // The code is streamed on failure so the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(jsfx::vst3::gfxKeyCode(c.key, c.character), c.code) << c.code;
}

TEST(ViewInput, AHeldArrowKeyIsQueuedAndHeldUntilItsRelease) {
  EditorFixture f;
  f.open();
  jsfx::GfxContext& gfx = f.shared().gfx;
  // Both KeyDowns carry the same key, so the second stands for an auto-repeat.
  f.window().send(key(Type::KeyDown, window::Key::Up, 0));
  f.window().send(key(Type::KeyDown, window::Key::Up, 0));  // a repeat
  // 30064 is 0x7570, the Up code from the key-code table. Each repeat adds one more entry to the
  // queue.
  EXPECT_EQ(std::vector<int32_t>(gfx.chars.begin(), gfx.chars.end()), (std::vector<int32_t>{30064, 30064}));
  // The held set stores a code once, however often it repeats.
  EXPECT_EQ(gfx.heldKeys.count(30064), 1u);
  f.window().send(key(Type::KeyUp, window::Key::Up, 0));
  EXPECT_EQ(gfx.heldKeys.count(30064), 0u);
  // Any key event marks the view as having seen the keyboard.
  EXPECT_TRUE(f.view().keySeen);
}

TEST(ViewInput, KeysGoOnToTheHostUnlessTheEffectTakesTheKeyboard) {
  struct Case {
    double hqKeys;
    uint32_t character;  // as the platform gives it with Shift held
    int32_t queued;
    size_t passedOn;
  };
  // With gfx_hq_keys set, the effect applies Shift to the plain 'a' itself and keeps the key from
  // the host. With it clear, the platform's 'A' is queued and the host gets the key as well. A key
  // with no code is queued nowhere and only passed on.
  const Case cases[] = {
      {1, 'a', 'A', 0},  // the effect's own Shift rule
      {0, 'A', 'A', 1},  // the platform's character
      {0, 0, -1, 1},     // no code: nothing queued, the host sees it
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.open();
    f.program().gfx_hq_keys = c.hqKeys;
    // Key::None makes the character alone decide the code.
    f.window().send(key(Type::KeyDown, window::Key::None, c.character, window::kShift));
    const auto& chars = f.shared().gfx.chars;
    if (c.queued < 0) {
      EXPECT_TRUE(chars.empty());
    } else {
      ASSERT_EQ(chars.size(), 1u);
      EXPECT_EQ(chars.front(), c.queued);
    }
    // passedKeys records what the view passed up to the host, so its size counts keys handed on.
    EXPECT_EQ(f.window().passedKeys.size(), c.passedOn) << c.hqKeys << " " << c.character;
  }
}

TEST(ViewInput, AKeyTheHostSentIsTakenButNeverPassedBack) {
  // Hosts hand keys to their embedded window as sent events; passing such a key up again
  // would make it go round between the two without end.
  struct Case {
    uint32_t character;
    bool sent;
    size_t passedOn;
  };
  // For a character and for no character alike, a sent event is never passed up, while a platform
  // key is.
  const Case cases[] = {{'q', false, 1}, {'q', true, 0}, {0, false, 1}, {0, true, 0}};
  for (const Case& c : cases) {
    EditorFixture f;
    f.open();
    window::Event down = key(Type::KeyDown, window::Key::None, c.character);
    down.sent = c.sent;
    f.window().send(down);
    EXPECT_EQ(f.window().passedKeys.size(), c.passedOn) << c.character << " " << c.sent;
    // Whether the event was sent or not, the effect queues any key with a non-zero character.
    EXPECT_EQ(f.shared().gfx.chars.size(), c.character != 0 ? 1u : 0u) << "the effect gets it";
  }
}

// What the host hands back of a key passed up to it is that key again: the effect saw it
// already. A key the host sends of its own reaches the effect.
TEST(ViewInput, AKeyHandedBackByTheHostReachesTheEffectOnlyOnce) {
  EditorFixture f;
  f.open();
  window::Event down = key(Type::KeyDown, window::Key::None, 'q');
  // The time stamp is part of what makes the handed-back copy match, which the event at 2000
  // relies on.
  down.time = 1000;
  f.window().send(down);
  ASSERT_EQ(f.window().passedKeys.size(), 1u);
  // The echo is the exact event the view passed up, now marked as sent by the host.
  window::Event echo = f.window().passedKeys[0];
  echo.sent = true;
  f.window().send(echo);
  EXPECT_EQ(f.shared().gfx.chars.size(), 1u) << "the echo is dropped";
  // This copy matches nothing still awaiting its echo, since the first echo used up the match. It
  // reaches the effect as the second queued key.
  f.window().send(echo);  // a second copy is no echo of anything passed up
  window::Event own = down;
  own.sent = true;
  own.time = 2000;
  f.window().send(own);
  // 3 = the original press + the second copy + the host's own key at time 2000. The first echo is
  // the one not counted.
  EXPECT_EQ(f.shared().gfx.chars.size(), 3u);
  EXPECT_EQ(f.window().passedKeys.size(), 1u) << "nothing sent is passed up";
}

TEST(ViewInput, AReleaseEndsWhatItsKeysPressBeganWhateverTheModifiersAreThen) {
  struct Step {
    Type type;
    uint32_t character;
    uint32_t modifiers;
  };
  struct Case {
    const char* what;
    double hqKeys;
    std::vector<Step> steps;
    std::vector<int32_t> heldBeforeRelease;
  };
  // Each case expects the held set just before the release to hold 'A', the code the press queued.
  // The release must end that code even when its own character or modifiers differ.
  const Case cases[] = {
      {"Shift goes up first: pressed as A, released as a",
       0,
       {{Type::KeyDown, 'A', window::kShift}, {Type::KeyUp, 'a', 0}},
       {'A'}},
      {"the effect's Shift rule, Shift up first",
       1,
       {{Type::KeyDown, 'a', window::kShift}, {Type::KeyUp, 'a', 0}},
       {'A'}},
      {"Shift goes down while the key repeats",
       0,
       {{Type::KeyDown, 'a', 0},
        {Type::KeyDown, 'A', window::kShift},
        {Type::KeyUp, 'A', window::kShift}},
       {'A'}},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.open();
    f.program().gfx_hq_keys = c.hqKeys;
    jsfx::GfxContext& gfx = f.shared().gfx;
    for (const Step& step : c.steps) {
      if (step.type == Type::KeyUp) {
        // The held set is copied into a vector so the whole set can be compared with the expected
        // codes in one check.
        const std::vector<int32_t> held(gfx.heldKeys.begin(), gfx.heldKeys.end());
        EXPECT_EQ(held, c.heldBeforeRelease) << c.what;
      }
      f.window().send(key(step.type, window::Key::None, step.character, step.modifiers));
    }
    // After the release the set must be empty, so nothing stays stuck held.
    EXPECT_TRUE(gfx.heldKeys.empty()) << c.what;
  }
}

TEST(ViewInput, ThreeHundredKeysKeepTheLast256) {
  EditorFixture f;
  f.open();
  // Each key gets a distinct code, 0x100 + i, so the survivors can be told apart.
  for (int i = 0; i < 300; ++i)
    f.window().send(key(Type::KeyDown, window::Key::None, uint32_t(0x100 + i)));
  const auto& chars = f.shared().gfx.chars;
  ASSERT_EQ(chars.size(), 256u);
  // The queue caps at 256 and drops the oldest entries: 300 - 256 = 44 dropped, so the first kept
  // is 0x100 + 44.
  EXPECT_EQ(chars.front(), 0x100 + 44);
  EXPECT_EQ(chars.back(), 0x100 + 299);
}

TEST(ViewInput, LosingTheKeyboardReleasesHeldKeys) {
  EditorFixture f;
  f.open();
  f.window().send(key(Type::KeyDown, window::Key::None, 'q'));
  // The mouse helper builds the focus event with no buttons.
  f.window().send(mouse(Type::FocusOut, 0, 0));
  EXPECT_TRUE(f.shared().gfx.heldKeys.empty());
}

// Ways a press is taken from the view without its release arriving here.
enum class TakenBy { Grab, MoveWithoutTheButton };

TEST(ViewInput, APressTakenAwayEndsLikeAReleaseAndHoveringThenDragsNothing) {
  // The knob's box is worked out for a 496 by 380 window.
  const gfx_probe::Box knob = gfx_probe::knobBox(496, 380);
  const double x = knob.left + 10, y = knob.top + 100;
  for (const TakenBy way : {TakenBy::Grab, TakenBy::MoveWithoutTheButton}) {
    EditorFixture f;
    f.open();
    // This frame and the take that follows clear whatever handler calls opening the editor made,
    // so only the press's calls are checked.
    f.tick();
    f.handler.take();
    f.window().send(mouse(Type::MouseDown, x, y, window::kLeftButton));
    f.tick();
    // The press over the knob begins an edit, which the handler records as "begin 1".
    ASSERT_EQ(f.handler.take(), std::vector<std::string>{"begin 1"});
    // Both ways end the press without a release: a cancel, or a move whose button mask no longer
    // names the left button.
    f.window().send(mouse(way == TakenBy::Grab ? Type::MouseCancel : Type::MouseMove, x, y));
    EXPECT_EQ(f.view().heldButtons, 0) << int(way);
    f.tick();
    const std::vector<std::string> calls = f.handler.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "end 1"), calls.end()) << int(way);
    EXPECT_FALSE(f.view().gestureActive);
    // Plain hovering over the knob afterwards moves nothing.
    for (double up : {0.0, 40.0}) {
      f.window().send(mouse(Type::MouseMove, x, y - up));
      f.tick();
    }
    EXPECT_EQ(f.program().slider1, 0.5) << int(way);
  }
}

TEST(ViewInput, AMenuOpenedDuringAPressTakesItAndTheGesturesEnd) {
  EditorFixture f;
  f.open();
  f.tick();
  f.handler.take();
  const gfx_probe::Box button = gfx_probe::menuButtonBox(496, 380);
  const double bx = button.left + 5, by = button.top + 5;
  // The menu's rows: Alpha, Beta, More. Its release and the choice both go to the menu.
  const int beta = jsfx::vst3::kMenuBorder + jsfx::vst3::kMenuPadding +
                   jsfx::vst3::kMenuRowHeight + jsfx::vst3::kMenuRowHeight / 2;
  int step = 0;
  // onWait runs each time the menu waits for input. The three steps feed the popup the original
  // press's release, then a press and a release on Beta.
  f.connection->onWait = [&] {
    window::FakeWindow* popup = f.connection->lastPopup();
    ASSERT_NE(popup, nullptr);
    if (step == 0) popup->send(mouse(Type::MouseUp, 0, 0, window::kLeftButton));
    if (step == 1) popup->send(mouse(Type::MouseDown, 20, beta, window::kLeftButton));
    if (step == 2) popup->send(mouse(Type::MouseUp, 20, beta, window::kLeftButton));
    ++step;
  };
  f.window().send(mouse(Type::MouseDown, bx, by, window::kLeftButton));
  f.tick();
  // 2 is Beta's position among the rows, counted from 1.
  ASSERT_EQ(f.program().menuChoice, 2);
  EXPECT_EQ(f.view().heldButtons, 0) << "the release went to the menu";
  f.tick();
  std::vector<std::string> calls = f.handler.take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "end 2"), calls.end())
      << "the edit of the chosen slider ends";
  EXPECT_FALSE(f.view().gestureActive);
  const gfx_probe::Box knob = gfx_probe::knobBox(496, 380);
  for (double up : {0.0, 40.0}) {
    f.window().send(mouse(Type::MouseMove, knob.left + 10, knob.top + 100 - up));
    f.tick();
  }
  EXPECT_EQ(f.program().slider1, 0.5) << "hovering drags nothing";
  calls = f.handler.take();
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "begin 1"), calls.end());
}

TEST(ViewInput, TheCursorFollowsTheEffectsChoiceAtTheNextMove) {
  struct Case {
    int32_t id;
    window::Cursor cursor;
  };
  const Case cases[] = {{32644, window::Cursor::HorizontalSize},
                        {32645, window::Cursor::VerticalSize},
                        {32646, window::Cursor::SizeAll},
                        {32649, window::Cursor::Hand},
                        {32512, window::Cursor::Default}};
  // One fixture serves every case, so each case's move must replace the cursor that the previous
  // case chose.
  EditorFixture f;
  f.open();
  for (const Case& c : cases) {
    f.program().cursorId = c.id;
    // The cursor is only updated when a move arrives, so setting cursorId alone changes nothing.
    f.window().send(mouse(Type::MouseMove, 1, 1));
    EXPECT_EQ(f.window().cursor, c.cursor) << c.id;
  }
}

TEST(ViewInput, ADragOutRequestDragsTheDefinitionsFileWhileTheLeftButtonIsHeld) {
  struct Case {
    const char* what;
    std::string path;    // what the definition offers
    bool windowRefuses;  // as when another program holds the pointer
    bool dragged;
  };
  const Case cases[] = {
      {"a file", "/tmp/gfx-probe-drag.wav", false, true},
      {"no file", "", false, false},
      {"the drag cannot start", "/tmp/gfx-probe-drag.wav", true, false},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.open();
    f.program().dragOutPath = c.path;
    f.window().refuseDrags = c.windowRefuses;
    f.program().gfx_dragout_req = 1;
    // A move with no button held leaves the request pending.
    f.window().send(mouse(Type::MouseMove, 1, 1));
    EXPECT_EQ(f.program().gfx_dragout_req, 1) << c.what << ": only while the left button is held";
    f.window().send(mouse(Type::MouseDown, 1, 1, window::kLeftButton));
    // The move with the left button held takes the request, whether or not a drag then starts.
    f.window().send(mouse(Type::MouseMove, 2, 2, window::kLeftButton));
    EXPECT_EQ(f.program().gfx_dragout_req, 0) << c.what << ": the request is taken";
    EXPECT_EQ(f.window().draggedFiles,
              c.dragged ? std::vector<std::string>{c.path} : std::vector<std::string>{})
        << c.what;
    // A drag that starts takes the whole press, so the view clears the held button without a
    // release. When no drag starts, the button stays held.
    EXPECT_EQ(f.view().heldButtons, c.dragged ? 0 : 1)
        << c.what << ": a drag takes the press, release included";
    // The request was already reset to 0, so a further held move starts no second drag.
    f.window().send(mouse(Type::MouseMove, 3, 3, window::kLeftButton));
    EXPECT_EQ(f.window().draggedFiles.size(), c.dragged ? 1u : 0u)
        << c.what << ": one drag per request";
  }
}

}  // namespace
