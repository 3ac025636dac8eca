// HqRasterizer: signed-area coverage accumulation per cell and the composite pass.

#include "jsfx/gfx/hq_rasterizer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "draw/blend.h"

namespace jsfx {

namespace {

// Every accumulated coordinate stays within this bound, so differences and products of two
// coordinates stay finite. Finite points beyond it are far outside any target.
constexpr double kCoordinateLimit = 1e100;

double limited(double v) { return std::min(kCoordinateLimit, std::max(-kCoordinateLimit, v)); }

bool shapeIsFinite(const HqShape& shape) {
  for (const HqPolyline& polyline : shape)
    for (const HqPoint& p : polyline)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

// Each byte d becomes c + (d - c) * (256 - k) / 256, truncated toward zero, alpha included.
uint32_t partialCopy(uint32_t d, uint32_t c, int k) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int cb = int((c >> shift) & 0xFFu), db = int((d >> shift) & 0xFFu);
    out |= uint32_t(cb + (db - cb) * (256 - k) / 256) << shift;
  }
  return out;
}

// The first cell from x on (before end) whose delta is not 0, else end. Inside a shape and
// in its holes the deltas are 0 over long runs, so they are scanned four at a time.
int nextNonZeroCell(const float* cells, int x, int end) {
  const __m128 zero = _mm_setzero_ps();
  for (; x + 4 <= end; x += 4) {
    const int differs = _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(cells + x), zero));
    if (differs != 0) return x + __builtin_ctz(unsigned(differs));
  }
  while (x < end && cells[x] == 0.0f) ++x;
  return x;
}

}  // namespace

bool HqRasterizer::fill(const HqShape& shape, int w, int h) {
  if (w <= 0 || h <= 0) return true;
  if (!shapeIsFinite(shape)) return true;
  if (w != width_ || h != height_) {
    clearSpans();
    const size_t cells = size_t(h) * (size_t(w) + 3);
    try {
      if (coverage_.size() < cells) coverage_.resize(cells, 0.0f);
      firstTouched_.resize(size_t(h), 0);
      lastTouched_.resize(size_t(h), -1);
    } catch (...) {  // out of memory: stay empty and draw nothing
      coverage_.clear();
      firstTouched_.clear();
      lastTouched_.clear();
      width_ = height_ = stride_ = 0;
      return false;
    }
    std::fill(lastTouched_.begin(), lastTouched_.end(), -1);
    width_ = w;
    height_ = h;
    stride_ = w + 3;
  }
  double area = 0.0;
  for (const HqPolyline& polyline : shape) {
    const size_t n = polyline.size();
    for (size_t i = 0; i < n; ++i) {
      const HqPoint& a = polyline[i];
      const HqPoint& b = polyline[(i + 1) % n];
      area += limited(a.x) * limited(b.y) - limited(b.x) * limited(a.y);
    }
  }
  const float sign = area / 2 < 0 ? -1.0f : 1.0f;
  for (const HqPolyline& polyline : shape) {
    const size_t n = polyline.size();
    for (size_t i = 0; i < n; ++i) {
      const HqPoint& a = polyline[i];
      const HqPoint& b = polyline[(i + 1) % n];
      addEdge(limited(a.x), limited(a.y), limited(b.x), limited(b.y), sign);
    }
  }
  return true;
}

