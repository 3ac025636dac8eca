// The interface frame: layout at three scales, the scale rule, fonts, the redraw decision on
// an injected clock, the level display, the name dialog's hold on the mouse, and what a
// full redraw puts where.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/ui_harness.h"

namespace {

using testing_support::DrawCall;
using testing_support::UiHarness;
using testing_support::UiSettings;

UiSettings zoomed(double zoom, double density = 1) {
  UiSettings s;
  s.zoom = zoom;
  s.density = density;
  return s;
}

std::vector<uint32_t> framebufferCopy(const UiHarness& ui) {
  std::vector<uint32_t> out;
  for (int y = 0; y < ui.context.framebufferHeight(); ++y)
    for (int x = 0; x < ui.context.framebufferWidth(); ++x) out.push_back(ui.pixel(x, y));
  return out;
}

// Calls that put pixels into the frame buffer (fonts, measuring and the pen do not).
int drawingCalls(const UiHarness& ui) {
  int n = 0;
  for (const DrawCall& c : ui.calls) n += c.name != "gfx_setfont" && c.name != "gfx_measurestr";
  return n;
}

bool drewWholeBackground(const UiHarness& ui) {
  for (const DrawCall& c : ui.named("gfx_rect"))
    if (c.args[0] == 0 && c.args[1] == 0 && c.args[2] == ui.program.gfx_w &&
        c.args[3] == ui.program.gfx_h)
      return true;
  return false;
}

TEST(UiLayout, BaseSizeMatchesTheLayoutTable) {
  UiHarness ui;
  ui.frame();
  const auto& p = ui.program;
  ASSERT_EQ(p.gfx_w, 496);
  ASSERT_EQ(p.gfx_h, 380);
  EXPECT_EQ(p.r, 1);
  const struct {
    const char* name;
    double value;
  } table[] = {
      {"pad", 10},      {"head_h", 36},  {"cx0", 62},     {"cx1", 434},    {"foot_y", 346},
      {"hb_cx", 26},    {"hb_cy", 358},  {"ht_x0", 44},   {"ht_x1", 476},  {"mid_top", 44},
      {"fad_bot", 340}, {"fad_ft", 74},  {"fad_fb", 310}, {"fout_x", 442}, {"bk_y", 152},
      {"bk_h", 188},    {"bi_x0", 68},   {"bi_x1", 428},  {"bi_y0", 158},  {"bi_y1", 334},
      {"bar_x0", 130},  {"bar_x1", 364}, {"row_y0", 172}, {"rh", 54},      {"knob_y", 99},
      {"md_cw", 100},   {"ks_w", 51.2},  {"md_x", 172},   {"md_y", 72},    {"auto_y", 98},
      {"pill_y", 8},    {"pw_cy", 18},   {"td_x0", 449},
  };
  for (const auto& row : table) {
    double* v = ui.program.findVariable(row.name);
    ASSERT_NE(v, nullptr) << row.name;
    EXPECT_DOUBLE_EQ(*v, row.value) << row.name;
  }
}

// Knob centres, band bars and split handles, and the ends of the level scale, at three
// interface scales (zoom 1.5, zoom 2, and zoom 1 on a display of density 2).
TEST(UiLayout, PositionsAtEachScale) {
  const struct {
    UiSettings settings;
    double r;
    double knobs[5];
    double bars[3];    // low, mid, high
    double splits[2];  // low, high
    double barLeft, barRight;
  } cases[] = {
      {zoomed(1), 1, {91, 142, 301, 352, 404}, {293, 239, 185}, {272, 218}, 130, 364},
      {zoomed(1.5), 1.5, {137, 214, 452, 529, 606}, {439, 358, 277}, {408, 327}, 195, 546},
      {zoomed(2), 2, {183, 285, 603, 705, 808}, {586, 478, 370}, {545, 437}, 260, 728},
      {zoomed(1, 2), 2, {183, 285, 603, 705, 808}, {586, 478, 370}, {545, 437}, 260, 728},
  };
  for (const auto& c : cases) {
    UiHarness ui(c.settings);
    ui.frame();
    auto& p = ui.program;
    ASSERT_EQ(p.r, c.r);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(std::floor(p.columnX(i)), c.knobs[i]) << c.r << " " << i;
    for (int b = 0; b < 3; ++b) EXPECT_EQ(p.bandBarY(b), c.bars[b]) << c.r << " " << b;
    for (int k = 0; k < 2; ++k) EXPECT_EQ(p.splitHandleY(k), c.splits[k]) << c.r << " " << k;
    EXPECT_EQ(p.levelToX(-100), c.barLeft) << c.r;
    EXPECT_EQ(p.levelToX(6), c.barRight) << c.r;
    // The knobs are drawn there: each knob body is a filled circle at its column.
    std::vector<double> bodies;
    for (const DrawCall& d : ui.named("gfx_circle"))
      if (d.args[1] == p.knob_y && d.args[2] == p.knob_r && d.args[3] == 1)
        bodies.push_back(d.args[0]);
    EXPECT_EQ(bodies, std::vector<double>(c.knobs, c.knobs + 5)) << c.r;
  }
}

TEST(UiLayout, ScaleRule) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    bool hostResize;
    double zoom, density, r;
  } cases[] = {
      {true, 1, 1, 1},    {true, 1.5, 1, 1.5}, {false, 1.5, 1, 1}, {true, 1.5, 2, 3},
      {false, 1.5, 2, 2}, {true, 0, 1, 1},     {true, -2, 1, 1},   {true, nan, 1, 1},
      {true, inf, 1, 0},  // an infinite zoom collapses the interface rather than fault
  };
  for (const auto& c : cases) {
    UiSettings s;
    s.hostResize = c.hostResize;
    s.zoom = c.zoom;
    s.density = c.density;
    s.width = 496;
    s.height = 380;
    UiHarness ui(s);
    ui.frame();
    EXPECT_EQ(ui.program.r, c.r) << c.hostResize << " " << c.zoom << " " << c.density;
    EXPECT_TRUE(std::isfinite(ui.program.bar_x1) && std::isfinite(ui.program.rh));
  }
}

