/*
 * Tests the font engine's face resolution, size rules, measuring and drawing, with every pixel
 * written into a CoverageCanvas so that stray writes fail the test. FontTest makes one engine per
 * test in SetUp, and make turns style flags into a FontSpec for createFont. width and draw pass
 * byte counts, so strings are UTF-8. Drawing is checked through ink boxes, pixel values, canary
 * columns and blendCoverage call counts, rather than against stored images. The last test creates
 * engines on two threads at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "coverage_canvas.h"
#include "font/font.h"

namespace {

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = font::FontEngine::create();
    // A fatal failure in SetUp skips the test body, so no test runs with a null engine.
    ASSERT_NE(engine, nullptr);
  }
  std::unique_ptr<font::Font> make(const char* face, int height, bool bold = false,
                                   bool italic = false, bool underline = false,
                                   bool antialias = true) {
    font::FontSpec spec;
    spec.face = face;
    spec.height = height;
    spec.bold = bold;
    spec.italic = italic;
    spec.underline = underline;
    spec.antialias = antialias;
    std::string error;
    auto f = engine->createFont(spec, &error);
    // EXPECT rather than ASSERT, so make still returns; callers that need the font ASSERT on it
    // themselves.
    EXPECT_NE(f, nullptr) << error;
    return f;
  }
  int width(font::Font& f, const std::string& s) { return f.textWidth(s.data(), s.size()); }
  // Draws s with its box's corner at (x, y) into canvas; returns drawText's result.
  int draw(font::Font& f, CoverageCanvas& canvas, const std::string& s, font::Rect box,
           unsigned flags) {
    // The target passed is the canvas's own bounds, so any coverage outside it is a write drawText
    // should have clipped, and the canvas reports it.
    return f.drawText(s.data(), s.size(), box, flags, canvas.bounds(), &canvas);
  }

  std::unique_ptr<font::FontEngine> engine;
};

// The interface is laid out against Arial's metrics; its stand-in must reproduce them.
TEST_F(FontTest, ArialResolvesToLiberationSansWithArialMetrics) {
  auto f = make("Arial", -13);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->resolvedFamily(), "Liberation Sans");
  EXPECT_FALSE(f->synthesizedBold());
  // Windows ascent 1854 and descent 434 of 2048 units at 13 pixels per em.
  EXPECT_EQ(f->metrics().emPixels, 13);
  // 1854 * 13 / 2048 = 11.77, which rounds to 12; 434 * 13 / 2048 = 2.75 gives 3; the line height
  // is their sum, 15.
  EXPECT_EQ(f->metrics().ascent, 12);
  EXPECT_EQ(f->metrics().descent, 3);
  EXPECT_EQ(f->metrics().lineHeight, 15);
  // Hinted whole-pixel advances at the interface's common size.
  EXPECT_EQ(width(*f, "a"), 7);
  EXPECT_EQ(width(*f, " "), 4);
  EXPECT_EQ(width(*f, "W"), 12);
  // Ten digits of 7 pixels each.
  EXPECT_EQ(width(*f, "0123456789"), 70);  // tabular figures: values do not jitter
  EXPECT_EQ(width(*f, "AV"), width(*f, "A") + width(*f, "V"));  // no kerning

  // At the largest size the advances show the design widths in font units.
  auto big = make("Arial", -512);
  ASSERT_NE(big, nullptr);
  const struct {
    char c;
    int units;
  } widths[] = {{' ', 569}, {'A', 1366}, {'W', 1933}, {'a', 1139}, {'i', 455}, {'m', 1706}, {'0', 1139}};
  for (const auto& w : widths)
    EXPECT_NEAR(width(*big, std::string(1, w.c)), w.units * 512.0 / 2048.0, 1.0) << w.c;
}

TEST_F(FontTest, HeightFollowsTheGdiRules) {
  const struct {
    int height;
    int emPixels;
    int lineHeight;
  } cases[] = {
      {-13, 13, 15},            // negative: character (em) height
      {-1, 1, 1},
      {20, 18, 20},             // positive: cell height, em = 20 * 2048 / 2288
      {0, 14, font::kDefaultCellHeight},
      {-2000000000, font::kMaxPixelHeight, 573},  // capped: a huge size cannot eat memory
      {2147483647, 458, font::kMaxPixelHeight},
  };
  for (const auto& c : cases) {
    auto f = make("Arial", c.height);
    ASSERT_NE(f, nullptr) << c.height;
    EXPECT_EQ(f->metrics().emPixels, c.emPixels) << c.height;
    EXPECT_EQ(f->metrics().lineHeight, c.lineHeight) << c.height;
    // For every case the line height is exactly ascent plus descent, with no extra leading.
    EXPECT_EQ(f->metrics().ascent + f->metrics().descent, f->metrics().lineHeight);
  }
}

TEST_F(FontTest, ControlCharactersHaveNoWidthAndDrawNothing) {
  auto f = make("Arial", -13);
  // Tab, CR, LF and 0x01 each add zero width.
  EXPECT_EQ(width(*f, "a\tb\r\n\x01"), width(*f, "ab"));
  EXPECT_EQ(width(*f, "\xC2\x85"), 0);  // U+0085, a C1 control
  CoverageCanvas canvas(40, 20);
  draw(*f, canvas, "\t\n\x1F\x7F", {0, 0, 40, 20}, 0);
  // Zero calls means blendCoverage was never invoked, not merely invoked with empty coverage.
  EXPECT_EQ(canvas.calls, 0);
}

TEST_F(FontTest, Utf8TextShowsRealGlyphsAndStrayBytesShowLatin1) {
  auto f = make("Arial", -13);
  // Cyrillic has its own glyphs: they differ from the missing-glyph box of a private-use code.
  CoverageCanvas cyrillic(20, 20), missing(20, 20);
  draw(*f, cyrillic, "\xD0\x96", {2, 0, 20, 20}, 0);       // U+0416
  draw(*f, missing, "\xEE\x80\x80", {2, 0, 20, 20}, 0);    // U+E000
  EXPECT_GT(cyrillic.ink().right, cyrillic.ink().left);
  // sameInk compares every pixel, so equal ink would mean the Cyrillic letter fell back to the
  // missing-glyph box.
  EXPECT_FALSE(cyrillic.sameInk(missing));
  // Six Cyrillic letters in twelve bytes.
  EXPECT_GT(width(*f, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"), 30);

  CoverageCanvas latin1(20, 20), utf8(20, 20);
  // A lone 0xE9 is not valid UTF-8, so it is read as U+00E9 and must draw exactly like the encoded
  // C3 A9.
  draw(*f, latin1, "\xE9", {2, 0, 20, 20}, 0);
  draw(*f, utf8, "\xC3\xA9", {2, 0, 20, 20}, 0);
  EXPECT_GT(latin1.calls, 0);
  EXPECT_TRUE(latin1.sameInk(utf8));
}

TEST_F(FontTest, PlacementFlagsMoveTheLineInsideTheBox) {
  auto f = make("Arial", -13);
  const std::string text = "Hi";
  const int w = width(*f, text), h = f->metrics().lineHeight;
  // Rect is left, top, right, bottom: this box is 100 wide and 40 tall.
  const font::Rect box{10, 20, 110, 60};
  CoverageCanvas reference(200, 100);
  draw(*f, reference, text, box, 0);
  // Offsets are measured against the flag-0 ink, so the glyphs' own bearings cancel out.
  const font::Rect ink0 = reference.ink();
  const struct {
    unsigned flags;
    int dx, dy, result;
  } cases[] = {
      {font::kCenter, (100 - w) / 2, 0, h},
      {font::kRight, 100 - w, 0, h},
      {font::kVerticalCenter, 0, (40 - h) / 2, (40 - h) / 2 + h},
      {font::kBottom, 0, 40 - h, 40},
      {font::kRight | font::kBottom, 100 - w, 40 - h, 40},
      {font::kCenter | font::kSingleLine | font::kNoPrefix, (100 - w) / 2, 0, h},
  };
  for (const auto& c : cases) {
    CoverageCanvas canvas(200, 100);
    EXPECT_EQ(draw(*f, canvas, text, box, c.flags), c.result) << c.flags;
    const font::Rect ink = canvas.ink();
    EXPECT_EQ(ink.left - ink0.left, c.dx) << c.flags;
    EXPECT_EQ(ink.top - ink0.top, c.dy) << c.flags;
    EXPECT_TRUE(canvas.canariesIntact());
  }
}

TEST_F(FontTest, MeasuringSetsTheBoxAndDrawsNothing) {
  auto f = make("Arial", -13);
  CoverageCanvas canvas(100, 40);
  font::Rect box{5, 7, 0, 0};
  const std::string text = "Measure";
  // kCalcRect keeps the left and top and widens the box to the text: right becomes 5 plus the
  // width, bottom 7 plus the line height of 15.
  EXPECT_EQ(f->drawText(text.data(), text.size(), box, font::kCalcRect | font::kSingleLine,
                        canvas.bounds(), &canvas),
            15);
  EXPECT_EQ(box.right, 5 + width(*f, text));
  EXPECT_EQ(box.bottom, 7 + 15);
  EXPECT_EQ(canvas.calls, 0);

  font::Rect empty{3, 4, 0, 0};  // an empty text still has a line height
  // No sink is needed, since measuring draws nothing.
  EXPECT_EQ(f->drawText("", 0, empty, font::kCalcRect, canvas.bounds(), nullptr), 15);
  EXPECT_EQ(empty.right, 3);
}

TEST_F(FontTest, ClipsToTheBoxUnlessNoClipAndAlwaysToTheTarget) {
  auto f = make("Arial", -13);
  const std::string text = "WWWWWWWW";
  CoverageCanvas clipped(120, 40);
  // The box is 20 by 7 pixels, smaller than one line of eight W's, so clipping must cut the ink.
  draw(*f, clipped, text, {10, 5, 30, 12}, 0);
  const font::Rect ink = clipped.ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 30);
  EXPECT_LE(ink.bottom, 12);
  EXPECT_GT(ink.right, ink.left);

  CoverageCanvas unclipped(120, 40);
  draw(*f, unclipped, text, {10, 5, 30, 12}, font::kNoClip);
  // Eight W's at 12 px each reach about 106 from x = 10, past the box's right at 30.
  EXPECT_GT(unclipped.ink().right, 60);
  EXPECT_GT(unclipped.ink().bottom, 12);

  // Boxes partly or wholly off the target: only pixels inside it are touched.
  const font::Rect boxes[] = {{-30, -8, 200, 200}, {100, 30, 400, 400}, {-2000000000, 0, 2000000000, 40},
                              {500, 500, 600, 600}};
  for (const font::Rect& box : boxes) {
    CoverageCanvas canvas(120, 40);
    draw(*f, canvas, text, box, 0);
    // The second draw pushes the text to the box's far corner without clipping to the box; only
    // the target still limits it.
    draw(*f, canvas, text, box, font::kNoClip | font::kRight | font::kBottom);
    EXPECT_TRUE(canvas.canariesIntact());
  }
}

TEST_F(FontTest, BoldAndItalicAreSynthesisedWhenTheFamilyLacksThem) {
  // This family ships a regular face only.
  auto regular = make("DejaVu Math TeX Gyre", -20);
  auto bold = make("DejaVu Math TeX Gyre", -20, true);
  auto italic = make("DejaVu Math TeX Gyre", -20, false, true);
  ASSERT_TRUE(regular && bold && italic);
  EXPECT_FALSE(regular->synthesizedBold() || regular->synthesizedItalic());
  EXPECT_TRUE(bold->synthesizedBold());
  EXPECT_TRUE(italic->synthesizedItalic());
  // Synthesised bold adds one pixel to each advance, so three glyphs are three pixels wider.
  EXPECT_EQ(width(*bold, "abc"), width(*regular, "abc") + 3);  // one pixel per glyph
  EXPECT_EQ(width(*italic, "abc"), width(*regular, "abc"));

  // The math family's Windows ascent is tall, so give the glyphs room.
  CoverageCanvas upright(40, 120), slanted(40, 120), heavy(40, 120);
  draw(*regular, upright, "l", {10, 0, 40, 120}, 0);
  draw(*italic, slanted, "l", {10, 0, 40, 120}, 0);
  draw(*bold, heavy, "l", {10, 0, 40, 120}, 0);
  const font::Rect u = upright.ink(), s = slanted.ink(), b = heavy.ink();
  // The slant must add at least two pixels to the ink's width.
  EXPECT_GE(s.right - s.left, u.right - u.left + 2);  // leans to the right
  EXPECT_GT(b.right - b.left, u.right - u.left);

  // A family with real bold and italic faces is not synthesised.
  auto realBold = make("Arial", -13, true, true);
  EXPECT_FALSE(realBold->synthesizedBold() || realBold->synthesizedItalic());
  // Real bold faces have their own advances, unlike the fixed one-pixel widening.
  EXPECT_NE(width(*realBold, "abc"), width(*make("Arial", -13), "abc"));
}

TEST_F(FontTest, UnderlineRunsBelowTheBaselineAcrossTheText) {
  auto plain = make("Arial", -20);
  auto underlined = make("Arial", -20, false, false, true);
  // Without descenders the plain ink stops at the baseline, give or take one antialiased row.
  const std::string text = "ace";  // no descenders
  CoverageCanvas a(80, 40), b(80, 40);
  draw(*plain, a, text, {5, 5, 80, 40}, 0);
  draw(*underlined, b, text, {5, 5, 80, 40}, 0);
  const int baseline = 5 + plain->metrics().ascent;
  EXPECT_LE(a.ink().bottom, baseline + 1);
  EXPECT_GT(b.ink().bottom, baseline + 1);
  EXPECT_LE(b.ink().bottom, 5 + plain->metrics().lineHeight);
  const int underlineRow = b.ink().bottom - 1;
  // The underline is fully covered from the first column to the last column of the advance, and
  // the column just past the advance is empty.
  EXPECT_EQ(b.at(5, underlineRow), 255u);
  EXPECT_EQ(b.at(5 + width(*plain, text) - 1, underlineRow), 255u);
  EXPECT_EQ(b.at(5 + width(*plain, text), underlineRow), 0u);
}

TEST_F(FontTest, MonoQualityGivesOneBitCoverage) {
  // The last argument turns antialiasing off.
  auto f = make("Arial", -13, false, false, false, false);
  CoverageCanvas canvas(60, 20);
  draw(*f, canvas, "Qa@", {0, 0, 60, 20}, 0);
  int covered = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      const uint32_t v = canvas.at(x, y);
      EXPECT_TRUE(v == 0 || v == 255) << x << "," << y << " " << v;
      covered += v == 255;
    }
  // More than 20 covered pixels shows the text was drawn at all, not just that nothing was grey.
  EXPECT_GT(covered, 20);
}

TEST_F(FontTest, FontOutlivesItsEngine) {
  auto f = make("Arial", -13);
  // The engine is destroyed before drawing, yet the font still renders.
  engine.reset();
  CoverageCanvas canvas(40, 20);
  draw(*f, canvas, "ok", {0, 0, 40, 20}, 0);
  EXPECT_GT(canvas.calls, 0);
}

// Each gfx context has its own engine, and contexts live on different threads.
TEST(FontEngineThreads, EnginesOnTwoThreadsWorkSideBySide) {
  // Each thread creates its own engine and fonts; they share nothing but the process.
  auto work = [](int seed, int* out) {
    auto engine = font::FontEngine::create();
    int sum = 0;
    for (int i = 0; i < 20; ++i) {
      font::FontSpec spec;
      spec.face = (i + seed) % 2 ? "Arial" : "DejaVu Sans";
      spec.height = -(10 + i);
      auto f = engine->createFont(spec);
      // An early return leaves the output at 0, which fails the checks below.
      if (!f) return;
      CoverageCanvas canvas(100, 40);
      font::Rect box{0, 0, 100, 40};
      // Ten bytes: eight for "Threads " and two for U+0416.
      f->drawText("Threads \xD0\x96", 10, box, 0, canvas.bounds(), &canvas);
      sum += canvas.calls;
    }
    *out = sum;
  };
  int a = 0, b = 0;
  std::thread t1(work, 0, &a), t2(work, 1, &b);
  t1.join();
  t2.join();
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
}

}  // namespace