void HqRasterizer::addEdge(double x0, double y0, double x1, double y1, float sign) {
  if (width_ <= 0 || height_ <= 0) return;
  // Only the rows of the target count: cut the edge to the band 0 <= y <= height first, so
  // the x of the first row is interpolated from nearby points and never from far away.
  if ((y0 <= 0 && y1 <= 0) || (y0 >= height_ && y1 >= height_)) return;
  const double bandTop = 0.0, bandBottom = double(height_);
  auto cutY = [&](double& xa, double& ya, double xb, double yb, double yCut) {
    const double t = (yCut - ya) / (yb - ya);
    xa = xa + t * (xb - xa);
    ya = yCut;
  };
  if (y0 < bandTop && y1 > bandTop) cutY(x0, y0, x1, y1, bandTop);
  else if (y1 < bandTop && y0 > bandTop) cutY(x1, y1, x0, y0, bandTop);
  if (y0 > bandBottom && y1 < bandBottom) cutY(x0, y0, x1, y1, bandBottom);
  else if (y1 > bandBottom && y0 < bandBottom) cutY(x1, y1, x0, y0, bandBottom);

  const double w = double(width_);
  if (x0 >= 0 && x0 <= w && x1 >= 0 && x1 <= w) {
    accumulateEdge(x0, y0, x1, y1, sign);
    return;
  }
  double cuts[4] = {0.0, 0.0, 0.0, 1.0};
  int cutCount = 1;
  if (x0 != x1) {
    for (double b : {0.0, w}) {
      const double t = (b - x0) / (x1 - x0);
      if (t > 0.0 && t < 1.0) cuts[cutCount++] = t;
    }
  }
  if (cutCount == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
  cuts[cutCount++] = 1.0;
  double px = x0, py = y0;
  for (int i = 1; i < cutCount; ++i) {
    const double t = cuts[i];
    const double nx = t >= 1.0 ? x1 : x0 + t * (x1 - x0);
    const double ny = t >= 1.0 ? y1 : y0 + t * (y1 - y0);
    accumulateEdge(std::min(w, std::max(0.0, px)), py, std::min(w, std::max(0.0, nx)), ny,
                   sign);
    px = nx;
    py = ny;
  }
}

void HqRasterizer::touch(int y, int first, int last) {
  if (lastTouched_[size_t(y)] < 0) {
    firstTouched_[size_t(y)] = first;
    lastTouched_[size_t(y)] = last;
  } else {
    firstTouched_[size_t(y)] = std::min(firstTouched_[size_t(y)], first);
    lastTouched_[size_t(y)] = std::max(lastTouched_[size_t(y)], last);
  }
}

void HqRasterizer::markDirtyRows(int first, int last) {
  if (dirtyMax_ < dirtyMin_) {
    dirtyMin_ = first;
    dirtyMax_ = last;
  } else {
    dirtyMin_ = std::min(dirtyMin_, first);
    dirtyMax_ = std::max(dirtyMax_, last);
  }
}

void HqRasterizer::accumulateEdge(double x0, double y0, double x1, double y1, float sign) {
  if (!(std::fabs(y0 - y1) > 1e-12)) return;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    sign = -sign;
  }
  if (y1 <= 0 || y0 >= height_) return;
  const double w = double(width_);
  const double dxdy = (x1 - x0) / (y1 - y0);
  const double ys = std::max(y0, 0.0);
  const int rowFirst = int(std::floor(ys));
  const int rowEnd = int(std::min(std::ceil(y1), double(height_)));
  double x = y0 < 0 ? x0 - dxdy * y0 : x0;
  for (int j = rowFirst; j < rowEnd; ++j) {
    const double dy = std::min(y1, double(j + 1)) - std::max(ys, double(j));
    const double xn = x + dxdy * dy;
    const double d = dy * sign;
    const double xa = std::min(w, std::max(0.0, std::min(x, xn)));
    const double xb = std::min(w, std::max(0.0, std::max(x, xn)));
    // xa and xb lie in [0, width]: truncation is floor, and ceil is one more when xb has a
    // fraction.
    const int i0 = int(xa);
    const int i1 = int(xb) + (xb > double(int(xb)) ? 1 : 0);
    float* cells = row(j);
    if (i0 + 1 >= i1) {
      const double m = (xa + xb) / 2 - i0;
      cells[i0] += float(d - d * m);
      cells[i0 + 1] += float(d * m);
    } else {
      const double s = 1.0 / (xb - xa);
      const double f0 = xa - i0;
      const double a0 = 0.5 * s * (1 - f0) * (1 - f0);
      const double f1 = xb - i1 + 1;
      const double am = 0.5 * s * f1 * f1;
      cells[i0] += float(d * a0);
      if (i1 == i0 + 2) {
        cells[i0 + 1] += float(d * (1 - a0 - am));
      } else {
        const double a1 = s * (1.5 - f0);
        cells[i0 + 1] += float(d * (a1 - a0));
        for (int k = i0 + 2; k <= i1 - 2; ++k) cells[k] += float(d * s);
        cells[i1 - 1] += float(d * (1 - (a1 + (i1 - i0 - 3) * s) - am));
      }
      cells[i1] += float(d * am);
    }
    touch(j, i0, std::max(i1, i0 + 1));
    x = xn;
  }
  if (rowFirst < rowEnd) markDirtyRows(rowFirst, rowEnd - 1);
}

float HqRasterizer::coverageAt(int x, int y) const {
  if (y < 0 || y >= height_ || x < 0 || x >= width_ || lastTouched_[size_t(y)] < 0) return 0;
  const float* cells = coverage_.data() + size_t(y) * size_t(stride_);
  float sum = 0;
  for (int i = firstTouched_[size_t(y)]; i <= x && i <= lastTouched_[size_t(y)]; ++i)
    sum += cells[i];
  return std::min(std::fabs(sum), 1.0f);
}

void HqRasterizer::composite(draw::BitmapView bitmap, uint32_t colour, float alpha, int mode) {
  if (!hasDirtyRows()) return;
  if (bitmap.empty() || bitmap.width != width_ || bitmap.height != height_ || !(alpha > 0)) {
    clearSpans();
    return;
  }
  const float opacity = std::min(alpha, 1.0f);
  for (int j = dirtyMin_; j <= dirtyMax_; ++j) {
    const int last = lastTouched_[size_t(j)];
    if (last < 0) continue;
    const float* cells = row(j);
    uint32_t* pixels = bitmap.row(j);
    const int end = std::min(last + 1, width_);
    float sum = 0;
    for (int x = firstTouched_[size_t(j)]; x < end; ++x) {
      sum += cells[x];
      const float a = std::min(std::fabs(sum), 1.0f) * opacity;
      const int k = int(a * 256.0f + 0.5f);
      if (k <= 0) {
        // Nothing to draw until the coverage changes again (the hole of a ring, say).
        x = nextNonZeroCell(cells, x + 1, end) - 1;
        continue;
      }
      if (mode == draw::kModeCopy && k >= 256) {
        // A run of full coverage lasts while the following deltas are 0.
        const int runEnd = nextNonZeroCell(cells, x + 1, end);
        draw::fillPixels(pixels + x, runEnd - x, colour);
        x = runEnd - 1;
      } else if (mode == draw::kModeCopy) {
        pixels[x] = partialCopy(pixels[x], colour, k);
      } else if (mode == draw::kModeAdd) {
        draw::blendPixel256(&pixels[x], colour, k, mode);
      } else {
        draw::blendPixel(&pixels[x], colour, a, mode);
      }
    }
  }
  clearSpans();
}

void HqRasterizer::clearSpans() {
  for (int j = dirtyMin_; j <= dirtyMax_; ++j) {
    int32_t& last = lastTouched_[size_t(j)];
    if (last < 0) continue;
    float* cells = row(j);
    std::fill(cells + firstTouched_[size_t(j)], cells + last + 1, 0.0f);
    last = -1;
  }
  dirtyMin_ = 0;
  dirtyMax_ = -1;
}

}  // namespace jsfx
