// drawTextLines: measuring and drawing with the 8 x 8 font and with an outline font.
#include "jsfx/gfx/text_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canary_target.h"
#include "jsfx/gfx/font8x8.h"

namespace {

using jsfx::drawTextLines;

constexpr uint32_t kRed = 0xFFFF0000;

struct Measured {
  double w = -1, h = -1;
};

Measured measure(font::Font* f, const std::string& text) {
  Measured m;
  drawTextLines({}, {0, 0, 0, 0}, f, text.data(), text.size(), 0, 0, 0, 0, nullptr, &m.w, &m.h);
  return m;
}

// Draws with copy mode at full alpha; returns the x after the last line.
int drawAt(CanaryTarget& t, font::Font* f, const std::string& text, font::Rect box,
           unsigned flags, double* outY = nullptr, float alpha = 1.0f) {
  return drawTextLines(t.view(), box, f, text.data(), text.size(), kRed, 0, alpha, flags, outY,
                       nullptr, nullptr);
}

TEST(BitmapText, MeasuresCellsTabsAndLineBreaks) {
  const struct {
    const char* text;
    double w, h;
  } cases[] = {
      {"a", 8, 8},
      {"a\tb", 56, 8},     // a tab moves 40 pixels
      {"ab ", 16, 8},      // trailing blanks add no width
      {"\nb", 8, 16},
      {"ab\rc", 16, 8},    // a carriage return goes back to the line start
      {"abc\nd\n", 24, 16},
      {" \n\t ", 0, 0},    // only blanks and breaks: nothing to measure
      {"\x01\xE9", 16, 8}, // bytes without a glyph still take a cell
  };
  for (const auto& c : cases) {
    const Measured m = measure(nullptr, c.text);
    EXPECT_EQ(m.w, c.w) << c.text;
    EXPECT_EQ(m.h, c.h) << c.text;
  }
}

TEST(BitmapText, DrawsGlyphsCellByCellAndReportsThePen) {
  CanaryTarget together(64, 40), apart(64, 40);
  double y = -1;
  EXPECT_EQ(drawAt(together, nullptr, "ab", {10, 20, 0, 0}, font::kNoClip, &y), 26);
  EXPECT_EQ(y, 20);
  drawAt(apart, nullptr, "a", {10, 20, 0, 0}, font::kNoClip);
  drawAt(apart, nullptr, "b", {18, 20, 0, 0}, font::kNoClip);
  EXPECT_TRUE(together.matches(apart, 0, 0, {0, 0, 64, 40}));
  const font::Rect ink = together.ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 26);
  EXPECT_EQ(ink.top, 20);
  EXPECT_LE(ink.bottom, 28);
  EXPECT_EQ(together.at(ink.left, 25), kRed);  // the bowl of the 'a' in the glyph colour

  // A second line starts back at the box's left, 8 pixels lower.
  CanaryTarget twoLines(64, 40);
  EXPECT_EQ(drawAt(twoLines, nullptr, "ab\nc", {10, 2, 0, 0}, font::kNoClip, &y), 18);
  EXPECT_EQ(y, 10);
}

TEST(BitmapText, AlphaScalesTheGlyphAndNoAlphaDrawsNothing) {
  for (float alpha : {0.0f, -1.0f, std::nanf("")}) {
    CanaryTarget t(20, 10);
    drawAt(t, nullptr, "W", {0, 0, 0, 0}, font::kNoClip, nullptr, alpha);
    EXPECT_EQ(t.inkCount(), 0) << alpha;
  }
  CanaryTarget half(20, 10);
  drawAt(half, nullptr, "W", {0, 0, 0, 0}, font::kNoClip, nullptr, 0.5f);
  const font::Rect ink = half.ink();
  const uint32_t p = half.at(ink.left, ink.top);
  EXPECT_GT((p >> 16) & 0xFF, 0x70u);
  EXPECT_LT((p >> 16) & 0xFF, 0x90u);
}