TEST(UiLayout, FontsAreMadeOncePerScale) {
  UiHarness ui(zoomed(1.5));
  ui.frame();
  std::vector<DrawCall> made;
  for (const DrawCall& c : ui.named("gfx_setfont"))
    if (c.args.size() > 1) made.push_back(c);
  ASSERT_EQ(made.size(), 10u);
  const int order[10] = {1, 2, 3, 4, 5, 6, 8, 10, 7, 11};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(made[size_t(i)].args[0], order[i]);
  EXPECT_EQ(made[0].args, (std::vector<double>{1, 10069, 27, 98}));  // 18 px bold "Arial"
  EXPECT_EQ(made[1].args, (std::vector<double>{2, 10069, 16.5}));    // 11 px regular

  ui.moveTo(100, 100);
  for (const DrawCall& c : ui.named("gfx_setfont")) EXPECT_EQ(c.args.size(), 1u);
}

TEST(UiRedraw, DecisionsOnAnInjectedClock) {
  UiHarness ui;
  ui.frame();
  EXPECT_EQ(ui.program.draw_mode, 2);  // the first frame
  EXPECT_TRUE(drewWholeBackground(ui));

  const std::vector<uint32_t> before = framebufferCopy(ui);
  ui.frame();
  EXPECT_EQ(ui.program.draw_mode, 0);
  EXPECT_EQ(drawingCalls(ui), 0);
  EXPECT_EQ(framebufferCopy(ui), before);

  // A level display that moves by a pixel column or more redraws the band bars only.
  ui.program.e1 = -20;
  ui.frame();
  EXPECT_EQ(ui.program.draw_mode, 1);
  EXPECT_FALSE(drewWholeBackground(ui));
  EXPECT_GT(drawingCalls(ui), 0);

  ui.moveTo(200, 200);
  EXPECT_EQ(ui.program.draw_mode, 2);
  ui.frame();
  EXPECT_EQ(ui.program.draw_mode, 0);

  ui.setSlider(4, 3);  // host automation
  ui.frame();
  EXPECT_EQ(ui.program.draw_mode, 2);

  ui.clockSeconds += 0.3;  // a pause longer than 0.25 s
  ui.frame();
  EXPECT_EQ(ui.program.draw_mode, 2);
  ui.frame();
  EXPECT_EQ(ui.program.draw_mode, 0);

  ui.program.pm_scroll = 2;  // the preset list scrolled
  ui.frame();
  EXPECT_EQ(ui.program.draw_mode, 2);

  // An open overlay is never drawn over in part.
  ui.program.pm_open = 1;
  ui.frame();
  ui.program.e1 = -5;
  ui.frame();
  EXPECT_EQ(ui.program.draw_mode, 2);
}

