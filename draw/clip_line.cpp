// Clipping a segment to a rectangle of pixels (Liang-Barsky in doubles, so any int is safe).

#include <algorithm>
#include <cmath>

#include "draw/canvas.h"

namespace draw {

bool clipLine(int* x1, int* y1, int* x2, int* y2, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return false;
  const double ax = *x1, ay = *y1, dx = double(*x2) - ax, dy = double(*y2) - ay;
  // The pixel positions left .. right - 1 and top .. bottom - 1 are inside.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - left, double(right - 1) - ax, ay - top, double(bottom - 1) - ay};
  double t0 = 0.0, t1 = 1.0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  auto clampX = [&](double v) { return int(std::min(double(right - 1), std::max(double(left), std::round(v)))); };
  auto clampY = [&](double v) { return int(std::min(double(bottom - 1), std::max(double(top), std::round(v)))); };
  const int nx1 = clampX(ax + t0 * dx), ny1 = clampY(ay + t0 * dy);
  const int nx2 = clampX(ax + t1 * dx), ny2 = clampY(ay + t1 * dy);
  *x1 = nx1;
  *y1 = ny1;
  *x2 = nx2;
  *y2 = ny2;
  return true;
}

}  // namespace draw
