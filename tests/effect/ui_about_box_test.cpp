// The About box: its size in windows large and small, the press that opens it, its language,
// window-size and web-page controls, what closes it, that nothing behind it sees the mouse,
// what it draws, and its version text while @init runs on another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui_harness.h"

namespace {

using testing_support::DrawCall;
using testing_support::UiHarness;
using testing_support::UiSettings;

// A harness with the About box open and drawn once.
void openAboutBox(UiHarness& ui) {
  ui.frame();
  ui.clickAt(ui.program.pad + 2, ui.program.pill_y + 4);
  ASSERT_EQ(ui.program.show_about, 1);
  ui.moveTo(-1, -1);
}

double centreX(double x, double w) { return x + w / 2; }

double sizeButtonX(const LinearVXR_Program& p, int i) { return p.alang_x + i * (6 * p.r + p.asw); }

// Whether the last frame underlined the web-page line where it was measured.
bool siteUnderlined(const UiHarness& ui) {
  const auto& p = ui.program;
  for (const DrawCall& c : ui.named("gfx_line"))
    if (c.args[0] == p.asite_x && c.args[1] == p.asite_y + p.asite_h &&
        c.args[2] == p.asite_x + p.asite_w - 1 && c.args[3] == p.asite_y + p.asite_h)
      return true;
  return false;
}

// The last drawn call of a text (the About box draws after everything else).
const DrawCall* lastDrawn(const UiHarness& ui, const std::string& text) {
  const DrawCall* found = nullptr;
  for (const DrawCall& c : ui.calls)
    if (c.name == "gfx_drawstr" && c.text == text) found = &c;
  return found;
}

TEST(AboutBox, SizeFollowsTheWindowUpToItsLimit) {
  const struct {
    const char* window;
    UiSettings settings;
    double wd, ht, x, y;
  } cases[] = {
      {"base size", {}, 476, 320, 10, 30},
      {"150 %", {1.5, 1, true, 0, 0}, 714, 480, 15, 45},
      {"50 %", {0.5, 1, true, 0, 0}, 238, 160, 5, 15},
      {"large window", {1, 1, true, 1000, 800}, 560, 320, 220, 240},
      {"small window", {1, 1, true, 300, 200}, 280, 180, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    UiHarness ui(c.settings);
    ui.frame();
    const auto& p = ui.program;
    EXPECT_DOUBLE_EQ(p.abox_wd, c.wd);
    EXPECT_DOUBLE_EQ(p.abox_ht, c.ht);
    EXPECT_DOUBLE_EQ(p.abox_x, c.x);
    EXPECT_DOUBLE_EQ(p.abox_y, c.y);
    // The rows keep their offsets from the box's left and bottom edges.
    EXPECT_DOUBLE_EQ(p.alang_x, c.x + 150 * p.r);
    EXPECT_DOUBLE_EQ(p.alang_y, c.y + c.ht - 96 * p.r);
    EXPECT_DOUBLE_EQ(p.asize_y, p.alang_y + 30 * p.r);
  }
}

TEST(AboutBox, APressOnTheNameOpensIt) {
  const struct {
    const char* press;
    double dx;  // from pad
    double menu;
    bool opens;
  } cases[] = {
      {"on the name", 10, 0, true},
      {"on the plate left of the name", -5, 0, true},
      {"left of the plate", -6, 0, false},
      {"on the name while the preset menu is open", 10, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    UiHarness ui;
    ui.frame();
    ui.program.pm_open = c.menu;
    ui.clickAt(ui.program.pad + c.dx, ui.program.pill_y + 4);
    EXPECT_EQ(ui.program.show_about, c.opens ? 1 : 0);
    EXPECT_TRUE(ui.takeAutomated().empty());
  }
}

TEST(AboutBox, SizeButtonsRequestFiftyToOneHundredFiftyPercent) {
  const double zooms[5] = {0.5, 0.75, 1, 1.25, 1.5};
  UiHarness ui;
  openAboutBox(ui);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto& p = ui.program;
    const std::string caption = std::to_string(int(zooms[i] * 100)) + "%";
    const DrawCall* drawn = lastDrawn(ui, caption);
    ASSERT_NE(drawn, nullptr);
    EXPECT_GT(drawn->x, sizeButtonX(p, i));
    EXPECT_LT(drawn->x, sizeButtonX(p, i) + p.asw);
    ui.clickAt(centreX(sizeButtonX(p, i), p.asw), p.asize_y + p.alang_h / 2);
    EXPECT_EQ(ui.program.gfx_zoom_req, zooms[i]);
    EXPECT_EQ(ui.program.show_about, 1);
    ui.program.gfx_zoom_req = 0;  // the View carried it out
  }
}

// The size in force is lit once the View has resized: gfx_zoom within 0.015 of the button's.
TEST(AboutBox, TheSizeInForceIsLit) {
  const struct {
    double zoom;
    int lit;
  } cases[] = {{1, 2}, {1.25, 3}, {0.5, 0}, {1.01, 2}, {1.1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    UiSettings settings;
    settings.zoom = c.zoom;
    UiHarness ui(settings);
    openAboutBox(ui);
    const auto& p = ui.program;
    for (int i = 0; i < 5; ++i) {
      const uint32_t face = ui.pixel(int(sizeButtonX(p, i) + 4 * p.r), int(p.asize_y + 3 * p.r));
      EXPECT_EQ(face, uint32_t(i == c.lit ? p.tk_acc : p.tk_key)) << "button " << i;
    }
  }
}

TEST(AboutBox, LanguageButtonsSwitchEveryTextAndKeepTheBoxOpen) {
  UiHarness ui;
  openAboutBox(ui);
  auto& p = ui.program;
  const double russianX = centreX(p.alang_x + p.alang_w + 6 * p.r, p.alang_w);
  const double englishX = centreX(p.alang_x, p.alang_w);
  const double y = p.alang_y + p.alang_h / 2;
  EXPECT_NE(lastDrawn(ui, "Help language"), nullptr);
  EXPECT_NE(lastDrawn(ui, "Upward + downward in three bands, phase true to the source."), nullptr);

  ui.clickAt(russianX, y);
  EXPECT_EQ(p.help_lang, 1);
  EXPECT_EQ(p.show_about, 1);
  EXPECT_NE(lastDrawn(ui, "Язык подсказок"), nullptr);
  EXPECT_NE(lastDrawn(ui, "Размер окна"), nullptr);
  EXPECT_NE(lastDrawn(ui, "Сжатие вверх и вниз в трёх полосах, фаза как у исходника."), nullptr);
  EXPECT_NE(lastDrawn(ui, "Клик в другом месте закрывает окно."), nullptr);
  EXPECT_EQ(lastDrawn(ui, "Help language"), nullptr);
  // The language in force is lit, the other one hovered or plain.
  EXPECT_EQ(ui.pixel(int(russianX), int(p.alang_y + 3)), uint32_t(p.tk_acc));
  ui.moveTo(englishX, y);
  EXPECT_EQ(ui.pixel(int(p.alang_x + 4), int(p.alang_y + 3)), uint32_t(p.tk_keyhot));

  ui.clickAt(englishX, y);
  EXPECT_EQ(p.help_lang, 0);
  EXPECT_NE(lastDrawn(ui, "Help language"), nullptr);
  EXPECT_EQ(ui.pixel(int(p.alang_x + 4), int(p.alang_y + 3)), uint32_t(p.tk_acc));
}

TEST(AboutBox, TheWebPageLineRequestsTheSite) {
  UiHarness ui;
  openAboutBox(ui);
  auto& p = ui.program;
  const DrawCall* line = lastDrawn(ui, "Open the Halvik web page");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->rgb(), uint32_t(p.tk_acc));
  EXPECT_EQ(p.asite_x, p.ax_);
  EXPECT_GT(p.asite_w, 50);
  EXPECT_GT(p.asite_h, 5);
  EXPECT_FALSE(siteUnderlined(ui));

  ui.moveTo(p.asite_x + p.asite_w / 2, p.asite_y + p.asite_h / 2);
  EXPECT_EQ(p.asite_hot, 1);
  EXPECT_TRUE(siteUnderlined(ui));

  ui.pressAt(p.asite_x + p.asite_w / 2, p.asite_y + p.asite_h / 2);
  EXPECT_EQ(p.gfx_site_req, 1);
  EXPECT_EQ(p.show_about, 1);
}

// A host that sizes the window itself: a note instead of size buttons (too long for one line
// at the base size, it breaks after its first sentence), no web-page link, and any press
// closes the box.
TEST(AboutBox, AHostThatSizesTheWindowGetsANoteAndNoLink) {
  UiSettings settings;
  settings.hostResize = false;
  UiHarness ui(settings);
  openAboutBox(ui);
  auto& p = ui.program;
  EXPECT_EQ(lastDrawn(ui, "100%"), nullptr);
  EXPECT_NE(lastDrawn(ui, "The JSFX host sizes a JSFX window: drag its corner.\nThe VST3 offers "
                          "50...150 %."),
            nullptr);
  EXPECT_NE(lastDrawn(ui, "Click anywhere to close."), nullptr);

  ui.moveTo(p.asite_x + p.asite_w / 2, p.asite_y + p.asite_h / 2);
  EXPECT_EQ(p.asite_hot, 0);
  EXPECT_FALSE(siteUnderlined(ui));
  ui.pressAt(p.asite_x + p.asite_w / 2, p.asite_y + p.asite_h / 2);
  EXPECT_EQ(p.gfx_site_req, 0);
  EXPECT_EQ(p.show_about, 0);
}

// A press anywhere but on the box's buttons and link closes it and does nothing else; while
// it is open, no control behind it sees the mouse, the wheel or the press.
TEST(AboutBox, APressElsewhereClosesItAndReachesNothingBehind) {
  const struct {
    const char* where;
    bool overDepthKnob;  // else the "?" button, outside the box
  } cases[] = {{"box background over the Depth knob", true}, {"outside, on the \"?\"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    UiHarness ui;
    openAboutBox(ui);
    auto& p = ui.program;
    const double x = c.overDepthKnob ? p.columnX(0) : p.hb_cx;
    const double y = c.overDepthKnob ? p.knob_y : p.hb_cy;
    ui.moveTo(x, y);
    EXPECT_EQ(p.hover_knob, -1);
    EXPECT_EQ(p.hover_help, 0);
    ui.turnWheel(120);
    EXPECT_EQ(p.mouse_wheel, 0);

    ui.pressAt(x, y);
    EXPECT_EQ(p.show_about, 0);
    EXPECT_EQ(p.drag_id, 0);
    ui.dragBy(0, -40);
    ui.release();
    EXPECT_EQ(ui.slider(1), 30);
    EXPECT_EQ(p.help_on, 1);
    EXPECT_TRUE(ui.takeAutomated().empty());
  }
}

// Every text of the box stays inside it, in both languages, at scales 1 and 2, with and
// without the size buttons: outside the box the interface is only darkened, and the box's
// right margin holds nothing but its face. The help line is off so that the footer is the
// same with the box open.
TEST(AboutBox, EveryTextStaysInsideTheBox) {
  const struct {
    const char* window;
    UiSettings settings;
  } windows[] = {
      {"host resizes, 100 %", {1, 1, true, 0, 0}},
      {"host resizes, 200 %", {2, 1, true, 0, 0}},
      {"host sizes the window, density 1", {1, 1, false, 0, 0}},
      {"host sizes the window, density 2", {1, 2, false, 0, 0}},
  };
  for (const auto& w : windows) {
    for (double language : {0, 1}) {
      SCOPED_TRACE(w.window);
      SCOPED_TRACE(language);
      UiHarness ui(w.settings);
      auto& p = ui.program;
      p.help_on = 0;
      p.help_lang = language;
      ui.frames(2);
      std::vector<uint32_t> before;
      for (int y = 0; y < ui.height(); ++y)
        for (int x = 0; x < ui.width(); ++x) before.push_back(ui.pixel(x, y));
      p.show_about = 1;
      ui.frame();

      const int x0 = int(p.abox_x), x1 = int(p.abox_x + p.abox_wd);
      const int y0 = int(p.abox_y), y1 = int(p.abox_y + p.abox_ht);
      int outside = 0;
      for (int y = 0; y < ui.height(); ++y)
        for (int x = 0; x < ui.width(); ++x) {
          if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
          const uint32_t was = before[size_t(y) * size_t(ui.width()) + size_t(x)];
          const uint32_t now = ui.pixel(x, y);
          for (int shift : {16, 8, 0})
            if (std::fabs(double(now >> shift & 0xFF) - (was >> shift & 0xFF) * 0.38) > 1.5) {
              ++outside;
              break;
            }
        }
      EXPECT_EQ(outside, 0);
      int inMargin = 0;
      for (int y = int(y0 + 8 * p.r); y < int(y1 - 8 * p.r); ++y)
        for (int x = int(x1 - 24 * p.r); x < x1 - 2; ++x)
          if (ui.pixel(x, y) != uint32_t(p.tk_head)) ++inMargin;
      EXPECT_EQ(inMargin, 0);
    }
  }
}

TEST(AboutBox, DarkensTheInterfaceAndDrawsTheBoxInTheThemesColours) {
  const struct {
    double theme;
    bool titleInText;  // Console and Instrument draw the name in tk_ctext, Graphite in tk_title
  } cases[] = {{0, false}, {1, true}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    UiHarness ui;
    ui.setSlider(21, c.theme);
    ui.frame();
    auto& p = ui.program;
    const int outsideX = 3, outsideY = int(p.gfx_h - 3);
    const uint32_t before = ui.pixel(outsideX, outsideY);
    openAboutBox(ui);

    const uint32_t after = ui.pixel(outsideX, outsideY);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(double(after >> shift & 0xFF), (before >> shift & 0xFF) * 0.38, 1.5);
    EXPECT_EQ(ui.pixel(int(p.abox_x + 12), int(p.abox_y + p.abox_ht / 2)), uint32_t(p.tk_head));
    EXPECT_EQ(ui.pixel(int(p.abox_x + p.abox_wd / 2), int(p.abox_y)), uint32_t(p.tk_acc));

    const DrawCall* title = lastDrawn(ui, "ZAMP");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, p.ax_);
    EXPECT_EQ(title->y, p.ay_);
    EXPECT_EQ(title->rgb(), uint32_t(c.titleInText ? p.tk_ctext : p.tk_title));
    const DrawCall* version = lastDrawn(ui, "v1.8.1");
    ASSERT_NE(version, nullptr);
    EXPECT_GT(version->x, p.ax_ + 8);
    EXPECT_EQ(version->y, p.ay_ + 4);
    EXPECT_EQ(version->rgb(), uint32_t(p.tk_acc));
    EXPECT_EQ(lastDrawn(ui, "Click anywhere else to close.")->rgb(), uint32_t(p.tk_cdim));
  }
}

// @init runs again at a playback start on the audio thread, rewriting the version text and
// the interface's tables, while the box draws them on the user-interface thread (run under
// ThreadSanitizer). The text moves through the string built-ins, which hold the program's
// string lock on both sides.
TEST(AboutBox, DrawsWhileInitRunsOnTheAudioThread) {
  UiHarness ui;
  openAboutBox(ui);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    while (!stop.load()) ui.instance.init(false);
  });
  for (int i = 0; i < 20; ++i) {
    ui.moveTo(i % 2 ? 100 : 101, 200);
    ASSERT_NE(lastDrawn(ui, "v1.8.1"), nullptr);
  }
  stop = true;
  audio.join();
}

}  // namespace