TEST(UiRedraw, TheNameDialogGetsAFullRedrawEveryFrame) {
  UiHarness ui;
  ui.frames(2);
  ui.program.name_edit_slot = 3;
  for (int i = 0; i < 3; ++i) {
    ui.frame();
    EXPECT_EQ(ui.program.draw_mode, 2) << i;
    EXPECT_TRUE(drewWholeBackground(ui)) << i;
    EXPECT_EQ(ui.program.gfx_hq_keys, 1);
  }
  ui.program.name_edit_slot = -1;
  ui.frames(2);
  EXPECT_EQ(ui.program.draw_mode, 0);
  EXPECT_EQ(ui.program.gfx_hq_keys, 0);
}

TEST(UiRedraw, TheNameDialogHidesTheMouseAndSwallowsItsClosingClick) {
  UiHarness ui;
  ui.frame();
  const double x = std::floor(ui.program.columnX(0)), y = ui.program.knob_y;
  ui.program.name_edit_slot = 0;
  ui.pressAt(x, y);
  EXPECT_EQ(ui.program.hover_knob, -1);
  EXPECT_EQ(ui.program.drag_id, 0);
  EXPECT_EQ(ui.program.mouse_x, x);  // the View gets its mouse back after the frame

  // The dialog closes while the button is held: the interface still ignores the click.
  ui.program.name_edit_slot = -1;
  ui.frame();
  EXPECT_EQ(ui.program.name_release_wait, 1);
  EXPECT_EQ(ui.program.drag_id, 0);
  ui.turnWheel(120);
  EXPECT_EQ(ui.slider(1), 30);
  ui.release();
  EXPECT_EQ(ui.program.name_release_wait, 0);
  ui.moveTo(x, y);
  EXPECT_EQ(ui.program.hover_knob, 0);
}

TEST(UiRedraw, LevelDisplayRisesAtOnceAndFallsAtMost1Point2DbPerFrame) {
  UiHarness ui;
  ui.program.e0 = -10;
  ui.frame();
  double* shown = &ui.program.cell(ui.program.mt_disp);
  EXPECT_EQ(*shown, -10);
  ui.program.e0 = -60;
  int framesToMinus50 = 0;
  for (int n = 1; n <= 40; ++n) {
    ui.frame();
    EXPECT_NEAR(*shown, std::max(-60.0, -10 - 1.2 * n), 1e-9) << n;
    if (framesToMinus50 == 0 && *shown <= -50) framesToMinus50 = n;
  }
  EXPECT_EQ(framesToMinus50, 34);
  ui.program.e0 = -3;
  ui.frame();
  EXPECT_EQ(*shown, -3);
}

