// The widgets, drawn one at a time after a frame has set up fonts, theme and layout: which
// calls they make in which colours, at the edges the widgets define.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/string_handles.h"
#include "tests/support/ui_harness.h"

namespace {

using testing_support::DrawCall;
using testing_support::UiHarness;
namespace str = linear_vxr::str;

// The track arc is recognised only by an exact match of its end angle (args[4]) against this sum,
// so any change in how the drawing code computes that angle moves track arcs into the value count.
constexpr double kTrackEnd = 3.9269908169872414 + 4.71238898038469;  // 11 pi / 4

// The constructor runs one frame so that fonts, theme and layout exist, then drops that frame's
// calls, so each test sees only the calls of the widget it draws; p binds safely because members
// are initialised in declaration order and ui comes first.
struct WidgetTest : ::testing::Test {
  UiHarness ui;
  LinearVXR_Program& p = ui.program;
  WidgetTest() {
    ui.frame();
    ui.calls.clear();
  }
  // Measuring and font calls are skipped because they carry the current colour without drawing in
  // it; colours are compared as packed integers after truncation to uint32_t.
  std::vector<DrawCall> inColour(double colour) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : ui.calls)
      if (c.name != "gfx_measurestr" && c.name != "gfx_setfont" && c.rgb() == uint32_t(colour))
        out.push_back(c);
    return out;
  }
};

TEST_F(WidgetTest, PlainRoundRectIsThreeRectanglesAndFourCorners) {
  p.gfx_hq = 0;
  p.fillRoundRect(10, 20, 30, 16, 0);
  ASSERT_EQ(ui.calls.size(), 7u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ui.calls[size_t(i)].name, "gfx_rect");
  for (int i = 3; i < 7; ++i) {
    EXPECT_EQ(ui.calls[size_t(i)].name, "gfx_circle");
    // A zero radius still emits all four corner circles, each with radius 0.
    EXPECT_EQ(ui.calls[size_t(i)].args[2], 0);
  }

  // A radius beyond half the shorter side gives half-circle ends.
  ui.calls.clear();
  // The radius is clamped to half the shorter side, 16 / 2 = 8: the middle rectangle is {10+8, 20,
  // 30-2*8, 16}, the first corner is centred at (10+8, 20+8) and the last at (10+30-1-8,
  // 20+16-1-8) = (31, 27).
  p.fillRoundRect(10, 20, 30, 16, 50);
  EXPECT_EQ(ui.calls[0].args, (std::vector<double>{18, 20, 14, 16}));
  EXPECT_EQ(ui.calls[3].args, (std::vector<double>{18, 28, 8, 1, 1}));
  EXPECT_EQ(ui.calls[6].args, (std::vector<double>{31, 27, 8, 1, 1}));

  ui.calls.clear();
  p.gfx_hq = 1;
  // With gfx_hq set the whole shape is one call, which carries the same clamped radius 8.
  p.fillRoundRect(10, 20, 30, 16, 50);
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].name, "gfx_hq_rrect");
  EXPECT_EQ(ui.calls[0].args, (std::vector<double>{10, 20, 30, 16, 8}));
}

TEST_F(WidgetTest, KnobStrokeCountsFollowTheScale) {
  const struct {
    double r;
    size_t track, value, pointer;
  } cases[] = {{0.5, 0, 1, 1}, {1, 1, 2, 2}, {1.5, 1, 2, 3}, {2, 2, 3, 4}};
  ui.setSlider(1, 50);
  for (const auto& c : cases) {
    p.r = c.r;
    ui.calls.clear();
    // The knob radius grows with p.r so that the stroke counts are compared at the same relative
    // size.
    p.drawKnob(0, 100, 100, 14 * c.r);
    size_t track = 0, value = 0;
    for (const DrawCall& a : ui.named("gfx_arc")) (a.args[4] == kTrackEnd ? track : value)++;
    EXPECT_EQ(track, c.track) << c.r;
    EXPECT_EQ(value, c.value) << c.r;
    EXPECT_EQ(ui.named("gfx_line").size(), c.pointer) << c.r;
  }
}

// A value of 0.2 draws no accent arc and 0.3 does; 29.5 rounds up to "30 %".
TEST_F(WidgetTest, KnobValueArcStartsAboveTwoThousandthsAndShowsPercent) {
  const struct {
    int slider;
    double value;
    bool arc;
    const char* text;
  } cases[] = {{1, 0.2, false, "0 %"},
               {1, 0.3, true, "0 %"},
               {1, 29.5, true, "30 %"},
               {30, 100, true, "100 %"}};
  for (const auto& c : cases) {
    ui.setSlider(c.slider, c.value);
    ui.calls.clear();
    // Slider 30 is read by knob 4 and slider 1 by knob 0, so each case draws the knob that reads
    // the slider it set.
    p.drawKnob(c.slider == 30 ? 4 : 0, 100, 100, 14);
    EXPECT_EQ(inColour(p.tk_acc).empty(), !c.arc) << c.value;
    EXPECT_EQ(ui.drawnTexts().back(), c.text) << c.value;
  }
}

