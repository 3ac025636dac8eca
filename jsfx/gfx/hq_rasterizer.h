#pragma once
// Exact-area coverage accumulator of the anti-aliased drawing path: shapes (closed
// polylines) add signed coverage deltas per cell, composite blends the accumulated coverage
// into a bitmap once, so shapes of one batch that overlap are covered once.
// UI thread only; one per GfxContext.

#include <cstdint>
#include <vector>

#include "draw/bitmap.h"

namespace jsfx {

struct HqPoint {
  double x;
  double y;
};
using HqPolyline = std::vector<HqPoint>;  // implicitly closed
using HqShape = std::vector<HqPolyline>;  // filled together; reversed inner polylines are holes

class HqRasterizer {
 public:
  // Accumulates the shape's coverage for a target of w x h pixels. A shape with a non-finite
  // point adds nothing; false when the buffers could not grow (nothing is added then).
  bool fill(const HqShape& shape, int w, int h);
  // Blends the coverage into the bitmap (alpha in 0..1; NaN or <= 0 draws nothing; a bitmap
  // of another size than the coverage draws nothing) and clears the coverage.
  void composite(draw::BitmapView bitmap, uint32_t colour, float alpha, int mode);
  void clearSpans();
  bool hasDirtyRows() const { return dirtyMax_ >= dirtyMin_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // One edge with sign +1 or -1: clipped to the target, then accumulated.
  void addEdge(double x0, double y0, double x1, double y1, float sign);
  // One edge whose x lies within [0, width]; rows outside the target are skipped.
  void accumulateEdge(double x0, double y0, double x1, double y1, float sign);

  // Accumulated coverage of the cell at (x, y) as composite would see it (for tests).
  float coverageAt(int x, int y) const;

 private:
  float* row(int y) { return coverage_.data() + size_t(y) * size_t(stride_); }
  // Grows row y's touched span to include first..last.
  void touch(int y, int first, int last);
  void markDirtyRows(int first, int last);

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<float> coverage_;
  std::vector<int32_t> firstTouched_;
  std::vector<int32_t> lastTouched_;
  int dirtyMin_ = 0;
  int dirtyMax_ = -1;
};

}  // namespace jsfx
