// Controls and gestures, driven through whole frames of the interface with the mouse: the
// hit map, drags with and without fine motion, split and threshold limits, double-click
// resets, wheel steps, clicks on switches and header buttons, and what reaches the host.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/ui_harness.h"

namespace {

using testing_support::kControl;
using testing_support::kShift;
using testing_support::UiHarness;

// A window position in pixels, as the helpers below return it and the harness's mouse calls take
// it.
struct Point {
  double x, y;
};

// Each test gets a fresh harness; p must stay declared after ui, since it binds to the program
// that ui has already built.
struct ControlsTest : ::testing::Test {
  UiHarness ui;
  LinearVXR_Program& p = ui.program;
  ControlsTest() {
    // The first frame lays the interface out, and every helper below reads positions from that
    // layout.
    ui.frame();
    // Drops what the first frame reported, so a test's takeAutomated sees only its own gestures.
    ui.takeAutomated();
  }
  // Floored because the knob bodies are drawn centred on the floored column.
  Point knob(int i) { return {std::floor(p.columnX(i)), p.knob_y}; }
  // which 0 is In and 1 is Out; y 200 lies between fad_ft 74 and fad_fb 310 at the base size.
  Point fader(int which) { return {(which == 0 ? p.fin_x : p.fout_x) + p.fw / 2, 200}; }
  // Presses midway between the pair's upward and downward columns, 4 px below the band bar. The
  // columns follow the threshold value, so they must be read again after the value changes.
  Point pair(int b) {
    double xu, xd;
    p.bandThresholdColumns(b, &xu, &xd);
    return {(xu + xd) / 2, p.bandBarY(b) + p.bar_h + 4};
  }
  Point gainKnob(int b) { return {p.bar_x1 + p.gk_dx, p.bandBarY(b) + p.bar_h / 2}; }
  Point split(int k) { return {p.bi_x0 + p.spl_w / 2, p.splitHandleY(k) + p.spl_h / 2}; }
  Point greenZone(int b) { return {p.bar_x0 + 3, p.bandBarY(b) + 5}; }
  Point redZone(int b) { return {p.bar_x1 - 3, p.bandBarY(b) + 5}; }
  // which 0 is S and 1 is M; the hit map numbers the buttons 2 * b + which, so the mid M (1, 1) is
  // 3.
  Point soloMute(int b, int which) {
    return {p.bar_x1 + p.sm_dx + p.sm_w / 2, p.buttonRowY(b, which) + p.sm_h / 2};
  }
  Point empty() { return {4, 200}; }  // between the window edge and the In fader
  // One press, one drag and one release; the drag uses whatever ui.modifiers holds at that moment.
  void dragFrom(Point at, double dx, double dy) {
    ui.pressAt(at.x, at.y);
    ui.dragBy(dx, dy);
    ui.release();
  }
  void click(Point at) { ui.clickAt(at.x, at.y); }
};

// Each case moves the mouse, and the frame that the move runs sets the named hover variable, which
// is then read back by name.
TEST_F(ControlsTest, HitMap) {
  struct Case {
    const char* name;
    std::function<Point()> where;
    const char* variable;
    double value;
  };
  const Case cases[] = {
      {"help button",
       [&] {
         return Point{p.hb_cx, p.hb_cy};
       },
       "hover_help", 1},
      {"On button",
       [&] {
         return Point{p.pw_cx, p.pw_cy};
       },
       "hover_pw", 1},
      {"In fader", [&] { return fader(0); }, "hover_fad", 41},
      {"Out fader", [&] { return fader(1); }, "hover_fad", 42},
      {"In fader top",
       [&] {
         return Point{fader(0).x, p.fad_ft - 12};
       },
       "hover_fad", 41},
      {"above In fader",
       [&] {
         return Point{fader(0).x, p.fad_ft - 13};
       },
       "hover_fad", 0},
      {"Depth", [&] { return knob(0); }, "hover_knob", 0},
      {"Mix", [&] { return knob(4); }, "hover_knob", 4},
      {"NEW",
       [&] {
         return Point{p.md_x + 5, p.md_y + 5};
       },
       "hover_md", 0},
      {"OLD",
       [&] {
         return Point{p.md_x + p.md_kw + 4 + 5, p.md_y + 5};
       },
       "hover_md", 1},
      {"AUTO",
       [&] {
         return Point{p.auto_x + 5, p.auto_y + 5};
       },
       "hover_md", 2},
      {"AUTO hides the knob",
       [&] {
         // The same point as AUTO, now checking that no knob is hovered there.
         return Point{p.auto_x + 5, p.auto_y + 5};
       },
       "hover_knob", -1},
      {"high pair", [&] { return pair(2); }, "hover_thr", 2},
      {"low pair", [&] { return pair(0); }, "hover_thr", 0},
      {"mid green zone", [&] { return greenZone(1); }, "hover_zone", 2},
      {"mid red zone", [&] { return redZone(1); }, "hover_zone", 3},
      {"high gain knob", [&] { return gainKnob(2); }, "hover_bg", 2},
      {"low S", [&] { return soloMute(0, 0); }, "hover_sm", 0},
      {"mid M", [&] { return soloMute(1, 1); }, "hover_sm", 3},
      {"low split", [&] { return split(0); }, "hover_xo", 0},
      {"high split", [&] { return split(1); }, "hover_xo", 1},
      {"bands block",
       [&] {
         return Point{p.bi_x0 + 3, p.bandBarY(1) + 5};
       },
       "in_bands", 1},
      {"nothing", [&] { return empty(); }, "in_bands", 0},
  };
  for (const Case& c : cases) {
    // Positions are taken after the fixture's frame, at the moment the case runs.
    const Point at = c.where();
    ui.moveTo(at.x, at.y);
    EXPECT_EQ(*p.findVariable(c.variable), c.value) << c.name;
  }
  // Nothing is hovered while a drag is under way or a menu is open.
  ui.moveTo(knob(0).x, knob(0).y);
  // The menu is opened by writing pm_open directly, and the frame that follows clears the hover.
  p.pm_open = 1;
  ui.frame();
  EXPECT_EQ(p.hover_knob, -1);
}

// Worked rates: Depth 200 px gives 100, so 0.5 per px, and a fifth of that with Shift. The pair
// gets 117 px for 36 dB, so the 234 px bar spans 72 dB; -30 + 72 stops at 0. The high split gives
// 2500 × 2^(-60/120) = 1767.8, shown as 1770.
TEST_F(ControlsTest, DragTable) {
  struct Case {
    const char* name;
    int slider;
    double start;
    std::function<Point()> where;
    double dx, dy;
    int modifiers;
    double expected;
  };
  const Case cases[] = {
      {"Depth 200 px up", 1, 0, [&] { return knob(0); }, 0, -200, 0, 100},
      {"Depth with Shift", 1, 0, [&] { return knob(0); }, 0, -200, kShift, 20},
      {"Time with Control", 2, 30, [&] { return knob(1); }, 0, -100, kControl, 40},
      {"Mix down", 30, 100, [&] { return knob(4); }, 0, 50, 0, 75},
      {"In fader a quarter up", 3, 0, [&] { return fader(0); }, 0, -59, 0, 12},
      {"Out fader to its top", 4, 0, [&] { return fader(1); }, 0, -400, 0, 24},
      {"pair half the bar right", 6, -48, [&] { return pair(0); }, 117, 0, 0, -12},
      {"pair the whole bar right", 7, -30, [&] { return pair(1); }, 234, 0, 0, 0},
      {"pair left with Shift", 8, 0, [&] { return pair(2); }, -65, 0, kShift, -4},
      {"gain knob up", 10, 0, [&] { return gainKnob(1); }, 0, -100, 0, 12},
      {"high split 120 px up stops", 23, 2500, [&] { return split(1); }, 0, -120, 0, 4000},
      {"high split 60 px down", 23, 2500, [&] { return split(1); }, 0, 60, 0, 1770},
      {"low split down stops", 22, 88.3, [&] { return split(0); }, 0, 120, 0, 60},
  };
  for (const Case& c : cases) {
    ui.setSlider(c.slider, c.start);
    // Double-click presses must fall within 0.35 s, so one second apart can never pair with the
    // previous case.
    ui.clockSeconds += 1;  // no double-click with the case before
    ui.modifiers = c.modifiers;
    dragFrom(c.where(), c.dx, c.dy);
    // Cleared so that the modifier does not leak into the next case.
    ui.modifiers = 0;
    EXPECT_NEAR(ui.slider(c.slider), c.expected, 1e-9) << c.name;
    // Exactly one automation report for the dragged slider, and none for any other.
    EXPECT_EQ(ui.takeAutomated(), std::vector<int>{c.slider}) << c.name;
    EXPECT_EQ(p.drag_id, 0) << c.name;
    // The slider's touched flag is cleared again after the release.
    EXPECT_EQ(p.cell(p.touched + c.slider), 0) << c.name;
  }
}

TEST_F(ControlsTest, SplitMovesInStepsOfTenHertz) {
  ui.pressAt(split(1).x, split(1).y);
  // 2514.5 lands on the 10 Hz step 2510.
  ui.moveTo(split(1).x, split(1).y - 1);  // 2500 x 2^(1/120) = 2514.5
  EXPECT_EQ(ui.slider(23), 2510);
  ui.release();
}

TEST_F(ControlsTest, PressAndReleaseWithoutMotionChangeNothing) {
  ui.setSlider(1, 42.3);
  click(knob(0));
  EXPECT_EQ(ui.slider(1), 42.3);
  EXPECT_TRUE(ui.takeAutomated().empty());
}

// The Shift rate applies only to motion made while Shift is held: 50 px × 0.5 + 50 px × 0.1 + 10
// px × 0.5 = 35, with no jump when the modifier changes.
TEST_F(ControlsTest, FineMotionChangesSpeedWithoutAJump) {
  ui.setSlider(1, 0);
  ui.pressAt(knob(0).x, knob(0).y);
  ui.dragBy(0, -50);  // 25
  ui.modifiers = kShift;
  ui.dragBy(0, -50);  // 5 more
  ui.modifiers = 0;
  ui.dragBy(0, -10);  // 5 more
  ui.release();
  EXPECT_NEAR(ui.slider(1), 35, 1e-9);
}

TEST_F(ControlsTest, ADragFromANonFiniteValueStartsAtZero) {
  ui.setSlider(3, std::numeric_limits<double>::quiet_NaN());
  // 59 px up gives 12, the same as a drag from 0.
  dragFrom(fader(0), 0, -59);
  EXPECT_NEAR(ui.slider(3), 12, 1e-9);
}

TEST_F(ControlsTest, DoubleClickResetsToTheDefaultAndMarksOnce) {
  struct Case {
    const char* name;
    int slider;
    double moved, defaultValue;
    std::function<Point()> where;
  };
  const Case cases[] = {
      {"Depth", 1, 70, 30, [&] { return knob(0); }},
      {"Time", 2, 10, 30, [&] { return knob(1); }},
      {"Upward", 18, 10, 50, [&] { return knob(2); }},
      {"Downward", 19, 90, 50, [&] { return knob(3); }},
      {"Mix", 30, 40, 100, [&] { return knob(4); }},
      {"In", 3, 6, 0, [&] { return fader(0); }},
      {"Out", 4, -6, 0, [&] { return fader(1); }},
      {"mid threshold", 7, -20, 0, [&] { return pair(1); }},
      {"high gain", 11, 5, 0, [&] { return gainKnob(2); }},
      {"low split", 22, 120, 88.3, [&] { return split(0); }},
      {"high split", 23, 1600, 2500, [&] { return split(1); }},
  };
  for (const Case& c : cases) {
    ui.setSlider(c.slider, c.moved);
    ui.clockSeconds += 1;
    const Point at = c.where();
    click(at);
    ui.takeAutomated();
    // The second press resets the slider and starts no drag.
    ui.pressAt(at.x, at.y);  // within 0.35 s of the first press
    EXPECT_NEAR(ui.slider(c.slider), c.defaultValue, 1e-9) << c.name;
    EXPECT_EQ(p.drag_id, 0) << c.name;
    ui.release();
    EXPECT_EQ(ui.takeAutomated(), std::vector<int>{c.slider}) << c.name;
    // The position is read again, because a threshold pair has moved to its default by now.
    const Point moved = c.where();  // a threshold pair moves with its value
    ui.pressAt(moved.x, moved.y);   // a third press starts a drag again
    EXPECT_NE(p.drag_id, 0) << c.name;
    ui.release();
  }
}

// A second press on another control, or one later than 0.35 s, starts an ordinary drag instead of
// a reset.
TEST_F(ControlsTest, PressesOnTwoControlsOrFarApartStartTwoDrags) {
  ui.setSlider(1, 70);
  ui.setSlider(2, 10);
  click(knob(0));
  ui.pressAt(knob(1).x, knob(1).y);
  EXPECT_EQ(p.drag_id, 2);
  ui.release();
  // 0.36 s is just past the double-click window.
  ui.clockSeconds += 0.36;
  ui.pressAt(knob(1).x, knob(1).y);
  EXPECT_EQ(p.drag_id, 2);
  ui.release();
  EXPECT_EQ(ui.slider(1), 70);
  EXPECT_EQ(ui.slider(2), 10);
}

TEST_F(ControlsTest, WheelSteps) {
  struct Case {
    const char* name;
    int slider;
    double start;
    std::function<Point()> where;
    double wheel;
    int modifiers;
    double expected;
  };
  const Case cases[] = {
      {"Depth up", 1, 30, [&] { return knob(0); }, 120, 0, 31},
      {"Depth up with Control", 1, 30, [&] { return knob(0); }, 120, kControl, 30.2},
      {"Depth two notches down", 1, 30, [&] { return knob(0); }, -240, 0, 28},
      {"In fader", 3, 0, [&] { return fader(0); }, 120, 0, 0.5},
      {"In fader with Shift", 3, 0, [&] { return fader(0); }, 120, kShift, 0.1},
      {"threshold pair", 6, -10, [&] { return pair(0); }, -120, 0, -10.5},
      {"gain knob", 9, 0, [&] { return gainKnob(0); }, 120, kShift, 0.1},
      {"split handle takes none", 22, 88.3, [&] { return split(0); }, 120, 0, 88.3},
      {"zone takes none", 12, 0, [&] { return greenZone(0); }, 120, 0, 0},
      // Over nothing the wheel reaches no slider: Mix stays although knobSlider(-1) is Mix.
      {"nothing, Mix stays", 30, 50, [&] { return empty(); }, 120, 0, 50},
  };
  for (const Case& c : cases) {
    ui.setSlider(c.slider, c.start);
    const Point at = c.where();
    ui.moveTo(at.x, at.y);
    ui.modifiers = c.modifiers;
    ui.turnWheel(c.wheel);
    ui.modifiers = 0;
    EXPECT_NEAR(ui.slider(c.slider), c.expected, 1e-9) << c.name;
    // The wheel value is zeroed even where no slider moves, so it cannot carry over into the next
    // frame.
    EXPECT_EQ(p.mouse_wheel, 0) << c.name;  // consumed in every case
  }
}

TEST_F(ControlsTest, APressOnNothingStartsNoDrag) {
  // Empty margin, the bands block's background, and a point at (250, 140).
  for (const Point at : {empty(), Point{p.bi_x0 + 3, p.bandBarY(1) + 5}, Point{250, 140}}) {
    ui.pressAt(at.x, at.y);
    EXPECT_EQ(p.drag_id, 0) << at.x << "," << at.y;
    EXPECT_EQ(p.target, 0);
    ui.release();
  }
  EXPECT_TRUE(ui.takeAutomated().empty());
}

TEST_F(ControlsTest, ClicksToggleAndSet) {
  struct Case {
    const char* name;
    int slider;
    double start;
    std::function<Point()> where;
    double expected;
  };
  const Case cases[] = {
      {"green zone", 13, 0, [&] { return greenZone(1); }, 1},
      {"green zone again", 13, 1, [&] { return greenZone(1); }, 0},
      {"red zone", 17, 0, [&] { return redZone(2); }, 1},
      {"S", 24, 0, [&] { return soloMute(0, 0); }, 1},
      {"M", 29, 1, [&] { return soloMute(2, 1); }, 0},
      {"OLD", 5, 0,
       [&] {
         return Point{p.md_x + p.md_kw + 9, p.md_y + 5};
       },
       1},
      {"NEW already selected", 5, 0,
       [&] {
         return Point{p.md_x + 5, p.md_y + 5};
       },
       0},
      {"AUTO", 20, 1,
       [&] {
         return Point{p.auto_x + 5, p.auto_y + 5};
       },
       0},
      {"On while on", 31, 1,
       [&] {
         return Point{p.pw_cx, p.pw_cy};
       },
       0},
      {"On while at 0.7", 31, 0.7,
       [&] {
         return Point{p.pw_cx, p.pw_cy};
       },
       0},
      {"Graphite dot", 21, 2,
       [&] {
         return Point{p.td_x0, p.head_h / 2};
       },
       0},
      {"Console dot", 21, 2,
       [&] {
         return Point{p.td_x0 + p.td_step, p.head_h / 2};
       },
       1},
  };
  for (const Case& c : cases) {
    ui.setSlider(c.slider, c.start);
    // Keeps each click from pairing with the one before as a double-click.
    ui.clockSeconds += 1;
    click(c.where());
    EXPECT_EQ(ui.slider(c.slider), c.expected) << c.name;
    // Every click reaches the host, also one that writes nothing new.
    EXPECT_EQ(ui.takeAutomated(), std::vector<int>{c.slider}) << c.name;
  }
}

TEST_F(ControlsTest, HelpButtonTogglesToZeroOrOne) {
  // Values from 0.5 up count as on and toggle to 0; lower values toggle to 1. Either way the
  // result is 0 or 1.
  const struct { double before, after; } cases[] = {{1, 0}, {0, 1}, {0.5, 0}, {0.4, 1}};
  for (const auto& c : cases) {
    p.help_on = c.before;
    click(Point{p.hb_cx, p.hb_cy});
    EXPECT_EQ(p.help_on, c.after) << c.before;
  }
}

TEST_F(ControlsTest, PresetPillAndSaveOpenTheirMenus) {
  const double middle = p.preset_x + p.preset_w / 2, row = p.pill_y + p.pill_h / 2;
  click(Point{middle, row});
  EXPECT_EQ(p.pm_open, 1);
  EXPECT_EQ(p.pm_cat, 1);  // no user preset is current: the Factory list
  p.pm_open = 0;

  // With a user preset current the pill opens the User list and Save the Save menu.
  p.snap_user = 2;
  // With preset 7 current, snap_user 2 and 98 user presets, the pill opens list 2.
  p.num_user = 98;
  p.preset_current = 7;
  click(Point{middle, row});
  EXPECT_EQ(p.pm_cat, 2);
  p.pm_open = 0;
  click(Point{p.save_x + p.save_w / 2, row});
  EXPECT_EQ(p.pm_open, 2);
  p.pm_open = 0;

  // The arrows at either end of the pill step presets instead of opening the menu.
  click(Point{p.preset_x + 4, row});
  click(Point{p.preset_x + p.preset_w - 4, row});
  EXPECT_EQ(p.pm_open, 0);
  // A press in the header off the button row does nothing.
  click(Point{middle, 2});
  EXPECT_EQ(p.pm_open, 0);
}

TEST_F(ControlsTest, ABCellsCopyAndPresetArrows) {
  const double row = p.pill_y + p.pill_h / 2;
  // a is the centre of the A cell, and b the centre of the B cell one width further on.
  const Point a{p.ab_x + p.ab_w / 2, row}, b{p.ab_x + p.ab_w * 1.5, row};
  ASSERT_EQ(p.ab_active, p.snap_a);
  click(a);  // the active cell switches to the other one
  EXPECT_EQ(p.ab_active, p.snap_b);
  click(b);
  EXPECT_EQ(p.ab_active, p.snap_a);
  click(b);  // the inactive cell is selected
  EXPECT_EQ(p.ab_active, p.snap_b);
  EXPECT_NE(ui.drawnText("Copy to A"), nullptr);  // the release frame redraws

  click(a);
  // Zeroing slot B's first cell leaves it unused; Copy to B must mark it used again without
  // switching the active cell away from A.
  p.cell(p.snapAddress(p.snap_b)) = 0;
  click(Point{p.copy_x + p.copy_w / 2, row});  // Copy to B
  EXPECT_EQ(p.snapUsed(p.snap_b), 1);
  EXPECT_EQ(p.ab_active, p.snap_a);

  // The arrows step through the factory presets with wrap-around.
  click(Point{p.preset_x + p.preset_w - 4, row});
  EXPECT_EQ(p.preset_current, 101);
  EXPECT_EQ(ui.slider(1), 15);  // Gentle
  click(Point{p.preset_x + 4, row});
  click(Point{p.preset_x + 4, row});
  EXPECT_EQ(p.preset_current, 106);  // from Default back to Drum detail
}

TEST_F(ControlsTest, AnOpenMenuKeepsTheControlsFromTheMouse) {
  p.pm_open = 1;
  ui.moveTo(knob(0).x, knob(0).y);
  EXPECT_EQ(p.hover_knob, -1);
  ui.turnWheel(120);
  EXPECT_EQ(ui.slider(1), 30);
  // The press that closes the menu starts no drag.
  dragFrom(knob(0), 0, -100);
  EXPECT_EQ(p.pm_open, 0);
  EXPECT_EQ(ui.slider(1), 30);
  EXPECT_TRUE(ui.takeAutomated().empty());
}

TEST_F(ControlsTest, TheDraggedControlStaysHotOffItsArea) {
  ui.pressAt(fader(0).x, fader(0).y);
  ui.moveTo(250, 30);  // far off the fader, in the header
  // The drag keeps the In fader's id 41 while the pointer is far off the fader and nothing shows
  // as hovered.
  EXPECT_EQ(p.drag_id, 41);
  EXPECT_EQ(p.hover_fad, 0);
  // The cap is drawn in its hot face colour.
  bool hotCap = false;
  // Any call drawn in tk_caphot counts as the hot cap.
  for (const auto& c : ui.calls) hotCap |= c.rgb() == uint32_t(p.tk_caphot);
  EXPECT_TRUE(hotCap);
  ui.release();
}

}  // namespace
