// The colour themes: which column slider 21 selects, sentinel colours of each column, the
// colour setters' component rule, and the colours a frame really paints.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/ui_harness.h"

namespace {

using testing_support::UiHarness;

TEST(UiTheme, SliderValueRoundsToAThemeAndOutOfRangeClamps) {
  UiHarness ui;
  const struct {
    double slider;
    double style;
    double background;
  } cases[] = {
      {0.4, 0, 0x222328},     {0.5, 1, 0x2B2C2E},
      {1.6, 2, 0xD6D6D2},     {-3, 0, 0x222328},
      {7, 2, 0xD6D6D2},       {std::numeric_limits<double>::quiet_NaN(), 0, 0x222328},
      {1.49999, 1, 0x2B2C2E},
  };
  for (const auto& c : cases) {
    ui.program.applyTheme(c.slider);
    EXPECT_EQ(ui.program.th_style, c.style) << c.slider;
    EXPECT_EQ(ui.program.tk_bg, c.background) << c.slider;
  }
}

TEST(UiTheme, SentinelColoursOfEachColumn) {
  UiHarness ui;
  auto& p = ui.program;
  const struct {
    double style;
    double acc, plate, title, sel, kptr;
  } columns[] = {
      {0, 0xF7C956, 0x000000, 0xF7C956, 0x45C1B5, 0xECEEF2},
      {1, 0xE3A43A, 0xC63F35, 0xFFFFFF, 0xF4F2EB, 0xFFFFFF},
      {2, 0xFF5A1F, 0xFF5A1F, 0xFFFFFF, 0x1A1A1A, 0xF2F2F2},
  };
  for (const auto& c : columns) {
    p.applyTheme(c.style);
    EXPECT_EQ(p.tk_acc, c.acc) << c.style;  // first row of the table
    EXPECT_EQ(p.tk_plate, c.plate) << c.style;
    EXPECT_EQ(p.tk_sel, c.sel) << c.style;
    EXPECT_EQ(p.tk_title, c.title) << c.style;  // last row
    EXPECT_EQ(p.tk_kptr, c.kptr) << c.style;
  }
  // Duplicates are applied as written: Graphite's accent, output fill and title agree.
  p.applyTheme(0);
  EXPECT_EQ(p.tk_out, p.tk_acc);
  EXPECT_EQ(p.tk_title, p.tk_acc);
}

TEST(UiTheme, ColourSettersSplitTheTruncatedValueIntoBytes) {
  UiHarness ui;
  ui.frame();  // the colour built-in needs a frame in progress
  auto& p = ui.program;
  const struct {
    double colour;
    double red, green, blue;
  } cases[] = {
      {0xFFFFFF, 1, 1, 1},
      {0x123456, 18 / 255.0, 52 / 255.0, 86 / 255.0},
      {0x123456 + 0.75, 18 / 255.0, 52 / 255.0, 86 / 255.0},  // the fraction is lost
      {0x1000000, 256 / 255.0, 0, 0},                         // red is not masked
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
  };
  for (const auto& c : cases) {
    p.setColour(c.colour);
    EXPECT_DOUBLE_EQ(p.gfx_r, c.red) << c.colour;
    EXPECT_DOUBLE_EQ(p.gfx_g, c.green) << c.colour;
    EXPECT_DOUBLE_EQ(p.gfx_b, c.blue) << c.colour;
    EXPECT_EQ(p.gfx_a, 1);
  }
  p.setColourAlpha(0x000000, 0.35);
  EXPECT_EQ(p.gfx_r + p.gfx_g + p.gfx_b, 0);
  EXPECT_EQ(p.gfx_a, 0.35);
}

TEST(UiTheme, AThemeChangeShowsInTheNextFramesPixels) {
  UiHarness ui;
  const struct {
    double theme;
    uint32_t background, header;
  } cases[] = {{0, 0x222328, 0x1A1B1F}, {1, 0x2B2C2E, 0x37383B}, {2, 0xD6D6D2, 0xDCDCD8}};
  for (const auto& c : cases) {
    ui.setSlider(21, c.theme);
    ui.frame();
    EXPECT_EQ(ui.pixel(4, 200), c.background)
        << c.theme;  // between the window edge and the In fader
    EXPECT_EQ(ui.pixel(250, 2), c.header) << c.theme;
  }
}

}  // namespace
