// The glyph cache: measuring renders nothing, drawing renders only what reaches the clip, and
// past its budget the cache drops the least recently drawn images, never the advances.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coverage_canvas.h"
#include "font/font.h"

namespace {

std::unique_ptr<font::Font> makeFont(font::FontEngine& engine, int pixels, bool bold = false,
                                     bool antialias = true) {
  font::FontSpec spec;
  spec.face = "Arial";
  spec.height = -pixels;
  spec.bold = bold;
  spec.antialias = antialias;
  return engine.createFont(spec);
}

// Distinct characters as UTF-8: A..Z, a..z, then Cyrillic from U+0410.
std::vector<std::string> distinctCharacters(size_t count) {
  std::vector<std::string> out;
  for (char c = 'A'; c <= 'Z'; ++c) out.push_back(std::string(1, c));
  for (char c = 'a'; c <= 'z'; ++c) out.push_back(std::string(1, c));
  for (unsigned c = 0x410; out.size() < count; ++c)
    out.push_back({char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))});
  out.resize(count);
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += p;
  return s;
}

class GlyphCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = font::FontEngine::create();
    ASSERT_NE(engine, nullptr);
  }
  std::unique_ptr<font::FontEngine> engine;
};

// Widths come from the outlines alone and equal what drawing advances, in every style whose
// advance differs (hinted, synthesised bold, one-bit).
TEST_F(GlyphCacheTest, MeasuringRendersNothingAndAgreesWithDrawing) {
  const std::string text = joined(distinctCharacters(120));
  const struct {
    const char* face;
    int pixels;
    bool bold, antialias;
  } cases[] = {{"Arial", 13, false, true},
               {"DejaVu Math TeX Gyre", 20, true, true},  // bold synthesised
               {"Arial", 13, false, false},
               {"Arial", 300, false, true}};
  for (const auto& c : cases) {
    font::FontSpec spec;
    spec.face = c.face;
    spec.height = -c.pixels;
    spec.bold = c.bold;
    spec.antialias = c.antialias;
    auto measured = engine->createFont(spec), drawn = engine->createFont(spec);
    ASSERT_TRUE(measured && drawn) << c.face;
    const int width = measured->textWidth(text.data(), text.size());
    font::Rect box{0, 0, 0, 0};
    measured->drawText(text.data(), text.size(), box, font::kCalcRect, {0, 0, 0, 0}, nullptr);
    EXPECT_EQ(box.right, width);
    EXPECT_EQ(measured->glyphCacheStats().rendered, 0u) << c.face << " " << c.pixels;

    // Each glyph drawn alone first: the widths then come from the rendered glyphs.
    for (const std::string& ch : distinctCharacters(120)) {
      CoverageCanvas canvas(2 * c.pixels, 2 * c.pixels);
      font::Rect at{0, 0, 0, 0};
      drawn->drawText(ch.data(), ch.size(), at, font::kNoClip, canvas.bounds(), &canvas);
    }
    EXPECT_EQ(drawn->textWidth(text.data(), text.size()), width) << c.face << " " << c.pixels;
    EXPECT_GT(drawn->glyphCacheStats().rendered, 0u);
  }
}

TEST_F(GlyphCacheTest, DrawingRendersOnlyGlyphsThatReachTheClip) {
  auto f = makeFont(*engine, 100);
  const std::string text = joined(distinctCharacters(100));
  CoverageCanvas canvas(150, 120);
  const int width = f->textWidth(text.data(), text.size());
  // The line's middle lies over the canvas: a few glyphs there, none on either side.
  font::Rect box{150 / 2 - width / 2, 0, 0, 0};
  f->drawText(text.data(), text.size(), box, font::kNoClip, canvas.bounds(), &canvas);
  EXPECT_GT(canvas.ink().right, canvas.ink().left);
  EXPECT_GE(f->glyphCacheStats().rendered, 1u);
  EXPECT_LE(f->glyphCacheStats().rendered, 12u);  // those within two em of the canvas
  // A line far above or below the canvas renders nothing.
  const size_t before = f->glyphCacheStats().rendered;
  for (int top : {-100000, 100000}) {
    font::Rect away{0, top, 0, 0};
    f->drawText(text.data(), text.size(), away, font::kNoClip, canvas.bounds(), &canvas);
  }
  EXPECT_EQ(f->glyphCacheStats().rendered, before);
}

// At the largest size a few dozen images fill the budget. Drawing more distinct glyphs than
// fit keeps the images within it, keeps the recently drawn ones and draws the evicted ones
// again exactly as before.
TEST_F(GlyphCacheTest, PastItsBudgetTheCacheDropsTheLeastRecentlyDrawn) {
  auto f = makeFont(*engine, font::kMaxPixelHeight);
  const std::vector<std::string> characters = distinctCharacters(150);
  auto drawOne = [&](const std::string& ch) {
    auto canvas = std::make_unique<CoverageCanvas>(700, 700);
    font::Rect box{50, 0, 0, 0};
    f->drawText(ch.data(), ch.size(), box, font::kNoClip, canvas->bounds(), canvas.get());
    return canvas;
  };
  const auto firstImage = drawOne(characters[0]);
  for (size_t i = 1; i < characters.size(); ++i) {
    drawOne(characters[i]);
    ASSERT_LE(f->glyphCacheStats().imageBytes, font::kGlyphCacheBytes) << i;
  }
  const font::GlyphCacheStats full = f->glyphCacheStats();
  ASSERT_GT(full.evicted, 0u) << "the characters must overflow the cache";
  EXPECT_EQ(full.rendered, characters.size());  // each rendered once so far
  EXPECT_GT(full.imageBytes, font::kGlyphCacheBytes / 2);  // evicted in part, not emptied

  drawOne(characters.back());  // the newest image is still there
  EXPECT_EQ(f->glyphCacheStats().rendered, full.rendered);
  const auto again = drawOne(characters[0]);  // the oldest went and comes back the same
  EXPECT_EQ(f->glyphCacheStats().rendered, full.rendered + 1);
  EXPECT_TRUE(again->sameInk(*firstImage));
  // Advances stay known whatever was evicted: measuring still renders nothing.
  const std::string all = joined(characters);
  f->textWidth(all.data(), all.size());
  EXPECT_EQ(f->glyphCacheStats().rendered, full.rendered + 1);
}

}  // namespace
