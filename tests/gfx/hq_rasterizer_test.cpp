// The anti-aliased rasteriser and its shape builders against exact areas.

#include "jsfx/gfx/hq_rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../draw/canary_bitmap.h"
#include "draw/blend.h"
#include "jsfx/gfx/hq_shapes.h"

namespace {

using drawtest::CanaryBitmap;
using jsfx::HqPolyline;
using jsfx::HqRasterizer;
using jsfx::HqShape;

// Opaque white; with full coverage in copy mode a pixel takes exactly this value.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Fills and composites one shape in add mode with the colour 0x000000FF, so a pixel's blue
// byte is its coverage weight (saturating at 255 for full coverage).
CanaryBitmap render(const HqShape& shape, int w, int h, float alpha = 1.0f) {
  CanaryBitmap b(w, h);
  HqRasterizer r;
  // The fill is sized to the target, and composite must get a bitmap of that same size, since a
  // mismatched one receives nothing.
  r.fill(shape, w, h);
  r.composite(b.view(), 0xFF, alpha, draw::kModeAdd);
  return b;
}

// The exact area of a shape: the signed shoelace sum, so reversed inner polylines subtract.
double shapeArea(const HqShape& shape) {
  // Twice the signed area. The modulo closes each polyline back to its first point; fabs is taken
  // only at the end, so the outer winding does not matter while oppositely wound holes subtract. A
  // 10x10 square gives 200, so 100.
  double twice = 0;
  for (const HqPolyline& p : shape)
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % p.size()];
      twice += a.x * b.y - b.x * a.y;
    }
  return std::fabs(twice) / 2;
}

// The summed coverage of a shape filled into a w x h target.
double coverageSum(const HqShape& shape, int w, int h) {
  HqRasterizer r;
  r.fill(shape, w, h);
  // Each pixel's coverage is a fraction up to 1, so the sum over the target equals the covered
  // area in pixels.
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sum += r.coverageAt(x, y);
  return sum;
}

// Coverage of a shape inside a roomy target equals its polygon area.
void expectExactArea(const HqShape& shape, double roughArea) {
  const double area = shapeArea(shape);
  // The 1% bound checks the shape builder; the 1e-3 bound checks the rasteriser, which only holds
  // if the shape fits inside 64x64.
  EXPECT_NEAR(area, roughArea, roughArea * 0.01);  // the shape is what it should be
  EXPECT_NEAR(coverageSum(shape, 64, 64), area, 1e-3);
}

// Both windings must give identical pixels, because coverage ignores direction. Intact canaries
// show that nothing was written outside the 14x14 target.
TEST(HqRasterizer, SquareCoversItsHundredPixelsFullyInEitherOrder) {
  const HqPolyline clockwise = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const HqPolyline counter(clockwise.rbegin(), clockwise.rend());
  for (const HqPolyline& outline : {clockwise, counter}) {
    CanaryBitmap b(14, 14);
    HqRasterizer r;
    r.fill({outline}, 14, 14);
    r.composite(b.view(), kWhite, 1.0f, draw::kModeCopy);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) EXPECT_EQ(b.at(x, y), (x < 10 && y < 10) ? kWhite : 0u);
    EXPECT_TRUE(b.canariesIntact());
  }
}

