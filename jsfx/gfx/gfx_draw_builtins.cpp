// The drawing built-ins: gfx_set and the primitives. Each draws through the drawing kit or,
// in a high-quality frame, through the anti-aliased batch.

#include <algorithm>

#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/gfx_call.h"
#include "jsfx/gfx/hq_shapes.h"

namespace jsfx {

using gfxcall::arg;
using gfxcall::floorToInt;
using gfxcall::truncToInt;

namespace gfxcall {

// Traces the call first, so every call is traced even when nothing gets drawn. If a cache is open
// and the recording accepts the call under its kind number, this returns null and the caller draws
// nothing. Otherwise it returns the bitmap chosen by gfx_dest, which can also be null.
draw::Bitmap* beginDraw(GfxContext& context, Program& program, const char* traceName, int kind,
                        int argc, double** argv) {
  traceGfxCall(traceName, argc, argv, program);
  if (context.openCache && context.offerToRecording(program, kind, argc, argv)) return nullptr;
  return context.targetBitmap(program.gfx_dest, true);
}

}  // namespace gfxcall

namespace {

// Caps the vertex count of gfx_triangle so the fixed stack arrays of the kit path can hold every
// point.
constexpr int kMaxTrianglePoints = 512;

// The LICE-style colour, alpha and mode of the program's gfx state.
struct Paint {
  uint32_t colour;
  float alpha;
  int mode;
  // Reads the colour, alpha and mode at construction, so a later change to the program's gfx state
  // does not reach a Paint that already exists.
  explicit Paint(const Program& p)
      : colour(GfxContext::currentColor(p)), alpha(float(p.gfx_a)), mode(gfxBlendMode(p)) {}
};

}  // namespace

// A single argument sets a grey: gfx_set(0.5) gives r = g = b = 0.5, a = 1, mode = 0 and a2 = 1,
// and leaves gfx_dest as it was. With no context or no arguments nothing changes.
double gfx_set(Program* p, int argc, double** argv) {
  if (!p->gfxContext || argc <= 0) return 0;
  const double r = arg(argc, argv, 0);
  p->gfx_r = r;
  p->gfx_g = argc > 1 ? arg(argc, argv, 1) : r;
  p->gfx_b = argc > 2 ? arg(argc, argv, 2) : r;
  p->gfx_a = argc > 3 ? arg(argc, argv, 3) : 1;
  p->gfx_mode = argc > 4 ? arg(argc, argv, 4) : 0;
  if (argc > 5) p->gfx_dest = arg(argc, argv, 5);
  p->gfx_a2 = argc > 6 ? arg(argc, argv, 6) : 1;
  return 0;
}

double gfx_rect(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_rect", 0, argc, argv);
  if (!target) return 0;
  // Flooring sends negative fractions down, so x = -0.5 becomes -1.
  const int x = floorToInt(arg(argc, argv, 0)), y = floorToInt(arg(argc, argv, 1));
  const int w = floorToInt(arg(argc, argv, 2)), h = floorToInt(arg(argc, argv, 3));
  // An empty or negative size draws nothing. By this point beginDraw has already traced the call
  // and offered it to the recording.
  if (w <= 0 || h <= 0) return 0;
  gfxcall::beginKitDraw(*ctx, *p, target);
  const Paint paint(*p);
  // The fifth argument defaults to filled. The outline passes w - 1 and h - 1 to the kit in place
  // of w and h.
  if (gfxcall::flagOr(argc, argv, 4, true))
    ctx->canvas->fillRect(target->view(), x, y, w, h, paint.colour, paint.alpha, paint.mode);
  else
    ctx->canvas->drawRect(target->view(), x, y, w - 1, h - 1, paint.colour, paint.alpha,
                          paint.mode);
  return 0;
}

namespace {

// The line from (x1, y1) to (x2, y2): anti-aliased in high-quality frames unless it is
// horizontal or vertical in whole pixels; otherwise clipped and drawn by the kit from
// (kx1, ky1) to (kx2, ky2).
void drawLine(GfxContext& ctx, Program& p, draw::Bitmap* target, double x1, double y1, double x2,
              double y2, bool aa, int kx1, int ky1, int kx2, int ky2) {
  // The high-quality path needs both the floored x values and the floored y values to differ. A
  // line whose endpoints share a floored x or y goes to the kit instead. The high-quality path
  // shifts the endpoints by 0.5 to pixel centres and uses width 1 with cap 2.
  if (ctx.hq && aa && kx1 != kx2 && ky1 != ky2) {
    gfxcall::drawHq(ctx, p, target,
                    [&] { return thickLinePath(x1 + 0.5, y1 + 0.5, x2 + 0.5, y2 + 0.5, 1, 2); });
    return;
  }
  // A line clipped away entirely draws nothing. Clipping happens only on the kit path, so
  // beginKitDraw runs only when something is left to draw.
  if (!draw::clipLine(&kx1, &ky1, &kx2, &ky2, 0, 0, target->width(), target->height())) return;
  gfxcall::beginKitDraw(ctx, p, target);
  const Paint paint(p);
  ctx.canvas->line(target->view(), kx1, ky1, kx2, ky2, paint.colour, paint.alpha, paint.mode, aa);
}

}  // namespace

double gfx_line(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_line", 1, argc, argv);
  if (!target) return 0;
  const double x = arg(argc, argv, 0), y = arg(argc, argv, 1);
  const double x2 = arg(argc, argv, 2), y2 = arg(argc, argv, 3);
  // The anti-alias flag in the fifth argument defaults to on.
  drawLine(*ctx, *p, target, x, y, x2, y2, gfxcall::flagOr(argc, argv, 4, true), floorToInt(x),
           floorToInt(y), floorToInt(x2), floorToInt(y2));
  return 0;
}

double* gfx_lineto(Program* p, int argc, double** argv) {
  // Returns a pointer to the first argument, or to the dummy variable when there is none, so every
  // early return still gives a valid pointer.
  double* first = argc > 0 && argv && argv[0] ? argv[0] : &p->dummy;
  traceGfxCall("gfx_lineto", argc, argv, *p);
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return first;
  // Repeats beginDraw inline because this built-in must return the pointer rather than 0. The kind
  // number is 2.
  if (ctx->openCache && ctx->offerToRecording(*p, 2, argc, argv)) return first;
  draw::Bitmap* target = ctx->targetBitmap(p->gfx_dest, true);
  if (!target) return first;
  const double x = arg(argc, argv, 0), y = arg(argc, argv, 1);
  // A missing third argument counts as 1, so anti-aliasing is on by default.
  const bool aa = (argc > 2 ? arg(argc, argv, 2) : 1.0) > 0.5;
  // The kit endpoints are passed with the new point first and the current position second. The
  // high-quality path goes from the current position to the new point.
  drawLine(*ctx, *p, target, p->gfx_x, p->gfx_y, x, y, aa, floorToInt(x), floorToInt(y),
           floorToInt(p->gfx_x), floorToInt(p->gfx_y));
  // The pen moves even when the line was clipped away or went to the batch. It does not move when
  // the call was recorded or no target was found, because those cases return earlier.
  p->gfx_x = x;
  p->gfx_y = y;
  return first;
}

double gfx_circle(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_circle", 3, argc, argv);
  if (!target) return 0;
  const double x = arg(argc, argv, 0), y = arg(argc, argv, 1), r = arg(argc, argv, 2);
  // Defaults: outline rather than fill, and anti-aliased.
  const bool fill = gfxcall::flagOr(argc, argv, 3, false);
  const bool aa = gfxcall::flagOr(argc, argv, 4, true);
  if (ctx->hq && aa) {
    gfxcall::drawHq(*ctx, *p, target, [&] {
      // The ring spans r ± 0.5, so r = 10 covers radii 9.5 to 10.5: a band one pixel wide centred
      // on r. A disc extends to r + 0.45.
      return fill ? discPath(x + 0.5, y + 0.5, r + 0.45) : ringPath(x + 0.5, y + 0.5, r - 0.5, r + 0.5);
    });
    return 0;
  }
  gfxcall::beginKitDraw(*ctx, *p, target);
  const Paint paint(*p);
  if (fill)
    ctx->canvas->fillCircle(target->view(), float(x), float(y), float(r), paint.colour,
                            paint.alpha, paint.mode, aa);
  else
    ctx->canvas->circle(target->view(), float(x), float(y), float(r), paint.colour, paint.alpha,
                        paint.mode, aa);
  return 0;
}

double gfx_arc(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_arc", 4, argc, argv);
  if (!target) return 0;
  const double x = arg(argc, argv, 0), y = arg(argc, argv, 1), r = arg(argc, argv, 2);
  const double a1 = arg(argc, argv, 3), a2 = arg(argc, argv, 4);
  const bool aa = gfxcall::flagOr(argc, argv, 5, true);
  if (ctx->hq && aa) {
    gfxcall::drawHq(*ctx, *p, target,
                    [&] { return arcPath(x + 0.5, y + 0.5, r - 0.5, r + 0.5, a1, a2); });
    return 0;
  }
  gfxcall::beginKitDraw(*ctx, *p, target);
  const Paint paint(*p);
  ctx->canvas->arc(target->view(), float(x), float(y), float(r), float(a1), float(a2),
                   paint.colour, paint.alpha, paint.mode, aa);
  return 0;
}

double gfx_triangle(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_triangle", 5, argc, argv);
  // At least three points (six arguments) are required. An odd trailing argument is dropped by
  // argc / 2, so argc = 7 gives n = 3.
  if (!target || argc < 6) return 0;
  // Points beyond 512 are ignored.
  const int n = std::min(argc / 2, kMaxTrianglePoints);
  // Triangles take the high-quality path whenever the frame is high-quality, since there is no
  // anti-alias argument.
  if (ctx->hq) {
    gfxcall::drawHq(*ctx, *p, target, [&] {
      HqShape shape(1);
      shape[0].reserve(size_t(n));
      for (int i = 0; i < n; ++i)
        shape[0].push_back({arg(argc, argv, 2 * i) + 0.5, arg(argc, argv, 2 * i + 1) + 0.5});
      return shape;
    });
    return 0;
  }
  gfxcall::beginKitDraw(*ctx, *p, target);
  const Paint paint(*p);
  int xs[kMaxTrianglePoints], ys[kMaxTrianglePoints];
  for (int i = 0; i < n; ++i) {
    // These coordinates truncate toward zero, unlike the floor used by gfx_rect, so -0.5 becomes 0
    // here.
    xs[i] = truncToInt(arg(argc, argv, 2 * i));
    ys[i] = truncToInt(arg(argc, argv, 2 * i + 1));
  }
  // Exactly three points use the triangle fill. Any larger count goes to the convex polygon fill.
  if (n == 3)
    ctx->canvas->fillTriangle(target->view(), xs[0], ys[0], xs[1], ys[1], xs[2], ys[2],
                              paint.colour, paint.alpha, paint.mode);
  else
    ctx->canvas->fillConvexPolygon(target->view(), xs, ys, n, paint.colour, paint.alpha,
                                   paint.mode);
  return 0;
}

double gfx_roundrect(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_roundrect", 6, argc, argv);
  if (!target) return 0;
  const double x = arg(argc, argv, 0), y = arg(argc, argv, 1);
  const double w = arg(argc, argv, 2), h = arg(argc, argv, 3);
  const int radius = truncToInt(arg(argc, argv, 4));
  // The negated comparisons also reject NaN sizes.
  if (!(w > 0) || !(h > 0)) return 0;
  // The high-quality path draws an outline of width 1.
  if (ctx->hq && gfxcall::flagOr(argc, argv, 5, true)) {
    gfxcall::drawHq(*ctx, *p, target,
                    [&] { return roundRectOutlinePath(x + 0.5, y + 0.5, w, h, radius, 1); });
    return 0;
  }
  gfxcall::beginKitDraw(*ctx, *p, target);
  const Paint paint(*p);
  ctx->canvas->roundRect(target->view(), float(x), float(y), float(w), float(h), radius,
                         paint.colour, paint.alpha, paint.mode,
                         gfxcall::flagOr(argc, argv, 5, true));
  return 0;
}

double gfx_gradrect(Program* p, int argc, double** argv) {
  GfxContext* ctx = p->gfxContext;
  if (!ctx) return 0;
  draw::Bitmap* target = gfxcall::beginDraw(*ctx, *p, "gfx_gradrect", 7, argc, argv);
  if (!target) return 0;
  const int x = floorToInt(arg(argc, argv, 0)), y = floorToInt(arg(argc, argv, 1));
  const int w = floorToInt(arg(argc, argv, 2)), h = floorToInt(arg(argc, argv, 3));
  if (w <= 0 || h <= 0) return 0;
  gfxcall::beginKitDraw(*ctx, *p, target);
  // With fewer than eight arguments the call returns after beginKitDraw has run, so nothing is
  // drawn.
  if (argc < 8) return 0;
  // Indices 4 to 15 are read through arg, so any index past argc takes arg's value for a missing
  // argument.
  auto f = [&](int i) { return float(arg(argc, argv, i)); };
  // Only the blend mode comes from the gfx state. The colours come from the arguments.
  ctx->canvas->gradRect(target->view(), x, y, w, h, f(4), f(5), f(6), f(7), f(8), f(9), f(10),
                        f(11), f(12), f(13), f(14), f(15), gfxBlendMode(*p));
  return 0;
}

}  // namespace jsfx