// At exactly 0.05 the text already reads "+0.1", but the fill appears only from 0.06.
TEST_F(WidgetTest, FaderFillStartsAboveFiveHundredthsWhileTheTextTurnsSignedAtThem) {
  const struct {
    double db;
    bool fill;
    const char* text;
  } cases[] = {{0.04, false, "0.0"},
               {0.05, false, "+0.1"},
               {0.06, true, "+0.1"},
               {-6, true, "-6.0"},
               {24, true, "+24.0"}};
  for (const auto& c : cases) {
    ui.setSlider(3, c.db);
    ui.calls.clear();
    p.drawFader(3, 41, str::literal(str::kLitIn), p.fin_x);
    EXPECT_EQ(inColour(p.tk_out).empty(), !c.fill) << c.db;
    EXPECT_EQ(ui.drawnTexts().back(), c.text) << c.db;
  }
  // At +24 dB and beyond the cap's centre line sits on the top of the scale.
  ui.setSlider(3, 30);
  ui.calls.clear();
  p.drawFader(3, 41, str::literal(str::kLitIn), p.fin_x);
  const std::vector<DrawCall> line = inColour(p.tk_capline);
  ASSERT_EQ(line.size(), 1u);
  // A 30 dB setting puts the cap line at fad_ft, the same as +24 dB, so values above the scale are
  // held at its top.
  EXPECT_EQ(line[0].args[1], p.fad_ft);
}

TEST_F(WidgetTest, MeterIsDrawnOnlyRightOfTheBarsInnerEdge) {
  const struct {
    double level;
    bool meter;
  } cases[] = {{-71.5, false}, {-100, false}, {-60, true}, {3, true}};
  for (const auto& c : cases) {
    // The displayed level is written straight into band 1's cell; -71.5 still draws no meter,
    // while -60 does.
    p.cell(p.mt_disp + 1) = c.level;
    ui.calls.clear();
    p.drawBandBar(1, 1);
    EXPECT_EQ(inColour(p.tk_band).empty(), !c.meter) << c.level;
  }
}

TEST_F(WidgetTest, BypassedUpwardZoneIsHatchedWithADimMarkAndAHandle) {
  ui.setSlider(12, 1);  // Bypass Upward L
  p.drawBandBar(0, 1);
  const double y = p.bandBarY(0);
  double xu, xd;
  p.bandThresholdColumns(0, &xu, &xd);
  const std::vector<DrawCall> hatching = ui.named("gfx_line");
  ASSERT_FALSE(hatching.empty());
  for (const DrawCall& l : hatching) {
    EXPECT_EQ(l.rgb(), uint32_t(p.tk_more));
    EXPECT_EQ(l.alpha, 0.4);
    EXPECT_GE(l.args[0], p.bar_x0);
    EXPECT_LE(l.args[2], xu);
    // Screen y grows downward, so an end y smaller than the start y means the stroke rises to the
    // right.
    EXPECT_LT(l.args[3], l.args[1]);  // rising to the right
    EXPECT_GE(l.args[3], y);
    EXPECT_LE(l.args[1], y + p.bar_h);
  }
  // The upward mark is dimmed, the downward one keeps its colour; the handle is not hot.
  bool dimMark = false, redMark = false;
  for (const DrawCall& c : ui.named("gfx_rect")) {
    // Threshold marks are the rectangles whose top is 2 * r above the bar; other rectangles are
    // ignored.
    if (c.args[1] != y - 2 * p.r) continue;
    dimMark |= c.args[0] == xu && c.rgb() == uint32_t(p.tk_sdim);
    redMark |= c.args[0] == xd && c.rgb() == uint32_t(p.tk_less);
  }
  EXPECT_TRUE(dimMark);
  EXPECT_TRUE(redMark);
  EXPECT_FALSE(inColour(p.tk_cdim).empty());
  EXPECT_TRUE(ui.drawnTexts().empty());
}

TEST_F(WidgetTest, HotThresholdHandleShowsTheThresholdInDb) {
  const struct {
    double thresh;
    const char* text;
  } cases[] = {{0, "0.0 dB"}, {-0.04, "0.0 dB"}, {-3.5, "-3.5 dB"}, {-48, "-48.0 dB"}};
  // hover_thr = 2 makes band 2's handle the hot one, so it draws in tk_chot and shows its value.
  p.hover_thr = 2;
  for (const auto& c : cases) {
    ui.setSlider(8, c.thresh);
    ui.calls.clear();
    p.drawBandBarDetailed(2, 1);
    EXPECT_FALSE(inColour(p.tk_chot).empty());
    ASSERT_EQ(ui.drawnTexts().size(), 1u);
    EXPECT_EQ(ui.drawnTexts()[0], c.text);
  }
}

