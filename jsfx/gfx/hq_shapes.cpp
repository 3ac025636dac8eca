// Shape builders of the anti-aliased path.

#include "jsfx/gfx/hq_shapes.h"

#include <algorithm>
#include <cmath>

namespace jsfx {

namespace {

constexpr double kTwoPi = 2 * kHqPi;

// A full-turn arc ends where it started, and polylines are implicitly closed, so the repeated
// point is dropped.
void withoutLastPoint(HqPolyline& polyline) {
  if (!polyline.empty()) polyline.pop_back();
}

}  // namespace

void arcPoints(HqPolyline& polyline, double cx, double cy, double r, double a0, double a1) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(a0) ||
      !std::isfinite(a1))
    return;
  double segments = 1;
  if (r > 0.02) {
    // The step is the angle whose chord sags 0.02 from the circle, since r(1 - cos(step/2)) =
    // 0.02. For r = 10 that is 2 acos(0.998) ≈ 0.1265, so a full turn takes ceil(6.283 / 0.1265) =
    // 50 segments.
    const double step = std::max(0.001, 2 * std::acos(std::max(1 - 0.02 / r, -1.0)));
    segments = std::max(2.0, std::ceil(std::fabs(a1 - a0) / step));
  }
  // Every caller spans at most a turn (6284 segments at the 0.001 step); a wider span from
  // outside is drawn with that many segments instead of an unbounded number.
  const int n = int(std::min(segments, 6284.0));
  polyline.reserve(polyline.size() + size_t(n) + 1);
  // A radius of 0.02 or less leaves n = 1, so the arc becomes a single chord from a0 to a1. Since
  // n is at least 1, the division below is never by zero.
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + i * (a1 - a0) / n;
    polyline.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
}

void roundRectPath(HqPolyline& polyline, double x, double y, double w, double h, double radius) {
  const double f = std::max(0.0, std::min(radius, std::min(w, h) / 2));
  // This also catches a NaN radius, because std::max(0.0, NaN) yields 0.
  if (!(f > 1e-9)) {
    polyline.insert(polyline.end(), {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    return;
  }
  // The quarter arcs run top-right, bottom-right, bottom-left, then top-left, and the straight
  // sides come from joining each arc's end to the next arc's start.
  arcPoints(polyline, x + w - f, y + f, f, 0, kHqPi / 2);
  arcPoints(polyline, x + w - f, y + h - f, f, kHqPi / 2, kHqPi);
  arcPoints(polyline, x + f, y + h - f, f, kHqPi, 3 * kHqPi / 2);
  arcPoints(polyline, x + f, y + f, f, 3 * kHqPi / 2, kTwoPi);
}

HqShape discPath(double cx, double cy, double r) {
  // The negated test also rejects a NaN radius.
  if (!(r > 0)) return {};
  HqShape shape(1);
  arcPoints(shape[0], cx, cy, r, 0, kTwoPi);
  withoutLastPoint(shape[0]);
  return shape;
}

HqShape ringPath(double cx, double cy, double rInner, double rOuter) {
  HqShape shape = discPath(cx, cy, rOuter);
  if (rInner > 0 && !shape.empty()) {
    shape.emplace_back();
    // Running from 2π down to 0 turns the inner circle the opposite way, which makes it a hole.
    arcPoints(shape.back(), cx, cy, rInner, kTwoPi, 0);
    withoutLastPoint(shape.back());
  }
  return shape;
}

HqShape arcPath(double cx, double cy, double rInner, double rOuter, double a0, double a1) {
  if (a0 > a1) std::swap(a0, a1);
  if (a1 - a0 >= 6.283185306179586) return ringPath(cx, cy, rInner, rOuter);
  HqShape shape(1);
  arcPoints(shape[0], cx, cy, rOuter, a0, a1);
  // Walking the inner arc back from a1 to a0 closes the sector. Without an inner radius, the
  // centre point closes a pie slice instead.
  if (rInner > 0) arcPoints(shape[0], cx, cy, rInner, a1, a0);
  else shape[0].push_back({cx, cy});
  return shape;
}

HqShape polygonPath(const HqPoint* points, int n) {
  if (!points || n <= 0) return {};
  return HqShape{HqPolyline(points, points + n)};
}

HqShape filledRoundRectPath(double x, double y, double w, double h, double radius) {
  if (!(w > 0) || !(h > 0)) return {};
  HqShape shape(1);
  roundRectPath(shape[0], x, y, w, h, radius);
  return shape;
}

HqShape roundRectOutlinePath(double x, double y, double w, double h, double radius, double t) {
  const double half = t / 2;
  HqShape shape = filledRoundRectPath(x - half, y - half, w + t, h + t, radius + half);
  // A band at least as thick as the rectangle gets no hole and is drawn solid.
  if (w > t && h > t && !shape.empty()) {
    HqPolyline inner;
    roundRectPath(inner, x + half, y + half, w - t, h - t, std::max(radius - half, 0.0));
    std::reverse(inner.begin(), inner.end());
    shape.push_back(std::move(inner));
  }
  return shape;
}

HqShape thickLinePath(double x1, double y1, double x2, double y2, double width, int cap) {
  const double hw = width / 2;
  const double length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  // This rejects non-finite endpoints, and also coordinate differences whose squares overflow.
  if (!std::isfinite(length)) return {};
  if (length < 1e-9) {
    if (cap == 1) return discPath(x1, y1, hw);
    return HqShape{{{x1 - hw, y1 - hw}, {x1 + hw, y1 - hw}, {x1 + hw, y1 + hw}, {x1 - hw, y1 + hw}}};
  }
  const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
  if (cap == 2) {
    x1 -= ux * hw;
    y1 -= uy * hw;
    x2 += ux * hw;
    y2 += uy * hw;
  }
  HqShape shape(1);
  if (cap == 1) {
    // This is the direction's angle in the header's convention (sin a = ux, -cos a = uy). For a
    // line pointing right, a = π/2, so the arc at x2 runs from up through right to down.
    const double a = std::atan2(ux, -uy);
    arcPoints(shape[0], x2, y2, hw, a - kHqPi / 2, a + kHqPi / 2);
    arcPoints(shape[0], x1, y1, hw, a + kHqPi / 2, a + 3 * kHqPi / 2);
    return shape;
  }
  // This is the normal scaled to half the width, so the side edges sit hw either side of the
  // centre line.
  const double nx = -uy * hw, ny = ux * hw;
  shape[0] = {{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}};
  return shape;
}

}  // namespace jsfx
