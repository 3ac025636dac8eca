// The pending anti-aliased batch of a GfxContext: shapes of one target, colour, alpha and
// mode accumulate in the rasteriser and are composited once.

#include "jsfx/gfx/gfx_context.h"
#include "jsfx/program.h"

namespace jsfx {

// Composites the pending coverage once, with the stored batch colour, alpha and mode. A null batch
// bitmap passes an empty view, which makes composite discard the coverage.
void GfxContext::flushHq() {
  if (!rasterizer.hasDirtyRows()) return;
  rasterizer.composite(batchBitmap ? batchBitmap->view() : draw::BitmapView{}, batchColor,
                       batchAlpha, batchMode);
}

void GfxContext::fillHqShape(Program& program, draw::Bitmap* bitmap, const HqShape& shape) {
  if (!bitmap || shape.empty()) return;
  const uint32_t colour = currentColor(program);
  const float alpha = float(program.gfx_a);
  const int mode = gfxBlendMode(program);
  // A change of target, colour, alpha or mode flushes the earlier shapes first, so only matching
  // shapes share one composite. Because alpha is compared with ==, a NaN alpha never matches and
  // flushes every time.
  if (rasterizer.hasDirtyRows() &&
      (bitmap != batchBitmap || colour != batchColor || !(alpha == batchAlpha) ||
       mode != batchMode))
    flushHq();
  markDrawn(bitmap, program);
  batchBitmap = bitmap;
  batchColor = colour;
  batchAlpha = alpha;
  batchMode = mode;
  // Fills at the target's size, and the rasteriser resizes its cells when that size changes.
  rasterizer.fill(shape, bitmap->width(), bitmap->height());
}

void GfxContext::hqArea(Program& program, const std::vector<double>& points, double baseline,
                        double pad) {
  // The points are interleaved x, y pairs, and an odd trailing value is ignored.
  const size_t count = points.size() / 2;
  if (count < 2) return;
  draw::Bitmap* bitmap = targetBitmap(program.gfx_dest, true);
  if (!bitmap) return;
  HqShape shape(1);
  HqPolyline& outline = shape[0];
  // If reserving fails, the area is not drawn.
  try {
    outline.reserve(count + 4);
  } catch (...) {
    return;
  }
  // Points (0,5) and (10,7) with pad 1 and baseline 20 give the outline (-0.5,5.5), (0.5,5.5),
  // (10.5,7.5), (11.5,7.5), (11.5,20.5), (-0.5,20.5).
  const double x0 = points[0] + 0.5, xLast = points[2 * (count - 1)] + 0.5;
  outline.push_back({x0 - pad, points[1] + 0.5});
  for (size_t i = 0; i < count; ++i) outline.push_back({points[2 * i] + 0.5, points[2 * i + 1] + 0.5});
  outline.push_back({xLast + pad, points[2 * (count - 1) + 1] + 0.5});
  outline.push_back({xLast + pad, baseline + 0.5});
  outline.push_back({x0 - pad, baseline + 0.5});
  fillHqShape(program, bitmap, shape);
}

}  // namespace jsfx