TEST_F(WidgetTest, ZonesThatLeaveTheBarGetNoWidth) {
  // The band's threshold constants moved far out: the green zone ends left of the bar, the
  // red one starts right of its inner edge.
  p.cell(p.scr + p.up_t + 1) = -200;
  p.cell(p.scr + p.dn_t + 1) = 100;
  p.drawBandBar(1, 1);
  int zones = 0;
  for (const DrawCall& c : ui.named("gfx_rect")) {
    if (c.alpha == 1) continue;  // the zone tints are the translucent rectangles
    EXPECT_EQ(c.args[2], 0);
    ++zones;
  }
  // Both tints are still drawn, each with width 0, rather than being left out.
  EXPECT_EQ(zones, 2);
}

TEST_F(WidgetTest, SwitchPairCaptionColours) {
  const double a = str::literal(str::kLitNew), b = str::literal(str::kLitOld);
  p.drawSwitchPair(0, 1, p.tk_sel, a, b, 100, 100, 48, 20);
  EXPECT_EQ(ui.drawnText("NEW")->rgb(), uint32_t(p.tk_selink));
  EXPECT_EQ(ui.drawnText("OLD")->rgb(), uint32_t(p.tk_keytxthot));
  ui.calls.clear();
  p.drawSwitchPair(1, -1, p.tk_acc, a, b, 100, 100, 48, 20);
  EXPECT_EQ(ui.drawnText("OLD")->rgb(), uint32_t(p.tk_litink));
  EXPECT_EQ(ui.drawnText("NEW")->rgb(), uint32_t(p.tk_keytxt));
  EXPECT_FALSE(inColour(p.tk_acc).empty());
}

// With rows 21 high, a highlighted row is inset by 2 on each side ({52, 60, 150-4, 21}), and the
// current dot sits at x + 10 and half a row down (60 + 10.5).
TEST_F(WidgetTest, MenuRowStates) {
  p.pm_rh = 21;
  const double caption = str::literal(str::kLitNoPreset);
  const struct {
    bool hovered, disabled, current;
    bool highlight;
    double ink;
  } cases[] = {
      {false, false, false, false, p.tk_keytxt},
      {true, false, false, true, p.tk_keytxthot},
      {true, true, false, false, p.tk_cdis},
      {false, false, true, false, p.tk_keytxt},
  };
  for (const auto& c : cases) {
    ui.calls.clear();
    p.drawMenuRow(50, 60, 150, caption, c.hovered, c.disabled, c.current);
    const std::vector<DrawCall> rows = ui.named("gfx_rect");
    EXPECT_EQ(!rows.empty(), c.highlight);
    if (!rows.empty()) {
      EXPECT_EQ(rows[0].args, (std::vector<double>{52, 60, 146, 21}));
    }
    const std::vector<DrawCall> dots = ui.named("gfx_circle");
    EXPECT_EQ(!dots.empty(), c.current);
    if (!dots.empty()) {
      EXPECT_EQ(dots[0].args, (std::vector<double>{60, 70.5, 2.5, 1, 1}));
    }
    EXPECT_EQ(ui.drawnText("No preset")->rgb(), uint32_t(c.ink));
  }
}

TEST_F(WidgetTest, ButtonFaceHasShadowFaceAndOutline) {
  p.drawButton(20, 30, 100, 40);
  ASSERT_EQ(ui.calls.size(), 3u);
  EXPECT_EQ(ui.calls[0].name, "gfx_hq_rrect");
  // The shadow is offset by (+2, +3), black at alpha 0.35, and is drawn first so the face covers
  // it.
  EXPECT_EQ(ui.calls[0].args, (std::vector<double>{22, 33, 100, 40, 5}));
  EXPECT_EQ(ui.calls[0].rgb(), 0u);
  EXPECT_EQ(ui.calls[0].alpha, 0.35);
  EXPECT_EQ(ui.calls[1].args, (std::vector<double>{20, 30, 100, 40, 5}));
  EXPECT_EQ(ui.calls[1].rgb(), uint32_t(p.tk_key));
  EXPECT_EQ(ui.calls[2].name, "gfx_roundrect");
  // The outline is one pixel narrower and shorter than the face, so it stays inside it.
  EXPECT_EQ(ui.calls[2].args, (std::vector<double>{20, 30, 99, 39, 5, 1}));
  EXPECT_EQ(ui.calls[2].rgb(), uint32_t(p.tk_rule));
}

TEST_F(WidgetTest, GainTextHasOneDecimalAndASign) {
  const struct {
    double v;
    const char* text;
  } cases[] = {{0.04, "0.0"}, {-0.04, "0.0"}, {0.05, "+0.1"}, {3.14, "+3.1"}, {-12, "-12.0"}};
  for (const auto& c : cases) {
    p.formatGain(c.v);
    EXPECT_EQ(ui.text(str::kKv), c.text) << c.v;
  }
}

}  // namespace