TEST(HqRasterizer, HalfCoveredPixelsGetHalfWeight) {
  HqRasterizer r;
  // The unit square spans x 0.5 to 1.5, so pixels 0 and 1 each get half of it.
  r.fill({{{0.5, 0}, {1.5, 0}, {1.5, 1}, {0.5, 1}}}, 4, 2);
  EXPECT_FLOAT_EQ(r.coverageAt(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(r.coverageAt(1, 0), 0.5f);
  CanaryBitmap b(4, 2);
  r.composite(b.view(), kWhite, 1.0f, draw::kModeCopy);
  // k = 128: each byte becomes 255 + (0 - 255) * 128 / 256 = 128.
  EXPECT_EQ(b.at(0, 0), 0x80808080u);
  EXPECT_EQ(b.at(1, 0), 0x80808080u);
  EXPECT_EQ(b.at(2, 0), 0u);
}

// The block from 43 to 56 around the centre lies in the hole, while (50,35), 15 from the centre,
// sits mid-band and is fully covered.
TEST(HqRasterizer, RingLeavesItsHole) {
  CanaryBitmap b = render(jsfx::ringPath(50, 50, 10, 20), 100, 100);
  for (int y = 43; y < 57; ++y)
    for (int x = 43; x < 57; ++x) EXPECT_EQ(b.at(x, y), 0u) << x << "," << y;
  EXPECT_EQ(b.at(50, 35) & 0xFF, 0xFFu);
  const HqShape ring = jsfx::ringPath(50, 50, 10, 20);
  EXPECT_NEAR(coverageSum(ring, 100, 100), shapeArea(ring), 1e-3);
}

// Both discs go into one batch before compositing, so coverage caps at 1. The overlap at (23,20)
// blends exactly like the single-covered (15,20), and alpha 0.5 gives 0x80 per byte.
TEST(HqRasterizer, OverlappingShapesOfOneBatchAreCoveredOnce) {
  HqRasterizer r;
  r.fill(jsfx::discPath(20, 20, 8), 40, 40);
  r.fill(jsfx::discPath(26, 20, 8), 40, 40);
  CanaryBitmap b(40, 40);
  r.composite(b.view(), kWhite, 0.5f, draw::kModeCopy);
  EXPECT_EQ(b.at(23, 20), b.at(15, 20));  // overlap and single cover blend alike
  EXPECT_EQ(b.at(23, 20), 0x80808080u);  // 255 + trunc(-255 * 128 / 256)
}

// The disc is centred on x = 0, so only its right half lies inside the target and is counted.
TEST(HqRasterizer, DiscOnTheLeftBorderGetsItsVisibleHalf) {
  const HqShape disc = jsfx::discPath(0, 20, 10);
  EXPECT_NEAR(coverageSum(disc, 30, 40), shapeArea(disc) / 2, 1e-3);
  CanaryBitmap b = render(disc, 30, 40);
  EXPECT_TRUE(b.canariesIntact());
}

TEST(HqRasterizer, DropsTheBatchForZeroNaNAlphaOrAnotherSize) {
  // An alpha of 0, a negative alpha or NaN writes nothing and discards the batch (no dirty rows).
  // The next 1x1 square therefore writes exactly one pixel, with no leftover disc.
  for (float alpha : {0.0f, -1.0f, NAN}) {
    HqRasterizer r;
    r.fill(jsfx::discPath(5, 5, 4), 10, 10);
    CanaryBitmap b(10, 10);
    r.composite(b.view(), kWhite, alpha, draw::kModeCopy);
    EXPECT_EQ(b.countNot(0), 0);
    EXPECT_FALSE(r.hasDirtyRows());
    // The next batch starts clean.
    r.fill({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 10, 10);
    r.composite(b.view(), kWhite, 1.0f, draw::kModeCopy);
    EXPECT_EQ(b.countNot(0), 1);
  }
  HqRasterizer r;
  r.fill(jsfx::discPath(5, 5, 4), 10, 10);
  // A bitmap 11 wide, unlike the 10-wide fill, receives nothing at all.
  CanaryBitmap other(11, 10);
  r.composite(other.view(), kWhite, 1.0f, draw::kModeCopy);
  EXPECT_EQ(other.countNot(0), 0);
}

// Add mode saturates each byte, so white plus any colour stays white.
TEST(HqRasterizer, AddOverWhiteStaysWhite) {
  CanaryBitmap b(4, 4, kWhite);
  HqRasterizer r;
  r.fill({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, 4, 4);
  r.composite(b.view(), 0xFF808080, 1.0f, draw::kModeAdd);
  EXPECT_EQ(b.countNot(kWhite), 0);
}

// Coordinates from garbage: non-finite shapes draw nothing, huge ones are clipped, and
// nothing outside the target is ever written.
TEST(HqRasterizer, HostileShapesStayInsideTheTarget) {
  const double nan = NAN, inf = INFINITY, huge = 1e300;
  struct Case {
    const char* name;
    HqShape shape;
    bool drawsNothing;
  };
  // "far away" is finite but lies wholly outside the 23x17 target, so nothing is drawn. The
  // int-min case puts vertices at -2^31, the lower limit of int.
  const Case cases[] = {
      {"nan point", {{{0, 0}, {nan, 5}, {10, 10}}}, true},
      {"infinite point", {{{0, 0}, {inf, 5}, {10, 10}}}, true},
      {"huge square", {{{-huge, -huge}, {huge, -huge}, {huge, huge}, {-huge, huge}}}, false},
      {"huge sliver", {{{-huge, 3}, {huge, 3.5}, {huge, 4}}}, false},
      {"far away", {{{1e200, 1e200}, {2e200, 1e200}, {2e200, 2e200}}}, true},
      {"huge disc", jsfx::discPath(1e9, 10, 1e9), false},
      {"int-min floor", {{{-2147483648.0, -2147483648.0}, {5, 5}, {-2147483648.0, 9}}}, false},
  };
  for (const Case& c : cases) {
    CanaryBitmap b(23, 17);
    HqRasterizer r;
    r.fill(c.shape, 23, 17);
    r.composite(b.view(), kWhite, 1.0f, draw::kModeCopy);
    EXPECT_TRUE(b.canariesIntact()) << c.name;
    if (c.drawsNothing) EXPECT_EQ(b.countNot(0), 0) << c.name;
    else EXPECT_GT(b.countNot(0), 0) << c.name;
  }
}

TEST(HqShapes, ArcSegmentsFollowTheRadius) {
  // Segment count grows with the radius: 16 at radius 1, 50 at 10, 158 at 100, and 1 for a tiny
  // radius. Both ends are kept, so there are segments + 1 points.
  const std::pair<double, size_t> cases[] = {{1, 16}, {10, 50}, {100, 158}, {0.01, 1}};
  for (const auto& [radius, segments] : cases) {
    HqPolyline points;
    jsfx::arcPoints(points, 0, 0, radius, 0, 2 * jsfx::kHqPi);
    EXPECT_EQ(points.size(), segments + 1) << radius;
  }
  HqPolyline points;
  jsfx::arcPoints(points, 0, 0, 1e9, 0, 1e30);  // a span of many turns stays bounded
  EXPECT_LE(points.size(), 6285u);
}

TEST(HqShapes, ArcAngleZeroPointsUpAndGrowsClockwise) {
  HqPolyline points;
  // In y-down coordinates angle 0 is straight up, at (10,5), and pi/2 is to the right, at (15,10).
  jsfx::arcPoints(points, 10, 10, 5, 0, jsfx::kHqPi / 2);
  EXPECT_NEAR(points.front().x, 10, 1e-12);
  EXPECT_NEAR(points.front().y, 5, 1e-12);
  EXPECT_NEAR(points.back().x, 15, 1e-12);
  EXPECT_NEAR(points.back().y, 10, 1e-12);
}

TEST(HqShapes, ZeroLengthLinesAreCapShaped) {
  // With zero length, a round cap (1) gives a disc of radius 3, half the width, for 9 pi. Cap 0
  // gives a 6x6 square of area 36.
  expectExactArea(jsfx::thickLinePath(10, 10, 10, 10, 6, 1), 3.14159265 * 9);
  expectExactArea(jsfx::thickLinePath(10, 10, 10, 10, 6, 0), 36);
}

TEST(HqShapes, LineCapsAddTheirArea) {
  const double length = 10, width = 4;
  // Cap 0 ends flush at the line's ends. Cap 2 extends half the width at each end, making it 14
  // long, and cap 1 adds two half discs of radius 2, which is 4 pi.
  const std::pair<int, double> cases[] = {
      {0, length * width}, {2, (length + width) * width}, {1, length * width + 3.14159265 * 4}};
  for (const auto& [cap, area] : cases) {
    SCOPED_TRACE(cap);
    expectExactArea(jsfx::thickLinePath(5, 10, 15, 10, width, cap), area);
  }
}

TEST(HqShapes, FullTurnArcIsARingAndSectorsHaveTheirShare) {
  // A ring of radii 5 and 10 has pi(100 - 25) = 75 pi. From pi/2 back to 0 with inner radius 0 is
  // a quarter disc, 25 pi, and a half turn of the ring is half of 75 pi.
  expectExactArea(jsfx::arcPath(20, 20, 5, 10, 0, 2 * jsfx::kHqPi), 3.14159265 * 75);
  expectExactArea(jsfx::arcPath(20, 20, 0, 10, jsfx::kHqPi / 2, 0), 3.14159265 * 25);
  expectExactArea(jsfx::arcPath(20, 20, 5, 10, 0, jsfx::kHqPi), 3.14159265 * 75 / 2);
}

TEST(HqShapes, RoundRectOutlineIsABandAroundTheEdge) {
  // Radius 0 outside gets the half thickness as its own corner radius.
  expectExactArea(jsfx::roundRectOutlinePath(5, 5, 20, 10, 0, 2),
                  22 * 12 - (4 - 3.14159265) - 18 * 8);
  // Each radius-3 corner removes 9 - 9 pi/4, so four corners remove (4 - pi) * 9 from 200. A width
  // of 0 yields no polylines.
  expectExactArea(jsfx::filledRoundRectPath(5, 5, 20, 10, 3), 200 - (4 - 3.14159265) * 9);
  EXPECT_TRUE(jsfx::filledRoundRectPath(0, 0, 0, 10, 3).empty());
}

}  // namespace
