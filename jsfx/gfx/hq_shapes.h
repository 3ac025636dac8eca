#pragma once
// Shape builders of the anti-aliased path: lines, arcs, discs, rings, rounded rectangles and
// polygons as closed polylines for HqRasterizer. Angles are radians, 0 pointing up (toward
// smaller y), growing clockwise: the point at angle a is (cx + r sin a, cy - r cos a).
// Builders may throw std::bad_alloc; the callers catch it.

#include "jsfx/gfx/hq_rasterizer.h"

namespace jsfx {

constexpr double kHqPi = 3.14159265358979323846;

// Appends the points of an arc from a0 to a1; each chord stays within 0.02 pixel of the
// circle. Non-finite arguments append nothing.
void arcPoints(HqPolyline& polyline, double cx, double cy, double r, double a0, double a1);
// Appends a rounded rectangle (clockwise), the radius limited to half the shorter side.
void roundRectPath(HqPolyline& polyline, double x, double y, double w, double h, double radius);
HqShape discPath(double cx, double cy, double r);
HqShape ringPath(double cx, double cy, double rInner, double rOuter);
// An annular sector, a pie slice when rInner <= 0, the full ring for a turn or more.
HqShape arcPath(double cx, double cy, double rInner, double rOuter, double a0, double a1);
HqShape polygonPath(const HqPoint* points, int n);
HqShape filledRoundRectPath(double x, double y, double w, double h, double radius);
// The band of that thickness centred on the rounded rectangle's edge.
HqShape roundRectOutlinePath(double x, double y, double w, double h, double radius,
                             double thickness);
// cap 0 butt, 1 round, 2 square.
HqShape thickLinePath(double x1, double y1, double x2, double y2, double width, int cap);

}  // namespace jsfx
