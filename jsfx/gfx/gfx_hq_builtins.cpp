// The anti-aliased built-ins: they always draw through the rasteriser's batch.

#include <algorithm>
#include <cmath>
#include <vector>

#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/gfx_call.h"
#include "jsfx/gfx/hq_shapes.h"
#include "jsfx/shared_value.h"

namespace jsfx {

using gfxcall::arg;

double gfx_hq_line(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_hq_line", 12, argc, argv);
  if (!target) return 0;
  const int cap = argc > 5 ? gfxcall::truncToInt(arg(argc, argv, 5)) : 1;
  const double width = std::max(arg(argc, argv, 4), 0.0);
  gfxcall::drawHq(*ctx, *p, target, [&] {
    return thickLinePath(arg(argc, argv, 0) + 0.5, arg(argc, argv, 1) + 0.5,
                         arg(argc, argv, 2) + 0.5, arg(argc, argv, 3) + 0.5, width, cap);
  });
  return 0;
}

double gfx_hq_arc(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_hq_arc", 13, argc, argv);
  if (!target) return 0;
  const double cx = arg(argc, argv, 0) + 0.5, cy = arg(argc, argv, 1) + 0.5;
  const double r = arg(argc, argv, 2), a1 = arg(argc, argv, 3), a2 = arg(argc, argv, 4);
  const double t = std::max(arg(argc, argv, 5), 0.0) / 2;
  gfxcall::drawHq(*ctx, *p, target, [&] { return arcPath(cx, cy, std::max(r - t, 0.0), r + t, a1, a2); });
  if (argc > 6 && arg(argc, argv, 6) > 0.5 && std::fabs(a2 - a1) < 6.283185307179586) {
    for (double a : {a1, a2})
      gfxcall::drawHq(*ctx, *p, target,
                      [&] { return discPath(cx + r * std::sin(a), cy - r * std::cos(a), t); });
  }
  return 0;
}

double gfx_hq_rrect(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_hq_rrect", 14, argc, argv);
  if (!target) return 0;
  gfxcall::drawHq(*ctx, *p, target, [&] {
    return filledRoundRectPath(arg(argc, argv, 0), arg(argc, argv, 1), arg(argc, argv, 2),
                               arg(argc, argv, 3), arg(argc, argv, 4));
  });
  return 0;
}

double gfx_hq_disc(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_hq_disc", 15, argc, argv);
  if (!target) return 0;
  gfxcall::drawHq(*ctx, *p, target, [&] {
    return discPath(arg(argc, argv, 0) + 0.5, arg(argc, argv, 1) + 0.5, arg(argc, argv, 2));
  });
  return 0;
}

namespace {

// The memory index an area coordinate reads, with every index past the array folded into
// one value (they all read the dummy variable).
int64_t areaIndex(const Program& p, double v) {
  const uint32_t i = toMemoryIndex(v);
  return i < p.ramSize ? int64_t(i) : -1;
}

// The first point after i whose coordinate index differs from point i's. Indices never
// decrease along the list: below the array they stay at 0 until the base plus i reaches 1,
// past it they stay on the dummy for good.
int64_t nextIndexChange(const Program& p, double base, int64_t i, int64_t count) {
  const int64_t here = areaIndex(p, base + double(i));
  if (here < 0) return count;
  if (here > 0) return i + 1;
  const double reachesOne = 1.0 - base;  // NaN stays at index 0 for good
  if (!(reachesOne < double(count))) return count;
  int64_t next = std::max<int64_t>(i + 1, int64_t(reachesOne) - 2);
  while (next < count && areaIndex(p, base + double(next)) == 0) ++next;
  return std::min(next, count);
}

}  // namespace

// Runs of equal points (an index held below 0 or past the end of memory reads the same
// value again) add only zero-length edges, so each run is read as one point: the area is
// unchanged and the work is bounded by the memory size, whatever the count says.
double gfx_hq_area(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  traceGfxCall("gfx_hq_area", argc, argv, *p);
  const double xs = arg(argc, argv, 0), ys = arg(argc, argv, 1);
  const int64_t count = gfxcall::truncToInt(arg(argc, argv, 2));
  if (count < 2) return 0;
  const double baseline = arg(argc, argv, 3), pad = argc > 4 ? arg(argc, argv, 4) : 0.0;
  std::vector<double> points;
  try {
    for (int64_t i = 0; i < count;) {
      // The audio sections may be writing these values meanwhile: each moves whole.
      points.push_back(loadShared(p->memRef(xs + double(i))));
      points.push_back(loadShared(p->memRef(ys + double(i))));
      i = std::min(nextIndexChange(*p, xs, i, count), nextIndexChange(*p, ys, i, count));
    }
    // A list folded to one point still has two ends.
    if (points.size() < 4) points.insert(points.end(), {points[0], points[1]});
  } catch (...) {
    return 0;
  }
  if (ctx->openCache && ctx->offerToRecording(*p, kCallHqArea, argc, argv, nullptr, &points))
    return 0;
  ctx->hqArea(*p, points, baseline, pad);
  return 0;
}

}  // namespace jsfx
