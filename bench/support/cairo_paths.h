#pragma once
// Paths the yardstick benchmarks draw with cairo the way our runtime draws them: its angles
// and its rounded rectangles.

#include <cairo.h>

#include <cmath>

namespace bench_support {

constexpr double kPi = 3.14159265358979323846;

// Our angles: 0 up, clockwise; cairo's: 0 along +x, clockwise in device space.
inline double cairoAngle(double a) { return a - kPi / 2; }

// A closed rounded rectangle; the radius is limited to half the shorter side.
inline void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::fmax(0, std::fmin(r, std::fmin(w, h) / 2));
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

}  // namespace bench_support
