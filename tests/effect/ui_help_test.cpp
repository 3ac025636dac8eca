// The help line: the help index of each hovered and each dragged control, its text in both
// languages, when the line is hidden, how help_on reads and toggles, and the footer font.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "effect/help_index.h"
#include "tests/support/ui_harness.h"

namespace {

namespace help = linear_vxr::help;
using testing_support::DrawCall;
using testing_support::UiHarness;

using Point = std::pair<double, double>;
using PointOf = std::function<Point(LinearVXR_Program&)>;

// The help text of the last frame: the footer's clipped gfx_drawstr, null when none.
const DrawCall* footerText(const UiHarness& ui) {
  const auto& p = ui.program;
  for (const DrawCall& c : ui.calls)
    if (c.name == "gfx_drawstr" && c.args.size() == 4 && c.args[2] == p.ht_x1 &&
        c.args[3] == p.foot_y + p.foot_h)
      return &c;
  return nullptr;
}

// The font selected when the footer's text was drawn.
double footerFont(const UiHarness& ui) {
  double font = -1;
  for (const DrawCall& c : ui.calls) {
    if (c.name == "gfx_setfont") font = c.args[0];
    if (&c == footerText(ui)) return font;
  }
  return -1;
}

std::string englishText(const UiHarness& ui, int index) {
  return ui.text(ui.program.cell(ui.program.tip_e + index));
}
std::string russianText(const UiHarness& ui, int index) {
  return ui.text(ui.program.cell(ui.program.tip_r + index));
}

// The band b's threshold pair, as the gain computer places its lines.
Point thresholdPair(LinearVXR_Program& p, int b) {
  const double shift = p.sliderValue(6 + b) + (1 - p.sliderValue(1) / 100) * p.depth_shift;
  const double xu = p.levelToX(shift + p.cell(p.scr + p.up_t + b));
  const double xd = p.levelToX(shift + p.cell(p.scr + p.dn_t + b));
  return {(xu + xd) / 2, p.bandBarY(b) + p.bar_h + 5};
}

struct HoverCase {
  const char* element;
  PointOf point;
  int index;
};

const HoverCase kHoverCases[] = {
    {"Depth knob", [](auto& p) { return Point{p.columnX(0), p.knob_y}; }, help::kDepth},
    {"Time knob", [](auto& p) { return Point{p.columnX(1), p.knob_y}; }, help::kTime},
    {"Upward knob", [](auto& p) { return Point{p.columnX(2), p.knob_y}; }, help::kUpward},
    {"Downward knob", [](auto& p) { return Point{p.columnX(3), p.knob_y}; }, help::kDownward},
    {"Mix knob", [](auto& p) { return Point{p.columnX(4), p.knob_y}; }, help::kMix},
    {"In fader", [](auto& p) { return Point{p.fin_x + p.fw / 2, p.fad_ft + 40}; }, help::kIn},
    {"Out fader", [](auto& p) { return Point{p.fout_x + p.fw / 2, p.fad_fb - 40}; }, help::kOut},
    {"NEW", [](auto& p) { return Point{p.md_x + 5, p.md_y + 5}; }, help::kNewOld},
    {"OLD", [](auto& p) { return Point{p.md_x + p.md_kw + 4 * p.r + 5, p.md_y + 5}; },
     help::kNewOld},
    {"AUTO", [](auto& p) { return Point{p.auto_x + 5, p.auto_y + 5}; }, help::kAuto},
    {"mid threshold pair", [](auto& p) { return thresholdPair(p, 1); }, help::kThreshold},
    {"high gain knob",
     [](auto& p) { return Point{p.bar_x1 + p.gk_dx, p.bandBarY(2) + p.bar_h / 2}; },
     help::kGainKnob},
    {"low S", [](auto& p) { return Point{p.bar_x1 + p.sm_dx + 5, p.buttonRowY(0, 0) + 5}; },
     help::kSolo},
    {"mid M", [](auto& p) { return Point{p.bar_x1 + p.sm_dx + 5, p.buttonRowY(1, 1) + 5}; },
     help::kMute},
    {"low green zone", [](auto& p) { return Point{p.bar_x0 + 3, p.bandBarY(0) + 5}; },
     help::kGreenZone},
    {"high red zone", [](auto& p) { return Point{p.bar_x1 - 3, p.bandBarY(2) + 5}; },
     help::kRedZone},
    {"low split handle", [](auto& p) { return Point{p.bi_x0 + 5, p.splitHandleY(0) + 5}; },
     help::kSplit},
    {"band name", [](auto& p) { return Point{p.bi_x0 + 20, p.bandBarY(2) + 4}; }, help::kBands},
    {"\"?\" button", [](auto& p) { return Point{p.hb_cx, p.hb_cy}; }, help::kHelpButton},
    {"On button", [](auto& p) { return Point{p.pw_cx, p.pw_cy}; }, help::kOn},
    {"the name", [](auto& p) { return Point{p.pad + 2, 3}; }, help::kName},
    {"header left of A / B", [](auto& p) { return Point{p.ab_x - 10, 3}; },
     help::kIntroduction},
    {"A / B", [](auto& p) { return Point{p.ab_x + p.ab_w, 3}; }, help::kAB},
    {"Copy", [](auto& p) { return Point{p.copy_x + 2, 3}; }, help::kCopy},
    {"preset pill", [](auto& p) { return Point{p.preset_x + p.preset_w / 2, 3}; },
     help::kPresets},
    {"Save", [](auto& p) { return Point{p.save_x + 2, 3}; }, help::kSave},
    {"theme dots", [](auto& p) { return Point{p.td_x0, 3}; }, help::kThemes},
    {"header right end", [](auto& p) { return Point{p.gfx_w - 1, 3}; }, help::kThemes},
    {"footer", [](auto& p) { return Point{p.gfx_w / 2, p.foot_y + 5}; }, help::kIntroduction},
    {"above the window", [](auto&) { return Point{100, -5}; }, help::kIntroduction},
};

TEST(HelpLine, ExplainsTheHoveredElementInBothLanguages) {
  UiHarness ui;
  ui.frame();
  for (const HoverCase& c : kHoverCases) {
    SCOPED_TRACE(c.element);
    const Point at = c.point(ui.program);
    ui.program.help_lang = 0;
    ui.moveTo(at.first, at.second);
    EXPECT_EQ(ui.program.tip, c.index);
    const DrawCall* english = footerText(ui);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->text, englishText(ui, c.index));
    EXPECT_EQ(english->rgb(), uint32_t(ui.program.tk_ctext));
    EXPECT_EQ(english->x, ui.program.ht_x0);

    ui.program.help_lang = 1;
    ui.frame();
    const DrawCall* russian = footerText(ui);
    ASSERT_NE(russian, nullptr);
    EXPECT_EQ(russian->text, russianText(ui, c.index));
  }
}

