// The software canvas: the drawing kit's primitives on memory bitmaps.
//
// Curves (arcs, circles, rounded corners) are measured from pixel positions: pixel (i, j)
// lies at (i, j), the way integer coordinates name pixels. Every loop runs over rows and
// columns of the target only, so the work is bounded by the target's size whatever the
// coordinates are.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "draw/blend.h"
#include "draw/blit.h"
#include "draw/canvas.h"

namespace draw {

namespace {

// A full turn in radians; AngleRange treats any span of at least this much as the whole circle.
constexpr double kTwoPi = 6.283185307179586;

// Blends the pixels x0 .. x1 - 1 of row y, clipped to the target.
void blendRun(BitmapView t, int64_t y, int64_t x0, int64_t x1, uint32_t colour, int weight,
              int mode) {
  // Rows outside the target are dropped, and the columns are clamped in 64-bit arithmetic before
  // narrowing, so callers may pass x + w beyond the int range. For example, x0 = -5 and x1 = 3 on
  // a 10-pixel row blends pixels 0..2.
  if (y < 0 || y >= t.height) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, t.width);
  if (x1 <= x0) return;
  blendSpan256(t.row(int(y)) + x0, int(x1 - x0), colour, weight, mode);
}

// The bounds are tested in 64 bits, so callers can pass x + 1 or bi + 1 without overflow; pixels
// outside the target are skipped.
void blendAt(BitmapView t, int64_t x, int64_t y, uint32_t colour, int weight, int mode) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
  blendPixel256(t.row(int(y)) + x, colour, weight, mode);
}

// The rectangle [x0, x1) x [y0, y1), clipped.
void blendBox(BitmapView t, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour,
              int weight, int mode) {
  // Only the rows are clamped here; blendRun clips the columns. When y1 <= y0 nothing is drawn.
  y0 = std::max<int64_t>(y0, 0);
  y1 = std::min<int64_t>(y1, t.height);
  for (int64_t y = y0; y < y1; ++y) blendRun(t, y, x0, x1, colour, weight, mode);
}

// Weight of a coverage 0..1 at a call's alpha.
int coverageWeight(float alpha, double coverage) {
  // The coverage is clamped to 0..1 before it scales alpha, so a distance more than a pixel off an
  // antialiased ring gives weight 0 rather than a negative one.
  return alphaWeight(float(double(alpha) * std::min(1.0, std::max(0.0, coverage))));
}

// Pixels within [minX, maxX] x [minY, maxY] (inclusive, clipped to the target) whose
// distance from (cx, cy) lies in [rMin, rMax]; visit(i, j, distance).
template <typename Visit>
void visitBand(BitmapView t, double cx, double cy, double rMin, double rMax, double minX,
               double minY, double maxX, double maxY, Visit visit) {
  // A negative outer radius draws nothing. Rows are limited to cy ± rMax, the box and the target;
  // columns are limited to the box and the target, with the box bounds inclusive.
  if (rMax < 0) return;
  const double top = std::max({0.0, std::ceil(cy - rMax), std::ceil(minY)});
  const double bottom = std::min({double(t.height - 1), std::floor(cy + rMax), std::floor(maxY)});
  const double left = std::max(0.0, std::ceil(minX));
  const double right = std::min(double(t.width - 1), std::floor(maxX));
  if (top > bottom || left > right) return;
  for (int j = int(top); j <= int(bottom); ++j) {
    const double dy = j - cy;
    // A row beyond the outer circle has no pixels. Otherwise xo is the outer half-chord. An inner
    // half-chord xi exists only when rMin > 0 and the row passes through the inner circle; then
    // the row splits into [cx - xo, cx - xi] and [cx + xi, cx + xo]. Example: cx = 0, rMin = 1,
    // rMax = 3, dy = 0 visits -3..-1 and 1..3. With dy = 2, xi is -1, so a single span covers
    // -2..2.
    const double outer = rMax * rMax - dy * dy;
    if (outer < 0) continue;
    const double xo = std::sqrt(outer);
    const double inner = rMin > 0 ? rMin * rMin - dy * dy : -1.0;
    const double xi = inner > 0 ? std::sqrt(inner) : -1.0;
    const double spans[2][2] = {{cx - xo, xi < 0 ? cx + xo : cx - xi}, {cx + xi, cx + xo}};
    for (int s = 0; s < (xi < 0 ? 1 : 2); ++s) {
      const double a = std::max(left, std::ceil(spans[s][0]));
      const double b = std::min(right, std::floor(spans[s][1]));
      // Both span ends are included, so a pixel exactly at rMin or rMax is visited; the exact
      // distance goes to visit for the caller's own test.
      for (double i = a; i <= b; i += 1.0) visit(int(i), j, std::hypot(i - cx, dy));
    }
  }
}

