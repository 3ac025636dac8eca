// The software canvas: exact pixels of the primitives, single blending of outlines, and
// clipping of hostile coordinates (canaries around the target catch stray writes).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "canary_bitmap.h"
#include "draw/blend.h"
#include "draw/canvas.h"

namespace {

using drawtest::CanaryBitmap;
// Every test draws through the one canvas that softwareCanvas() returns.
draw::Canvas& kit() { return draw::softwareCanvas(); }
constexpr uint32_t kWhite = 0xFFFFFFFF;

TEST(FillRect, FillsExactlyTheRectangle) {
  CanaryBitmap b(20, 10);
  // fillRect's width and height are counts, so 3, 2, 5, 4 covers columns 3 to 7 and rows 2 to 5.
  kit().fillRect(b.view(), 3, 2, 5, 4, kWhite, 1.0f, draw::kModeCopy);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(b.at(x, y), (x >= 3 && x < 8 && y >= 2 && y < 6) ? kWhite : 0u) << x << "," << y;
  EXPECT_TRUE(b.canariesIntact());
}

// Unlike fillRect, drawRect treats width and height as inclusive: 2, 1, 6, 4 outlines columns 2 to
// 8 and rows 1 to 5, and each corner, shared by two sides, must still be blended only once.
TEST(DrawRect, OutlinesTheInclusiveBoxBlendingEachPixelOnce) {
  CanaryBitmap b(20, 10);
  // Half alpha: a pixel blended twice would come out brighter than the others.
  kit().drawRect(b.view(), 2, 1, 6, 4, kWhite, 0.5f, draw::kModeAdd);
  // White added at half alpha onto zero gives 0x7F in every byte.
  const uint32_t once = 0x7F7F7F7F;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inBox = x >= 2 && x <= 8 && y >= 1 && y <= 5;
      const bool edge = inBox && (x == 2 || x == 8 || y == 1 || y == 5);
      EXPECT_EQ(b.at(x, y), edge ? once : 0u) << x << "," << y;
    }
}

TEST(DrawRect, ZeroSizeIsOnePixelAndThinBoxesAreLines) {
  CanaryBitmap b(8, 8);
  kit().drawRect(b.view(), 1, 1, 0, 0, kWhite, 0.5f, draw::kModeAdd);
  EXPECT_EQ(b.at(1, 1), 0x7F7F7F7Fu);
  EXPECT_EQ(b.countNot(0), 1);
  // A zero width with height 5 is a column of six pixels, rows 0 to 5, which with the earlier
  // single pixel makes seven.
  kit().drawRect(b.view(), 4, 0, 0, 5, kWhite, 0.5f, draw::kModeAdd);
  EXPECT_EQ(b.countNot(0), 7);
  for (int y = 0; y <= 5; ++y) EXPECT_EQ(b.at(4, y), 0x7F7F7F7Fu);
}

TEST(Line, IncludesBothEndsAndClips) {
  CanaryBitmap b(10, 10);
  // Clipping the line from x -5 to 100 on row 3 leaves exactly the bitmap's ten columns.
  kit().line(b.view(), -5, 3, 100, 3, kWhite, 1.0f, draw::kModeCopy, false);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(b.at(x, 3), kWhite);
  EXPECT_EQ(b.countNot(0), 10);
  // A line whose two ends coincide still draws its one pixel, at full colour even with
  // anti-aliasing.
  kit().line(b.view(), 2, 5, 2, 5, kWhite, 1.0f, draw::kModeCopy, true);
  EXPECT_EQ(b.at(2, 5), kWhite);
  EXPECT_TRUE(b.canariesIntact());
}

