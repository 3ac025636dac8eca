// The kit's image copies: exact 1:1 and mirrored copies, nearest and bilinear sampling that
// never reads beside the source rectangle, source alpha, turned copies, and clipping of
// hostile rectangles (canaries around both bitmaps catch stray reads' neighbours and writes).

#include "draw/blit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "canary_bitmap.h"
#include "draw/blend.h"

namespace {

using drawtest::CanaryBitmap;

// A source whose every pixel is different: opaque, red = x, green = y.
void fillPattern(CanaryBitmap& b) {
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) b.at(x, y) = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8;
}
uint32_t patternAt(int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8; }

TEST(ScaledBlit, CopiesOneToOneAtWholeOffsetsWithOrWithoutFiltering) {
  for (int mode : {int(draw::kModeCopy), draw::kModeCopy | draw::kFilteredScaling}) {
    CanaryBitmap src(8, 6), dest(10, 10);
    fillPattern(src);
    draw::scaledBlit(dest.view(), src.view(), 3, 2, 4, 3, 2, 1, 4, 3, 1.0f, mode);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
        EXPECT_EQ(dest.at(x, y), inside ? patternAt(x - 1, y - 1) : 0u) << mode << " " << x << "," << y;
      }
    EXPECT_TRUE(dest.canariesIntact());
  }
}

TEST(ScaledBlit, NegativeSizesMirror) {
  CanaryBitmap src(3, 2), dest(3, 2);
  fillPattern(src);
  // Destination from x 3 back to 0: the image turned left to right.
  draw::scaledBlit(dest.view(), src.view(), 3, 0, -3, 2, 0, 0, 3, 2, 1.0f, draw::kModeCopy);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dest.at(x, y), patternAt(2 - x, y)) << x << "," << y;
}

TEST(ScaledBlit, NearestScalesByRepeatingPixels) {
  CanaryBitmap src(2, 2), dest(4, 4);
  fillPattern(src);
  draw::scaledBlit(dest.view(), src.view(), 0, 0, 4, 4, 0, 0, 2, 2, 1.0f, draw::kModeCopy);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.at(x, y), patternAt(x / 2, y / 2)) << x << "," << y;
}

TEST(ScaledBlit, FilteringMixesNeighboursInsideTheSourceRectangleOnly) {
  // A 2 x 1 rectangle of grey 0 and 200 inside a frame of white that must never bleed in.
  CanaryBitmap src(4, 3, 0xFFFFFFFF);
  src.at(1, 1) = 0xFF000000;
  src.at(2, 1) = 0xFFC8C8C8;
  CanaryBitmap dest(4, 2);
  draw::scaledBlit(dest.view(), src.view(), 0, 0, 4, 2, 1, 1, 2, 1, 1.0f,
                   draw::kModeCopy | draw::kFilteredScaling);
  // Sample points 1.25, 1.75, 2.25, 2.75: the outer two stay at their edge pixel, the inner two
  // are 1/4 and 3/4 of the way from 0 to 200.
  const uint32_t expected[4] = {0xFF000000, 0xFF323232, 0xFF969696, 0xFFC8C8C8};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.at(x, y), expected[x]) << x << "," << y;
}

TEST(ScaledBlit, SourceAlphaWeightsTheCopyOnlyWhenAsked) {
  CanaryBitmap src(1, 1, 0x80FFFFFF);  // white at half alpha
  CanaryBitmap weighted(1, 1), plain(1, 1);
  draw::scaledBlit(weighted.view(), src.view(), 0, 0, 1, 1, 0, 0, 1, 1, 1.0f,
                   draw::kModeCopy | draw::kUseSourceAlpha);
  draw::scaledBlit(plain.view(), src.view(), 0, 0, 1, 1, 0, 0, 1, 1, 1.0f, draw::kModeCopy);
  EXPECT_EQ(weighted.at(0, 0), 0x40808080u);
  EXPECT_EQ(plain.at(0, 0), 0x80FFFFFFu);
}

TEST(ScaledBlit, HostileRectanglesStayInsideBothBitmaps) {
  struct Case {
    int x, y, w, h;
    float sx, sy, sw, sh;
  };
  const Case cases[] = {
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 4, 4},
      {-5, -5, 100, 100, -10, -10, 40, 40},     // source rectangle larger than the source
      {0, 0, 8, 8, 3.5f, 3.5f, 100, 100},       // reads past the source's far edge
      {0, 0, INT_MIN, 8, 0, 0, 4, 4},
      {0, 0, 8, 8, NAN, 0, 4, 4},
      {0, 0, 8, 8, 0, 0, INFINITY, 4},
      {0, 0, 8, 8, 1e30f, 1e30f, -1e30f, 4},
  };
  for (const Case& c : cases) {
    for (int mode : {0, draw::kFilteredScaling}) {
      CanaryBitmap src(4, 4, 0xFF123456), dest(8, 8);
      draw::scaledBlit(dest.view(), src.view(), c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, 1.0f,
                       mode);
      draw::rotatedBlit(dest.view(), src.view(), c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, 0.7f,
                        1.0f, mode, 0, 0);
      EXPECT_TRUE(dest.canariesIntact()) << c.x << " " << c.sx;
      // Only source pixels (never a canary) can have been copied.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_TRUE(dest.at(x, y) == 0 || dest.at(x, y) == 0xFF123456u);
    }
  }
}

TEST(RotatedBlit, AQuarterTurnMovesEachPixelAboutTheCentre) {
  CanaryBitmap src(4, 4), dest(4, 4);
  fillPattern(src);
  draw::rotatedBlit(dest.view(), src.view(), 0, 0, 4, 4, 0, 0, 4, 4, float(M_PI / 2), 1.0f,
                    draw::kModeCopy, 0, 0);
  // Clockwise on the screen: the source's top row becomes the right-hand column.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.at(x, y), patternAt(y, 3 - x)) << x << "," << y;
  EXPECT_TRUE(dest.canariesIntact());
}

TEST(RotatedBlit, ReachesBeyondTheDestinationRectangleButNotBesideTheImage) {
  // A 6 x 2 bar turned upright about the centre of a 10 x 10 target.
  CanaryBitmap src(6, 2, 0xFFFFFFFF), dest(10, 10);
  draw::rotatedBlit(dest.view(), src.view(), 2, 4, 6, 2, 0, 0, 6, 2, float(M_PI / 2), 1.0f,
                    draw::kModeCopy, 0, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool bar = x >= 4 && x < 6 && y >= 2 && y < 8;
      EXPECT_EQ(dest.at(x, y), bar ? 0xFFFFFFFFu : 0u) << x << "," << y;
    }
}

TEST(CopyPixels, CopiesTheRectangleInPlaceClippedToBoth) {
  CanaryBitmap src(6, 4), dest(5, 5);
  fillPattern(src);
  draw::copyPixels(dest.view(), src.view(), -2, 1, 20, 2);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(dest.at(x, y), y >= 1 && y < 3 ? patternAt(x, y) : 0u) << x << "," << y;
  EXPECT_TRUE(dest.canariesIntact());
}

}  // namespace