// False as soon as any value is NaN or infinite; the curve primitives use it to draw nothing for
// such input.
bool finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Is the direction of (dx, dy) within the arc from a1 to a2 (0 up, clockwise)?
struct AngleRange {
  // The constructor orders the two angles so span is never negative; the arc runs clockwise from
  // the smaller angle to the larger.
  double start = 0, span = kTwoPi;
  AngleRange(double a1, double a2) {
    if (a2 < a1) std::swap(a1, a2);
    start = a1;
    span = a2 - a1;
  }
  bool contains(double dx, double dy) const {
    // A span of a full turn or more, as with AngleRange(0, kTwoPi), accepts every direction
    // without calling atan2.
    if (span >= kTwoPi) return true;
    // atan2(dx, -dy) measures from straight up and grows clockwise because y grows downward: (0,
    // -1) gives 0 and (1, 0) gives π/2. The next line folds the offset from start into [0, 2π).
    double t = std::atan2(dx, -dy) - start;
    t -= kTwoPi * std::floor(t / kTwoPi);
    return t <= span;
  }
};

// A one-pixel ring (or arc) about (cx, cy) limited to a box.
void ringPixels(BitmapView t, double cx, double cy, double r, const AngleRange& range,
                double minX, double minY, double maxX, double maxY, uint32_t colour, float alpha,
                int mode, bool antialias) {
  // A negative radius or a zero weight draws nothing.
  if (r < 0) return;
  const int weight = alphaWeight(alpha);
  if (weight <= 0) return;
  if (antialias) {
    // Antialiased: pixels within one pixel of the radius get coverage 1 - |d - r|. For example, r
    // = 5 and d = 5.3 give 0.7.
    visitBand(t, cx, cy, r - 1.0, r + 1.0, minX, minY, maxX, maxY, [&](int i, int j, double d) {
      if (range.contains(i - cx, j - cy))
        blendAt(t, i, j, colour, coverageWeight(alpha, 1.0 - std::fabs(d - r)), mode);
    });
  } else {
    // Aliased: the test is half-open, [r - 0.5, r + 0.5), because visitBand includes both ends.
    // With r = 5, a pixel at d = 4.5 is drawn and one at d = 5.5 is not.
    visitBand(t, cx, cy, r - 0.5, r + 0.5, minX, minY, maxX, maxY, [&](int i, int j, double d) {
      if (d >= r - 0.5 && d < r + 0.5 && range.contains(i - cx, j - cy))
        blendAt(t, i, j, colour, weight, mode);
    });
  }
}

// Holds no state; every call works only from its arguments and the target bitmap.
class SoftwareCanvas final : public Canvas {
 public:
  // Writes colour directly with fillPixels, with no blending, row by row.
  void clear(BitmapView t, uint32_t colour) override {
    if (t.empty()) return;
    for (int y = 0; y < t.height; ++y) fillPixels(t.row(y), t.width, colour);
  }

  void fillRect(BitmapView t, int x, int y, int w, int h, uint32_t colour, float alpha,
                int mode) override {
    // A zero or negative size draws nothing. The far edges are computed in 64 bits, so x + w past
    // INT_MAX does not wrap.
    if (t.empty() || w <= 0 || h <= 0) return;
    blendBox(t, x, y, int64_t(x) + w, int64_t(y) + h, colour, alphaWeight(alpha), mode);
  }

  void drawRect(BitmapView t, int x, int y, int w, int h, uint32_t colour, float alpha,
                int mode) override {
    // Zero sizes are allowed and give a one-pixel line or dot. The h > 0 and w > 0 guards below
    // keep a zero-height or zero-width outline from blending its single row or column twice. The
    // sides run from y + 1 to bottom - 1, so the corners belong only to the top and bottom rows.
    if (t.empty() || w < 0 || h < 0) return;
    const int weight = alphaWeight(alpha);
    const int64_t right = int64_t(x) + w, bottom = int64_t(y) + h;
    blendRun(t, y, x, right + 1, colour, weight, mode);
    if (h > 0) blendRun(t, bottom, x, right + 1, colour, weight, mode);
    blendBox(t, x, int64_t(y) + 1, int64_t(x) + 1, bottom, colour, weight, mode);
    if (w > 0) blendBox(t, right, int64_t(y) + 1, right + 1, bottom, colour, weight, mode);
  }