TEST(Line, WuSplitsEachColumnsCoverageBetweenTwoPixels) {
  CanaryBitmap b(12, 6);
  // White is added onto zero, so the low byte of each pixel holds the coverage it received; a
  // column's bytes sum to about 255 when no coverage is lost, and both ends are fully covered.
  kit().line(b.view(), 0, 0, 10, 5, 0xFFFFFFFF, 1.0f, draw::kModeAdd, true);
  for (int x = 0; x <= 10; ++x) {
    int sum = 0;
    for (int y = 0; y < 6; ++y) sum += int(b.at(x, y) & 0xFF);
    EXPECT_NEAR(sum, 255, 2) << "column " << x;
  }
  EXPECT_EQ(b.at(0, 0), kWhite);
  EXPECT_EQ(b.at(10, 5), kWhite);
}

TEST(ClipLine, MovesEndsOntoTheRectangleOrRejects) {
  struct Case {
    int x1, y1, x2, y2;
    bool inside;
    int ex1, ey1, ex2, ey2;
  };
  // The rectangle is 0, 0, 10, 10 and clipped ends land on 0 to 9, so the far edges are exclusive;
  // the INT_MIN to INT_MAX diagonal must clip to 0,0 and 9,9, and a vertical line at x INT_MIN is
  // rejected. Ends are only compared when the line is kept.
  const Case cases[] = {
      {1, 1, 5, 5, true, 1, 1, 5, 5},
      {-10, 3, 20, 3, true, 0, 3, 9, 3},
      {3, -10, 3, 20, true, 3, 0, 3, 9},
      {-5, -5, 15, 15, true, 0, 0, 9, 9},
      {-5, 20, 15, 20, false, 0, 0, 0, 0},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, true, 0, 0, 9, 9},
      {INT_MIN, 5, INT_MIN, 6, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(draw::clipLine(&x1, &y1, &x2, &y2, 0, 0, 10, 10), c.inside) << c.x1 << "," << c.y1;
    if (c.inside) {
      EXPECT_EQ(x1, c.ex1);
      EXPECT_EQ(y1, c.ey1);
      EXPECT_EQ(x2, c.ex2);
      EXPECT_EQ(y2, c.ey2);
    }
  }
}

TEST(Circle, OutlineLiesAtTheRadius) {
  CanaryBitmap b(40, 40);
  // Every lit pixel must lie within half a pixel of radius 10; (30, 20) and (20, 10) are the
  // right-hand and top points.
  kit().circle(b.view(), 20, 20, 10, kWhite, 1.0f, draw::kModeCopy, false);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (b.at(x, y)) {
        EXPECT_NEAR(std::hypot(x - 20.0, y - 20.0), 10.0, 0.5) << x << "," << y;
      }
  EXPECT_EQ(b.at(30, 20), kWhite);
  EXPECT_EQ(b.at(20, 10), kWhite);
  EXPECT_EQ(b.at(20, 20), 0u);
}

TEST(Circle, FilledDiscCoversItsArea) {
  CanaryBitmap b(40, 40);
  kit().fillCircle(b.view(), 20, 20, 10, kWhite, 1.0f, draw::kModeCopy, false);
  // π · 10² is about 314 pixels, allowed within 12.
  EXPECT_NEAR(b.countNot(0), 3.14159 * 100, 12);
  CanaryBitmap aa(40, 40);
  // Adding 0xFF0000FF onto zero leaves each pixel's coverage in its low byte, so summing coverage
  // / 255 measures the anti-aliased disc's area, held to a tighter 4.
  kit().fillCircle(aa.view(), 20, 20, 10, 0xFF0000FF, 1.0f, draw::kModeAdd, true);
  double area = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) area += (aa.at(x, y) & 0xFF) / 255.0;
  EXPECT_NEAR(area, 3.14159 * 100, 4);
}

TEST(Arc, DrawsOnlyItsAngles) {
  CanaryBitmap b(40, 40);
  // From 0 (up) clockwise to a quarter turn (right): the upper-right quadrant only.
  kit().arc(b.view(), 20, 20, 10, 0.0f, 1.5707964f, kWhite, 1.0f, draw::kModeCopy, false);
  EXPECT_GT(b.countNot(0), 10);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (b.at(x, y)) {
        // x at or right of the centre with y at or above it is the upper-right quadrant, with the
        // centre row and column included.
        EXPECT_TRUE(x >= 20 && y <= 20) << x << "," << y;
      }
}