// The box is given as flags 1 (centre) with right 200 and bottom 50 while the pen is at
// (100, 10): the text sits in the middle of 100..200 and nothing leaves the box.
TEST(BitmapText, CentresInTheBoxAndClipsToIt) {
  CanaryTarget centred(260, 60), free(260, 60);
  drawAt(centred, nullptr, "abc", {100, 10, 200, 50}, font::kCenter);
  drawAt(free, nullptr, "abc", {138, 10, 0, 0}, font::kNoClip);  // 100 + 50 - 12
  EXPECT_TRUE(centred.matches(free, 0, 0, {0, 0, 260, 60}));

  const std::string wide(30, 'M');  // 240 pixels: wider than the box
  CanaryTarget clipped(260, 60), unclipped(260, 60);
  drawAt(clipped, nullptr, wide, {100, 10, 200, 50}, font::kCenter);
  drawAt(unclipped, nullptr, wide, {30, 10, 0, 0}, font::kNoClip);  // 100 + 50 - 120
  EXPECT_TRUE(clipped.matches(unclipped, 0, 0, {100, 10, 200, 50}));
  EXPECT_TRUE(clipped.canariesIntact());

  // Right and bottom placement.
  CanaryTarget corner(260, 60), placed(260, 60);
  drawAt(corner, nullptr, "ab\nc", {100, 10, 200, 50}, font::kRight | font::kBottom);
  drawAt(placed, nullptr, "ab\nc", {184, 34, 0, 0}, font::kNoClip);  // 200 - 16, 50 - 16
  EXPECT_TRUE(corner.matches(placed, 0, 0, {0, 0, 260, 60}));
}

// A box that starts left of and above the target keeps its corner: the text is clipped,
// not moved onto the target.
TEST(BitmapText, BoxOffTheTargetClipsInsteadOfMovingTheText) {
  const font::Rect boxes[] = {{-5, -3, 30, 15}, {-20, 4, 12, 40}, {-9, -9, 100, 100}};
  for (const font::Rect& box : boxes) {
    CanaryTarget small(40, 20), big(80, 60);
    double y = 0;
    const int x = drawAt(small, nullptr, "abcd", box, 0, &y);
    drawAt(big, nullptr, "abcd", {box.left + 20, box.top + 20, 0, 0}, font::kNoClip);
    const font::Rect visible{std::max(0, box.left), std::max(0, box.top), std::min(40, box.right),
                             std::min(20, box.bottom)};
    EXPECT_TRUE(small.matches(big, 20, 20, visible)) << box.left << "," << box.top;
    EXPECT_EQ(x, box.left + 32);
    EXPECT_EQ(y, box.top);
    EXPECT_TRUE(small.canariesIntact());
  }
  // An empty box draws nothing and leaves the pen at its left.
  CanaryTarget t(40, 20);
  double y = 77;
  EXPECT_EQ(drawAt(t, nullptr, "abc", {10, 5, 10, 30}, 0, &y), 10);
  EXPECT_EQ(y, 77);
  EXPECT_EQ(t.inkCount(), 0);
}

TEST(BitmapText, NeverWritesOutsideTheTarget) {
  const font::Rect boxes[] = {{-3, -3, 0, 0},      {35, 15, 0, 0},        {-2147483647 - 1, 0, 0, 0},
                              {2147483600, 2147483600, 0, 0}, {0, -7, 0, 0}};
  for (const font::Rect& box : boxes) {
    CanaryTarget t(40, 20);
    drawAt(t, nullptr, "gjpqy WM\nAB", box, font::kNoClip);
    drawAt(t, nullptr, "gjpqy WM\nAB", {box.left, box.top, 2147483647, 2147483647},
           font::kRight | font::kBottom);
    EXPECT_TRUE(t.canariesIntact()) << box.left << "," << box.top;
  }
}