// The footer keeps the dragged control's text wherever the mouse goes, the header included.
TEST(HelpLine, ADraggedControlKeepsItsTextUntilReleased) {
  const struct {
    const char* control;
    PointOf start;
    double dx, dy;
    int index;
  } cases[] = {
      {"Depth knob", [](auto& p) { return Point{p.columnX(0), p.knob_y}; }, 0, -20, help::kDepth},
      {"Mix knob", [](auto& p) { return Point{p.columnX(4), p.knob_y}; }, 0, 20, help::kMix},
      {"In fader", [](auto& p) { return Point{p.fin_x + p.fw / 2, p.fad_ft + 40}; }, 0, 30,
       help::kIn},
      {"Out fader", [](auto& p) { return Point{p.fout_x + p.fw / 2, p.fad_fb - 40}; }, 0, -30,
       help::kOut},
      {"low threshold pair", [](auto& p) { return thresholdPair(p, 0); }, -20, 0,
       help::kThreshold},
      {"mid gain knob",
       [](auto& p) { return Point{p.bar_x1 + p.gk_dx, p.bandBarY(1) + p.bar_h / 2}; }, 0, -20,
       help::kGainKnob},
      {"high split handle", [](auto& p) { return Point{p.bi_x0 + 5, p.splitHandleY(1) + 5}; },
       0, 20, help::kSplit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    UiHarness ui;
    ui.frame();
    const Point at = c.start(ui.program);
    ui.pressAt(at.first, at.second);
    ASSERT_NE(ui.program.drag_id, 0);
    ui.dragBy(c.dx, c.dy);
    ui.moveTo(ui.program.pad + 2, 3);  // over the name, button still held
    EXPECT_EQ(ui.program.tip, c.index);
    ASSERT_NE(footerText(ui), nullptr);
    EXPECT_EQ(footerText(ui)->text, englishText(ui, c.index));
    ui.release();
    ui.moveTo(ui.program.pad + 3, 3);
    EXPECT_EQ(ui.program.tip, help::kName);
  }
}

// The index list that @init fills is exactly the set of indices the interface produces, and
// each has its own English and Russian text.
TEST(HelpLine, EveryIndexHasATextInEachLanguage) {
  UiHarness ui;
  std::set<int> produced;
  for (const HoverCase& c : kHoverCases) produced.insert(c.index);
  std::set<int> listed(std::begin(help::kIndicesInLiteralOrder),
                       std::end(help::kIndicesInLiteralOrder));
  EXPECT_EQ(produced, listed);
  for (int index : listed) {
    SCOPED_TRACE(index);
    const std::string english = englishText(ui, index), russian = russianText(ui, index);
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(russian.empty());
    EXPECT_NE(english, russian);
  }
  // Entries between the listed indices stay empty.
  EXPECT_EQ(ui.program.cell(ui.program.tip_e + 7), 0);
  EXPECT_EQ(ui.program.cell(ui.program.tip_r + 136), 0);
  EXPECT_EQ(englishText(ui, help::kDepth),
            "DEPTH - how much of it: the strength of both stages and the band makeup. "
            "Double-click resets (30 %).");
  EXPECT_EQ(russianText(ui, help::kDepth),
            "DEPTH - сколько обработки: сила обеих ступеней и подъём полос. Двойной клик - сброс "
            "(30 %).");
  EXPECT_EQ(englishText(ui, help::kHelpButton),
            "? - this help line on or off. Its language is in the About box (click the name).");
  EXPECT_EQ(russianText(ui, help::kBands).rfind("ПОЛОСЫ - ", 0), 0u);
}

TEST(HelpLine, HiddenWhileHelpIsOffOrAnOverlayIsOpen) {
  const struct {
    const char* state;
    double helpOn, menu, about;
  } cases[] = {
      {"help off", 0, 0, 0},
      {"help_on below one half", 0.4, 0, 0},
      {"preset menu open", 1, 1, 0},
      {"About box open", 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    UiHarness ui;
    ui.frame();
    ui.program.help_on = c.helpOn;
    ui.program.pm_open = c.menu;
    ui.program.show_about = c.about;
    ui.moveTo(ui.program.columnX(0), ui.program.knob_y);
    EXPECT_EQ(footerText(ui), nullptr);
    EXPECT_EQ(ui.program.tip, 0);
    EXPECT_NE(ui.drawnText("?"), nullptr);  // the button stays
  }
}

// A saved help_on between 0 and 1 reads as on from 0.5, and the "?" button toggles it to
// exactly 0 or 1, so such a value can always be turned on and off again.
TEST(HelpLine, HelpOnReadsAsOnFromOneHalfAndTogglesToZeroOrOne) {
  const struct {
    double stored;
    bool shown;
    double afterClick;
  } cases[] = {
      {0, false, 1}, {0.4, false, 1}, {0.5, true, 0}, {0.7, true, 0}, {1, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    UiHarness ui;
    ui.frame();
    ui.program.help_on = c.stored;
    ui.moveTo(ui.program.hb_cx, ui.program.hb_cy);
    EXPECT_EQ(footerText(ui) != nullptr, c.shown);
    ui.pressAt(ui.program.hb_cx, ui.program.hb_cy);
    ui.release();
    EXPECT_EQ(ui.program.help_on, c.afterClick);
    EXPECT_EQ(footerText(ui) != nullptr, c.afterClick == 1);
  }
}

// The same through the saved state, which keeps help_on as it was written: a state holding
// 0.5 loads with the line shown, and the "?" turns it off and on again.
TEST(HelpLine, AStateHoldingOneHalfShowsTheLineAndTheButtonStillTogglesIt) {
  UiHarness ui;
  std::string state = ui.instance.saveSerializedState();
  ASSERT_GE(state.size(), 4 * sizeof(float));
  float values[4];
  std::memcpy(values, state.data(), sizeof values);
  ASSERT_EQ(values[0], -7342);  // the current form: ab_active, preset_current, help_on, ...
  ASSERT_EQ(values[3], 1);
  values[3] = 0.5f;
  std::memcpy(&state[0], values, sizeof values);
  ui.loadState(state);
  ASSERT_EQ(ui.program.help_on, 0.5);

  ui.frame();
  const double x = ui.program.hb_cx, y = ui.program.hb_cy;
  ui.moveTo(x, y);
  EXPECT_NE(footerText(ui), nullptr);
  ui.clickAt(x, y);
  EXPECT_EQ(footerText(ui), nullptr);
  ui.clickAt(x, y);
  EXPECT_NE(footerText(ui), nullptr);
  EXPECT_EQ(ui.program.help_on, 1);
}

// A text that does not fit the footer in font 10 is drawn in font 5, and whatever font is
// used, the text is cut at the footer's right end.
TEST(HelpLine, ATextTooWideForTheFooterTakesTheSmallFont) {
  const struct {
    const char* element;
    PointOf point;
    double font;
  } cases[] = {
      {"mid M (short text)",
       [](auto& p) { return Point{p.bar_x1 + p.sm_dx + 5, p.buttonRowY(1, 1) + 5}; }, 10},
      {"low split handle (long text)",
       [](auto& p) { return Point{p.bi_x0 + 5, p.splitHandleY(0) + 5}; }, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    UiHarness ui;
    ui.frame();
    const Point at = c.point(ui.program);
    ui.moveTo(at.first, at.second);
    ASSERT_NE(footerText(ui), nullptr);
    EXPECT_EQ(footerFont(ui), c.font);
    EXPECT_EQ(footerText(ui)->args[1], 0);  // flags
  }
}

}  // namespace