TEST(RoundRect, BlendsEachOutlinePixelOnce) {
  for (bool aa : {false, true}) {
    CanaryBitmap b(40, 30);
    // In add mode on a zero bitmap, a pixel blended twice would exceed 0x40 in its low byte; the
    // radius of 6 cuts the corner at (5, 5), while (17, 5) and (5, 12) lie on the straight sides.
    kit().roundRect(b.view(), 5, 5, 25, 15, 6, 0xFF404040, 1.0f, draw::kModeAdd, aa);
    int touched = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        EXPECT_LE(b.at(x, y) & 0xFF, 0x40u) << x << "," << y << " aa " << aa;
        touched += b.at(x, y) != 0;
      }
    EXPECT_GT(touched, 60);
    EXPECT_EQ(b.at(17, 5), 0xFF404040u);   // top side
    EXPECT_EQ(b.at(5, 12), 0xFF404040u);   // left side
    EXPECT_EQ(b.at(5, 5), 0u);             // the cut corner
    EXPECT_EQ(b.at(17, 12), 0u);           // inside
  }
}

TEST(Polygon, SquareFillsItsPixelsInclusive) {
  CanaryBitmap b(12, 12);
  const int xs[4] = {2, 6, 6, 2}, ys[4] = {3, 3, 7, 7};
  // Vertices are inclusive: corners at 2 and 6 by 3 and 7 fill a 5 by 5 block.
  kit().fillConvexPolygon(b.view(), xs, ys, 4, kWhite, 1.0f, draw::kModeCopy);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(b.at(x, y), (x >= 2 && x <= 6 && y >= 3 && y <= 7) ? kWhite : 0u);
}

TEST(Polygon, TriangleCoversHalfItsBox) {
  CanaryBitmap b(30, 30);
  kit().fillTriangle(b.view(), 0, 0, 20, 0, 0, 20, kWhite, 1.0f, draw::kModeCopy);
  // A right triangle with legs of 20, inclusive: row y holds 21 − y pixels, and 21 + 20 + … + 1 =
  // 21 · 22 / 2 = 231.
  EXPECT_NEAR(b.countNot(0), 231, 1);  // rows 0..20 of 21, 20, ..., 1 pixels
  EXPECT_EQ(b.at(0, 20), kWhite);
  EXPECT_EQ(b.at(20, 0), kWhite);
  EXPECT_EQ(b.at(11, 11), 0u);
}

TEST(GradRect, FlatAndAlongX) {
  CanaryBitmap b(10, 4);
  // As the expectations read, the first four values are the channels' start values: 1, 0.5, 0, 1
  // gives 0xFFFF7F00, with 0.5 · 255 = 127.5 truncated to 0x7F, and zero steps keep the whole
  // rectangle flat.
  kit().gradRect(b.view(), 0, 0, 10, 2, 1, 0.5f, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, draw::kModeCopy);
  EXPECT_EQ(b.at(0, 0), 0xFFFF7F00u);
  EXPECT_EQ(b.at(9, 1), 0xFFFF7F00u);
  // Here the fifth value adds 0.1 per pixel along x to the channel in bits 16 to 23: 0 at x 0, 0.5
  // at x 5, and rising towards x 9.
  kit().gradRect(b.view(), 0, 2, 10, 2, 0, 0, 0, 1, 0.1f, 0, 0, 0, 0, 0, 0, 0, draw::kModeCopy);
  EXPECT_EQ(b.at(0, 2) & 0x00FF0000u, 0u);
  EXPECT_GT(b.at(9, 3) & 0x00FF0000u, b.at(5, 3) & 0x00FF0000u);
  EXPECT_EQ(b.at(5, 2) >> 16 & 0xFF, 127u);  // 0.5 * 255 truncated
}