TEST(BitmapText, FontHasGlyphsForPrintableAsciiOnly) {
  for (int c = 0; c < 256; ++c) {
    const bool printable = c > 32 && c < 127;
    EXPECT_EQ(jsfx::font8x8Glyph(static_cast<unsigned char>(c)) != nullptr, printable) << c;
  }
  // Distinct characters look distinct.
  for (int a = 33; a < 127; ++a)
    for (int b = a + 1; b < 127; ++b)
      EXPECT_NE(std::string(reinterpret_cast<const char*>(jsfx::font8x8Glyph(a)), 8),
                std::string(reinterpret_cast<const char*>(jsfx::font8x8Glyph(b)), 8))
          << char(a) << char(b);
}

class OutlineText : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = font::FontEngine::create();
    font::FontSpec spec;
    spec.face = "Arial";
    spec.height = -13;
    f = engine->createFont(spec);
    ASSERT_NE(f, nullptr);
    line = f->metrics().lineHeight;
  }
  int width(const std::string& s) { return f->textWidth(s.data(), s.size()); }
  std::unique_ptr<font::FontEngine> engine;
  std::unique_ptr<font::Font> f;
  int line = 0;
};

TEST_F(OutlineText, ThreeLinesWithAnEmptyMiddleLine) {
  const Measured m = measure(f.get(), "top\n\nbottom");
  EXPECT_EQ(m.h, 3 * line);
  EXPECT_EQ(m.w, std::max(width("top"), width("bottom")));

  CanaryTarget t(120, 80);
  double y = -1;
  EXPECT_EQ(drawAt(t, f.get(), "top\n\nbottom", {5, 4, 0, 0}, font::kNoClip, &y),
            5 + width("bottom"));
  EXPECT_EQ(y, 4 + 2 * line);
  // Nothing is drawn on the empty middle line.
  const font::Rect ink = t.ink();
  EXPECT_LT(ink.top, 4 + line);
  EXPECT_GE(ink.bottom, 4 + 2 * line);
  for (int row = 4 + line + 4; row < 4 + 2 * line; ++row)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(t.at(x, row), 0u) << x << "," << row;
}

TEST_F(OutlineText, MeasuresLinesAsTheLayoutSeesThem) {
  const struct {
    const char* text;
    int lines;
  } cases[] = {{"ab\n", 1}, {"\n", 1}, {"a\nb", 2}, {"\n\n", 2}, {"x\n\n\ny", 4}};
  for (const auto& c : cases) EXPECT_EQ(measure(f.get(), c.text).h, c.lines * line) << c.text;
  EXPECT_EQ(measure(f.get(), "wide line\nab").w, width("wide line"));
}

TEST_F(OutlineText, ThePenEndsAtTheLastLineWhateverTheAlignment) {
  CanaryTarget t(200, 60);
  const int x = drawAt(t, f.get(), "Level", {10, 5, 190, 55}, font::kRight | font::kVerticalCenter);
  EXPECT_EQ(x, 10 + width("Level"));
  EXPECT_GT(t.ink().left, 190 - width("Level") - 2);
  EXPECT_TRUE(t.canariesIntact());
}

TEST_F(OutlineText, ClipsToTheBoxAndTheTarget) {
  CanaryTarget t(60, 30);
  drawAt(t, f.get(), "WWWWWWWWWW", {10, 5, 40, 40}, 0);
  const font::Rect ink = t.ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 40);
  EXPECT_GE(ink.top, 5);
  for (const font::Rect& box : {font::Rect{-30, -8, 100, 100}, font::Rect{50, 25, 0, 0},
                                font::Rect{-2147483647 - 1, -2147483647 - 1, 0, 0}}) {
    drawAt(t, f.get(), "Wg\nWg", box, font::kNoClip);
    drawAt(t, f.get(), "Wg\nWg", box, font::kCenter | font::kBottom);
  }
  EXPECT_TRUE(t.canariesIntact());
}

TEST_F(OutlineText, GlyphsBlendWithTheColourAtFullCoverage) {
  CanaryTarget t(40, 20);
  drawAt(t, f.get(), "l", {5, 0, 0, 0}, font::kNoClip);
  int full = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) full += t.at(x, y) == kRed;
  EXPECT_GT(full, 5);  // the stem of the l is fully covered
}

}  // namespace