TEST(UiFrame, FullRedrawShowsTheInterfaceTexts) {
  UiHarness ui;
  ui.frame();
  const std::vector<std::string> texts = ui.drawnTexts();
  for (const char* expected :
       {"ZAMP", "v1.8.1", "A",    "B",   "Copy to B", "Default", "Save",    "-72",   "0",
        "LOW",  "MID",    "HIGH", "S",   "M",         "88 Hz",   "2.5 kHz", "Depth", "30 %",
        "Mix",  "100 %",  "NEW",  "OLD", "AUTO",      "IN",      "OUT",     "0.0",   "?"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
}

TEST(UiFrame, PresetPillNamesTheCurrentPreset) {
  UiHarness ui;
  ui.frame();
  const struct {
    double current;
    const char* text;
  } cases[] = {{-1, "No preset"}, {100, "Default"}, {106, "Drum detail"}, {6, "User 5"}};
  for (const auto& c : cases) {
    ui.program.preset_current = c.current;
    ui.frame();
    EXPECT_NE(ui.drawnText(c.text), nullptr) << c.current;
  }
}

TEST(UiFrame, ANarrowHeaderLeavesTheVersionOut) {
  UiSettings narrow;
  narrow.width = 300;
  narrow.height = 380;
  UiHarness ui(narrow);
  ui.frame();
  EXPECT_EQ(ui.drawnText("v1.8.1"), nullptr);
  for (const char* kept : {"ZAMP", "Copy to B", "Save"})
    EXPECT_NE(ui.drawnText(kept), nullptr) << kept;
  EXPECT_EQ(ui.named("gfx_circle").empty(), false);
}

// A frame buffer smaller than the base layout: the bands block keeps its least height of
// 140u, every layout value stays finite, and frames, a drag and the About box run in the
// buffer (the sanitizer builds catch a stray write).
TEST(UiLayout, AWindowSmallerThanTheLayoutKeepsTheBandsBlockAndDrawsInBounds) {
  const struct {
    int width, height;
    double zoom;
  } cases[] = {{300, 200, 1}, {40, 30, 1}, {1, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    UiSettings s = zoomed(c.zoom);
    s.width = c.width;
    s.height = c.height;
    UiHarness ui(s);
    ui.frame();
    auto& p = ui.program;
    EXPECT_EQ(p.bk_h, 140 * c.zoom);
    for (const char* name : {"foot_y", "fad_bot", "bar_x1", "rh", "row_y0", "knob_y"})
      EXPECT_TRUE(std::isfinite(*p.findVariable(name))) << name;
    EXPECT_GT(drawingCalls(ui), 0);
    ui.pressAt(std::floor(p.columnX(0)), p.knob_y);
    ui.dragBy(0, -40);
    ui.release();
    ui.program.show_about = 1;
    ui.moveTo(c.width / 2.0, c.height / 2.0);
    EXPECT_LE(p.abox_x + p.abox_wd, c.width);
  }
}

TEST(UiFrame, BandsThatAreNotHeardAreDimmed) {
  UiHarness ui;
  ui.setSlider(25, 1);  // Solo M
  ui.program.e0 = ui.program.e1 = ui.program.e2 = -20;
  ui.frame();
  auto& p = ui.program;
  EXPECT_EQ(ui.drawnText("MID")->rgb(), uint32_t(p.tk_ctext));
  EXPECT_EQ(ui.drawnText("LOW")->rgb(), uint32_t(p.tk_ndim));
  EXPECT_EQ(ui.drawnText("HIGH")->rgb(), uint32_t(p.tk_ndim));
  // The meters: the heard band's in tk_band, the others in tk_sin (probe inside each bar).
  const int x = int(p.bar_x0 + 20);
  EXPECT_EQ(ui.pixel(x, int(p.bandBarY(1) + p.bar_h / 2)), uint32_t(p.tk_band));
  EXPECT_EQ(ui.pixel(x, int(p.bandBarY(0) + p.bar_h / 2)), uint32_t(p.tk_sin));
}

TEST(UiFrame, HelpButtonCountsAsOnFromHalf) {
  UiHarness ui;
  ui.program.help_on = 0.5;
  ui.frame();
  const auto& p = ui.program;
  EXPECT_EQ(ui.pixel(int(p.hb_cx - 4), int(p.hb_cy)), uint32_t(p.tk_acc));
  ui.program.help_on = 0.4;
  ui.frame();
  EXPECT_EQ(ui.pixel(int(p.hb_cx - 4), int(p.hb_cy)), uint32_t(p.tk_key));
}

}  // namespace