  void line(BitmapView t, int x1, int y1, int x2, int y2, uint32_t colour, float alpha,
            int mode, bool antialias) override {
    // After clipLine both end points lie inside the target, so the loops below only walk target
    // pixels.
    if (t.empty() || !clipLine(&x1, &y1, &x2, &y2, 0, 0, t.width, t.height)) return;
    const int weight = alphaWeight(alpha);
    if (weight <= 0) return;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    // Horizontal, vertical and 45° lines take the Bresenham path even with antialias set, because
    // they cover whole pixels.
    if (!antialias || dx == 0 || dy == 0 || dx == dy) {
      // Bresenham; straight and diagonal lines need no smoothing.
      const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
      int err = dx - dy;
      for (;;) {
        blendAt(t, x1, y1, colour, weight, mode);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 > -dy) {
          err -= dy;
          x1 += sx;
        }
        if (e2 < dx) {
          err += dx;
          y1 += sy;
        }
      }
      return;
    }
    // Wu: each step along the major axis splits its coverage between two pixels.
    const bool steep = dy > dx;
    double a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
    if (a1 > a2) {
      std::swap(a1, a2);
      std::swap(b1, b2);
    }
    const double gradient = (b2 - b1) / (a2 - a1);
    for (int a = int(a1); a <= int(a2); ++a) {
      const double b = b1 + gradient * (a - a1);
      // The pixel below b gets 1 - f and the one above gets f. For example, b = 3.25 gives pixel 3
      // a coverage of 0.75 and pixel 4 a coverage of 0.25. bi + 1 may fall outside the target;
      // blendAt drops it.
      const double base = std::floor(b), f = b - base;
      const int bi = int(base);
      if (steep) {
        blendAt(t, bi, a, colour, coverageWeight(alpha, 1.0 - f), mode);
        blendAt(t, bi + 1, a, colour, coverageWeight(alpha, f), mode);
      } else {
        blendAt(t, a, bi, colour, coverageWeight(alpha, 1.0 - f), mode);
        blendAt(t, a, bi + 1, colour, coverageWeight(alpha, f), mode);
      }
    }
  }

  void arc(BitmapView t, float cx, float cy, float r, float angle1, float angle2,
           uint32_t colour, float alpha, int mode, bool antialias) override {
    // The box is the whole target; visitBand clamps its far edge to width - 1 and height - 1.
    if (t.empty() || !finite({cx, cy, r, angle1, angle2})) return;
    ringPixels(t, cx, cy, r, AngleRange(angle1, angle2), 0, 0, t.width, t.height, colour, alpha,
               mode, antialias);
  }

  void circle(BitmapView t, float cx, float cy, float r, uint32_t colour, float alpha, int mode,
              bool antialias) override {
    if (t.empty() || !finite({cx, cy, r})) return;
    // A span of a full turn makes every angle test pass.
    ringPixels(t, cx, cy, r, AngleRange(0, kTwoPi), 0, 0, t.width, t.height, colour, alpha,
               mode, antialias);
  }

  void fillCircle(BitmapView t, float cx, float cy, float r, uint32_t colour, float alpha,
                  int mode, bool antialias) override {
    // A negative radius or a zero weight draws nothing.
    if (t.empty() || !finite({cx, cy, r}) || r < 0) return;
    const int weight = alphaWeight(alpha);
    if (weight <= 0) return;
    const double rr = r;
    if (antialias) {
      // Pixels up to r - 0.5 get the full weight; beyond that, coverage falls linearly to 0 at r +
      // 0.5. For example, r = 4 and d = 4.2 give a coverage of 0.3.
      visitBand(t, cx, cy, 0, rr + 0.5, 0, 0, t.width, t.height, [&](int i, int j, double d) {
        blendAt(t, i, j, colour, d <= rr - 0.5 ? weight : coverageWeight(alpha, rr + 0.5 - d),
                mode);
      });
    } else {
      // Aliased: every pixel with distance up to r inclusive is filled.
      visitBand(t, cx, cy, 0, rr, 0, 0, t.width, t.height,
                [&](int i, int j, double) { blendAt(t, i, j, colour, weight, mode); });
    }
  }

  void roundRect(BitmapView t, float xf, float yf, float wf, float hf, int radius,
                 uint32_t colour, float alpha, int mode, bool antialias) override {
    if (t.empty() || !finite({xf, yf, wf, hf}) || wf < 0 || hf < 0) return;
    // Far outside any bitmap the shape is clipped away anyway; limit before converting.
    auto whole = [](double v) { return int64_t(std::round(std::min(4e9, std::max(-4e9, v)))); };
    const int64_t x = whole(xf), y = whole(yf), w = whole(wf), h = whole(hf);
    // A negative radius becomes 0, and the radius may not exceed half the smaller side. For
    // example, w = 10, h = 6 and radius 5 give r = 3.
    const int64_t r = std::min<int64_t>(std::max(radius, 0), std::min(w, h) / 2);
    const int weight = alphaWeight(alpha);
    if (weight <= 0) return;
    // Without corners this is a plain outline. If the rectangle does not fit the int range that
    // drawRect takes, nothing is drawn.
    if (r <= 0) {
      if (x >= -(int64_t(1) << 31) && x + w < (int64_t(1) << 31) && y >= -(int64_t(1) << 31) &&
          y + h < (int64_t(1) << 31))
        drawRect(t, int(x), int(y), int(w), int(h), colour, alpha, mode);
      return;
    }
    // Straight sides between the corners, then each corner's quarter circle inside its own
    // box, so no pixel is blended twice.
    blendRun(t, y, x + r, x + w - r + 1, colour, weight, mode);
    // The bottom edge runs over the same columns as the top one, x + r .. x + w - r inclusive.
    blendRun(t, y + h, x + r, x + w - r + 1, colour, weight, mode);
    // The left and right sides cover rows y + r .. y + h - r, between the corner arcs.
    blendBox(t, x, y + r, x + 1, y + h - r + 1, colour, weight, mode);
    blendBox(t, x + w, y + r, x + w + 1, y + h - r + 1, colour, weight, mode);
    const double rd = double(r);
    const AngleRange all(0, kTwoPi);
    // Each corner circle is centred r pixels in from its corner of the rectangle.
    const double cxl = double(x + r), cxr = double(x + w - r), cyt = double(y + r),
                 cyb = double(y + h - r);
    // The top-left box ends one pixel short of the centre's column and row, which the straight
    // edges already own. It reaches one pixel beyond the outline so that antialiased ring pixels
    // just outside still show. Example: x = y = 0 and r = 3 give centre (3, 3) and box [-1, 2] ×
    // [-1, 2].
    ringPixels(t, cxl, cyt, rd, all, double(x) - 1, double(y) - 1, cxl - 1, cyt - 1, colour,
               alpha, mode, antialias);
    ringPixels(t, cxr, cyt, rd, all, cxr + 1, double(y) - 1, double(x + w) + 1, cyt - 1, colour,
               alpha, mode, antialias);
    ringPixels(t, cxl, cyb, rd, all, double(x) - 1, cyb + 1, cxl - 1, double(y + h) + 1, colour,
               alpha, mode, antialias);
    ringPixels(t, cxr, cyb, rd, all, cxr + 1, cyb + 1, double(x + w) + 1, double(y + h) + 1,
               colour, alpha, mode, antialias);
  }

  void fillTriangle(BitmapView t, int x1, int y1, int x2, int y2, int x3, int y3,
                    uint32_t colour, float alpha, int mode) override {
    // A triangle is filled as a three-point convex polygon.
    const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    fillConvexPolygon(t, xs, ys, 3, colour, alpha, mode);
  }

  // Row by row: the span between the leftmost and rightmost crossing of the row's pixel
  // positions with the outline, both ends included.
  void fillConvexPolygon(BitmapView t, const int* xs, const int* ys, int count, uint32_t colour,
                         float alpha, int mode) override {
    // Null arrays, no points or a zero weight draw nothing.
    if (t.empty() || count <= 0 || !xs || !ys) return;
    const int weight = alphaWeight(alpha);
    if (weight <= 0) return;
    int minY = ys[0], maxY = ys[0];
    for (int i = 1; i < count; ++i) {
      minY = std::min(minY, ys[i]);
      maxY = std::max(maxY, ys[i]);
    }
    // Only rows between the lowest and highest vertex that lie inside the target are scanned.
    const int top = std::max(minY, 0), bottom = std::min<int64_t>(maxY, t.height - 1);
    for (int y = top; y <= bottom; ++y) {
      // If no edge crosses the row, left stays above right and the row is skipped.
      double left = INFINITY, right = -INFINITY;
      for (int i = 0; i < count; ++i) {
        // The edges wrap, so the last point joins the first.
        const int j = (i + 1) % count;
        const double xa = xs[i], ya = ys[i], xb = xs[j], yb = ys[j];
        // A horizontal edge adds both of its end points, but only on its own row.
        if (ya == yb) {
          if (y == ys[i]) {
            left = std::min({left, xa, xb});
            right = std::max({right, xa, xb});
          }
          continue;
        }
        // An edge contributes only to rows between its end rows, both included.
        if (y < std::min(ya, yb) || y > std::max(ya, yb)) continue;
        const double x = xa + (y - ya) * (xb - xa) / (yb - ya);
        left = std::min(left, x);
        right = std::max(right, x);
      }
      if (left > right) continue;
      // The 1e-9 margin lets a crossing that falls just short of a whole number through rounding
      // still count as that pixel. b is the exclusive end. Example: left 1.5 and right 4.0 give a
      // = 2 and b = 5, so pixels 2..4 are blended.
      const double a = std::max(0.0, std::ceil(left - 1e-9));
      const double b = std::min(double(t.width), std::floor(right + 1e-9) + 1.0);
      if (a < b) blendRun(t, y, int64_t(a), int64_t(b), colour, weight, mode);
    }
  }

  void gradRect(BitmapView t, int x, int y, int w, int h, float r, float g, float b, float a,
                float drdx, float dgdx, float dbdx, float dadx, float drdy, float dgdy,
                float dbdy, float dady, int mode) override {
    // Offsets are taken from (x, y), not from the clipped corner, so clipping does not shift the
    // colours.
    if (t.empty() || w <= 0 || h <= 0) return;
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + w, t.width);
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + h, t.height);
    // A component in 0..1 becomes a byte by truncation; negative values and NaN give 0 and values
    // above 1 give 255. For example, 0.5 becomes 127.
    auto byte = [](double v) {
      const double s = v * 255.0;
      return s > 0 ? uint32_t(std::min(255.0, s)) : 0u;
    };
    for (int64_t py = y0; py < y1; ++py) {
      const double oy = double(py - y);
      uint32_t* pixels = t.row(int(py));
      for (int64_t px = x0; px < x1; ++px) {
        const double ox = double(px - x);
        // The interpolated alpha sets the colour's top byte and is also passed to blendPixel as
        // the blend alpha.
        const double ca = a + dadx * ox + dady * oy;
        const uint32_t c = byte(ca) << 24 | byte(r + drdx * ox + drdy * oy) << 16 |
                           byte(g + dgdx * ox + dgdy * oy) << 8 | byte(b + dbdx * ox + dbdy * oy);
        blendPixel(pixels + px, c, float(ca), mode);
      }
    }
  }

  void putPixel(BitmapView t, int x, int y, uint32_t colour, float alpha, int mode) override {
    // blendAt drops a pixel outside the target.
    blendAt(t, x, y, colour, alphaWeight(alpha), mode);
  }

  uint32_t getPixel(BitmapView t, int x, int y) override {
    // Returns 0 for an empty target or a point outside it.
    if (t.empty() || x < 0 || y < 0 || x >= t.width || y >= t.height) return 0;
    return t.row(y)[x];
  }

  void scaledBlit(BitmapView t, BitmapView source, int x, int y, int w, int h, float srcX,
                  float srcY, float srcW, float srcH, float alpha, int mode) override {
    // Both image copies forward unchanged to the free functions of draw/blit.h.
    draw::scaledBlit(t, source, x, y, w, h, srcX, srcY, srcW, srcH, alpha, mode);
  }

  void rotatedBlit(BitmapView t, BitmapView source, int x, int y, int w, int h, float srcX,
                   float srcY, float srcW, float srcH, float angle, float alpha, int mode,
                   float rotXOffset, float rotYOffset) override {
    draw::rotatedBlit(t, source, x, y, w, h, srcX, srcY, srcW, srcH, angle, alpha, mode,
                      rotXOffset, rotYOffset);
  }
};

}  // namespace

Canvas& softwareCanvas() {
  // A function-local static is built on the first call, and C++ makes that initialisation
  // thread-safe.
  static SoftwareCanvas canvas;
  return canvas;
}

}  // namespace draw