TEST(Pixels, PutAndGetStayInside) {
  CanaryBitmap b(4, 4);
  kit().putPixel(b.view(), 1, 2, 0xFF112233, 1.0f, draw::kModeCopy);
  // Points just outside the bitmap are ignored, and reading outside it returns 0.
  kit().putPixel(b.view(), -1, 0, kWhite, 1.0f, draw::kModeCopy);
  kit().putPixel(b.view(), 4, 0, kWhite, 1.0f, draw::kModeCopy);
  EXPECT_EQ(kit().getPixel(b.view(), 1, 2), 0xFF112233u);
  EXPECT_EQ(kit().getPixel(b.view(), 4, 0), 0u);
  EXPECT_EQ(kit().getPixel(b.view(), 0, -1), 0u);
  EXPECT_TRUE(b.canariesIntact());
}

// Every primitive with coordinates that come from garbage: nothing outside the target is
// written and each call finishes (the work is bounded by the target's size).
TEST(HostileCoordinates, EveryPrimitiveStaysInsideTheTarget) {
  const float nan = NAN, inf = INFINITY;
  using Draw = std::function<void(draw::BitmapView)>;
  // The cases use INT_MIN to INT_MAX extents whose sums overflow int, coordinates and radii of 1e9
  // and 3e38, huge angles, NaN and infinity, all drawn in mode 0.
  const std::pair<const char*, Draw> calls[] = {
      {"fillRect min", [](auto v) { kit().fillRect(v, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite, 1, 0); }},
      {"fillRect max", [](auto v) { kit().fillRect(v, INT_MAX, 0, INT_MAX, 5, kWhite, 1, 0); }},
      {"drawRect", [](auto v) { kit().drawRect(v, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite, 1, 0); }},
      {"line", [](auto v) { kit().line(v, INT_MIN, INT_MAX, INT_MAX, INT_MIN, kWhite, 1, 0, true); }},
      {"circle huge", [](auto v) { kit().circle(v, 1e9f, 10, 1e9f, kWhite, 1, 0, true); }},
      {"circle nan", [=](auto v) { kit().circle(v, nan, 10, 5, kWhite, 1, 0, true); }},
      {"fillCircle huge", [](auto v) { kit().fillCircle(v, 0, 0, 1e9f, kWhite, 1, 0, true); }},
      {"fillCircle inf", [=](auto v) { kit().fillCircle(v, 5, 5, inf, kWhite, 1, 0, false); }},
      {"arc huge angles", [](auto v) { kit().arc(v, 10, 10, 5, -1e30f, 1e30f, kWhite, 1, 0, true); }},
      {"arc huge radius", [](auto v) { kit().arc(v, 10, 1e9f, 1e9f, 0, 7, kWhite, 1, 0, false); }},
      {"roundRect huge", [](auto v) { kit().roundRect(v, -3e38f, -3e38f, 3e38f, 3e38f, INT_MAX, kWhite, 1, 0, true); }},
      {"roundRect nan", [=](auto v) { kit().roundRect(v, nan, 0, 10, 10, 3, kWhite, 1, 0, true); }},
      {"triangle", [](auto v) { kit().fillTriangle(v, INT_MIN, INT_MIN, INT_MAX, 0, 0, INT_MAX, kWhite, 1, 0); }},
      {"gradRect", [](auto v) { kit().gradRect(v, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, 1, 1, 1, 1e30f, 0, 0, 0, 0, 0, 0, -1e30f, 0); }},
  };
  for (const auto& [name, drawCall] : calls) {
    // Each call gets a fresh bitmap, so a changed canary is reported under the name of the
    // primitive that wrote it.
    CanaryBitmap b(33, 17);
    drawCall(b.view());
    EXPECT_TRUE(b.canariesIntact()) << name;
  }
}

TEST(Clear, SetsEveryPixelOfTheViewOnly) {
  // The padding also lies between rows, so a clear that wrote whole rows at the span's width would
  // change the canaries.
  CanaryBitmap b(5, 3, 0x12345678);
  kit().clear(b.view(), 0x00FF0000);
  EXPECT_EQ(b.countNot(0x00FF0000), 0);
  EXPECT_TRUE(b.canariesIntact());
}

}  // namespace
