// The drawing cache per call kind: the bound of each recorded call, the bound of text once it
// is drawn, and the replay of a recorded call.

#include "jsfx/gfx/gfx_cache_calls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "font/font.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/gfx_call.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/gfx/text_builtins.h"
#include "jsfx/gfx/text_lines.h"
#include "jsfx/program.h"

namespace jsfx {

namespace {

using gfxcall::truncToInt;

// Indices into GfxCall::gfxState, in the order restoreCallState writes it: gfx_x, gfx_y and
// gfx_texth.
constexpr int kStateX = 7, kStateY = 8, kStateTextHeight = 9;
// A blit whose rotation argument args[2] has a magnitude at most this counts as unturned and keeps
// its rectangle bound.
constexpr double kNoRotation = 1e-9;

// Absent arguments read as 0, so a short call still gets a bound: a gfx_rect given only x and y
// gives a zero-size box at x, y.
double argOf(const GfxCall& call, size_t i) { return i < call.args.size() ? call.args[i] : 0.0; }

// Gives gfx_lineto the Variadic shape the table below needs, answering 0.
double lineTo(Program* p, int argc, double** argv) {
  gfx_lineto(p, argc, argv);
  return 0;
}

// The variadic built-ins a replay calls, by kind (null where the kind replays otherwise).
using Variadic = double (*)(Program*, int, double**);
// Entry k serves kind k, so the order must follow GfxCallKind; a null entry sends the kind to the
// switch in replayCall.
const Variadic kReplayBuiltins[] = {
    gfx_rect,       gfx_line,   lineTo,      gfx_circle,   gfx_arc,    gfx_triangle,
    gfx_roundrect,  gfx_gradrect, nullptr,   nullptr,      nullptr,    nullptr,
    gfx_hq_line,    gfx_hq_arc, gfx_hq_rrect, gfx_hq_disc, nullptr,    nullptr,
};
// This catches a table whose length is out of step with the enum, not one whose entries are
// reordered.
static_assert(sizeof(kReplayBuiltins) / sizeof(kReplayBuiltins[0]) == kCallPixelRead + 1,
              "one entry per call kind");

// A negative width or height still gives a proper box, since callBounds takes the min and max of
// each corner pair.
CacheRect boxBound(const GfxCall& call, double margin) {
  const double x = argOf(call, 0), y = argOf(call, 1);
  return callBounds(x, y, x + argOf(call, 2), y + argOf(call, 3), margin);
}

// Example: x 10, y 20, r 5, margin 2 gives {3, 13, 18, 28}, from floor(5 - 2) and ceil(15 + 2) + 1
// across, and likewise down.
CacheRect radiusBound(const GfxCall& call, double margin) {
  const double x = argOf(call, 0), y = argOf(call, 1), r = argOf(call, 2);
  return callBounds(x - r, y - r, x + r, y + r, margin);
}

// Takes each x, y pair in args, ignoring an odd last value; no pair gives the empty rectangle and
// any NaN coordinate the whole plane.
CacheRect triangleBound(const GfxCall& call) {
  const size_t pairs = call.args.size() / 2;
  if (pairs == 0) return {};
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (size_t i = 0; i < pairs; ++i) {
    const double x = call.args[2 * i], y = call.args[2 * i + 1];
    if (std::isnan(x) || std::isnan(y)) return callBounds(NAN, NAN, NAN, NAN, 0);
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  return callBounds(minX, minY, maxX, maxY, 2);
}

// Reads args[5], args[6] as source width and height, args[7], args[8] as destination x, y and
// args[9], args[10] as destination size; a missing position falls back to the pen saved with the
// call, a missing size to the source size times scale, e.g. a 100 x 50 source at scale 2 covers
// 200 x 100.
CacheRect blitBound(GfxContext& context, const GfxCall& call) {
  const size_t n = call.args.size();
  auto given = [&](size_t i, double absent) { return i < n ? call.args[i] : absent; };
  const draw::Bitmap* source = n > 0 ? context.blitSource(call.args[0]) : nullptr;
  const double scale = given(1, 1);
  const double dx = given(7, call.gfxState[kStateX]), dy = given(8, call.gfxState[kStateY]);
  const double dw = given(9, given(5, source ? source->width() : 0) * scale);
  const double dh = given(10, given(6, source ? source->height() : 0) * scale);
  return callBounds(dx, dy, dx + dw, dy + dh, 2);
}

// The baseline args[3] seeds the y range so the bound covers the filled region between curve and
// baseline, widened by |args[4]| + 3.
CacheRect areaBound(const GfxCall& call) {
  double minX = INFINITY, maxX = -INFINITY;
  double minY = argOf(call, 3), maxY = argOf(call, 3);
  for (size_t i = 0; i + 1 < call.points.size(); i += 2) {
    const double x = call.points[i], y = call.points[i + 1];
    // A NaN baseline is caught here once a point is seen, because std::min keeps the NaN held in
    // minY.
    if (std::isnan(x) || std::isnan(y) || std::isnan(minY)) return callBounds(NAN, NAN, NAN, NAN, 0);
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  // No complete x, y pair leaves the infinities in place: nothing is drawn, so the bound is empty.
  if (minX > maxX) return {};
  return callBounds(minX, minY, maxX, maxY, std::fabs(argOf(call, 4)) + 3);
}

}  // namespace

bool isRotatedBlit(const GfxCall& call) {
  return call.kind == kCallBlit && std::fabs(argOf(call, 2)) > kNoRotation;
}

CacheRect recordedCallBound(GfxContext& context, const GfxCall& call) {
  switch (call.kind) {
    case kCallRect:
    case kCallGradRect: {
      // Position and size are floored separately before adding: x 10.7, w 5.9 span 10 to 15, and
      // margin 1 makes {9, .., 17, ..}.
      const double x = std::floor(argOf(call, 0)), y = std::floor(argOf(call, 1));
      return callBounds(x, y, x + std::floor(argOf(call, 2)), y + std::floor(argOf(call, 3)), 1);
    }
    case kCallLine:
      return callBounds(argOf(call, 0), argOf(call, 1), argOf(call, 2), argOf(call, 3), 2);
    case kCallLineTo:
      // The line runs from the pen saved before the call to the given point.
      return callBounds(argOf(call, 0), argOf(call, 1), call.gfxState[kStateX],
                        call.gfxState[kStateY], 2);
    case kCallCircle:
    case kCallArc:
    case kCallHqDisc:
      return radiusBound(call, 2);
    case kCallTriangle:
      return triangleBound(call);
    case kCallRoundRect:
    case kCallHqRRect:
      return boxBound(call, 2);
    case kCallDrawStr:
    case kCallDrawNumber:  // replaced by the text's bound once it is drawn
      return callBounds(call.gfxState[kStateX], call.gfxState[kStateY], call.gfxState[kStateX],
                        call.gfxState[kStateY], 0);
    case kCallBlit:
      return isRotatedBlit(call) ? CacheRect{} : blitBound(context, call);
    case kCallHqLine:
      // A square cap's corners lie width / 2 x sqrt(2) from the end point (0.75 > 0.7072).
      return callBounds(argOf(call, 0), argOf(call, 1), argOf(call, 2), argOf(call, 3),
                        std::max(argOf(call, 4), 0.0) * 0.75 + 3);
    case kCallHqArc:
      // The margin is half of args[5], clamped at 0, plus 3.
      return radiusBound(call, std::max(argOf(call, 5), 0.0) * 0.5 + 3);
    case kCallHqArea:
      return areaBound(call);
    default:
      return {};
  }
}

// Fills the bound slot that pendingTextBound names and clears it so later text cannot overwrite
// it; without an open recording, a pending slot or a slot inside bounds it does nothing.
void GfxContext::cacheTextBounds(Program& program, const char* text, size_t length) {
  GfxCache* cache = openCache.get();
  if (!cache || cache->pendingTextBound < 0 || cache->calls.empty() ||
      size_t(cache->pendingTextBound) >= cache->bounds.size())
    return;
  // Takes the last recorded call as the text call the pending slot belongs to.
  const GfxCall& call = cache->calls.back();
  const double x0 = call.gfxState[kStateX], y0 = call.gfxState[kStateY];
  const double x1 = program.gfx_x, y1 = program.gfx_y;
  // At least 1, so a zero or negative gfx_texth still gives the travel some height.
  const double th = std::max(1.0, call.gfxState[kStateTextHeight]);
  // The pen's travel...
  double left = std::min(x0, x1), top = std::min(y0, y1);
  double right = std::max(x0, x1), bottom = std::max(y0, y1) + th;
  // ...and the text's measured extent (its widest line, all its lines), placed the way it
  // was drawn: from the pen, or anywhere between the box's near and far edges when aligned.
  double w = 0, h = 0;
  // Called only to fill w and h with the text's extent in the current font.
  drawTextLines({}, {0, 0, 0, 0}, currentFont(), text, length, 0, 0, 0, 0, nullptr, &w, &h);
  const double boxLeft = std::floor(x0), boxTop = std::floor(y0);
  double inkLeft = boxLeft, inkRight = boxLeft + w, inkTop = boxTop, inkBottom = boxTop + h;
  // Only gfx_drawstr with flags, right and bottom carries a box; centred text of width 30 in a box
  // from 10 to 100 gives ink from min(10, 70) = 10 to max(10, 70) + 30 = 100.
  if (call.kind == kCallDrawStr && call.args.size() >= 4) {
    const unsigned flags = unsigned(truncToInt(call.args[1])) & kTextPlacementMask;
    const double boxRight = truncToInt(call.args[2]), boxBottom = truncToInt(call.args[3]);
    if (flags & (font::kCenter | font::kRight)) {
      inkLeft = std::min(boxLeft, boxRight - w);
      inkRight = std::max(boxLeft, boxRight - w) + w;
    }
    if (flags & (font::kVerticalCenter | font::kBottom)) {
      inkTop = std::min(boxTop, boxBottom - h);
      inkBottom = std::max(boxTop, boxBottom - h) + h;
    }
    // The untruncated box edges are also covered.
    right = std::max(call.args[2], right);
    bottom = std::max(call.args[3], bottom);
  }
  left = std::min(left, inkLeft), right = std::max(right, inkRight);
  top = std::min(top, inkTop), bottom = std::max(bottom, inkBottom);
  // An outline font's glyphs reach past their advance box by up to about a ninth of the size
  // (the italic j's tail, the italic f's hook), so its margin grows with the size; the 8 x 8
  // font's glyphs stay inside their cells.
  const double margin = currentFont() ? 4 + th / 6 : 4;
  // Example: an outline font with text height 12 gives margin 4 + 12 / 6 = 6.
  cache->bounds[size_t(cache->pendingTextBound)] = callBounds(left, top, right, bottom, margin);
  cache->pendingTextBound = -1;
}

void restoreCallState(GfxContext& context, Program& program, const GfxCall& call) {
  // The order must match gfxState as makeCall saves it, or each value lands in the wrong variable.
  double* const variables[10] = {&program.gfx_r,    &program.gfx_g,    &program.gfx_b,
                                 &program.gfx_a,    &program.gfx_a2,   &program.gfx_mode,
                                 &program.gfx_dest, &program.gfx_x,    &program.gfx_y,
                                 &program.gfx_texth};
  for (int i = 0; i < 10; ++i) *variables[i] = call.gfxState[i];
  // The font index is set directly; the font slot itself is not rebuilt.
  context.currentFontIndex = call.fontIndex;
}

void replayCall(GfxContext& context, Program& program, const GfxCall& call) {
  restoreCallState(context, program, call);
  // The built-ins take the addresses of their arguments; a copy keeps the recording as it was.
  std::vector<double> values = call.args;
  std::vector<double*> args(values.size());
  for (size_t i = 0; i < values.size(); ++i) args[i] = &values[i];
  const int argc = int(values.size());
  double** argv = args.data();
  // The kind is range-checked before indexing the table; kinds with a built-in return here.
  if (call.kind >= 0 && call.kind <= kCallPixelRead && kReplayBuiltins[call.kind]) {
    kReplayBuiltins[call.kind](&program, argc, argv);
    return;
  }
  switch (call.kind) {
    case kCallDrawStr:
      if (argc >= 1)
        context.drawText(program, call.text.data(), call.text.size(), argv + 1, argc - 1,
                         GfxContext::kTextDraw);
      break;
    case kCallDrawNumber:
      if (argc >= 2) gfx_drawnumber(&program, argv[0], argv[1]);
      break;
    case kCallBlit:
      if (argc >= 3) context.blit(program, argc, argv);
      break;
    case kCallSetImgDim:
      // The slot number is truncated; NaN or out-of-range values become the int minimum.
      if (argc >= 3) context.setImageSize(truncToInt(values[0]), values[1], values[2]);
      break;
    case kCallHqArea:
      // Same baseline args[3] and pad args[4] that areaBound widened by.
      context.hqArea(program, call.points, argOf(call, 3), argOf(call, 4));
      break;
    case kCallPixelRead:
      // Draws nothing itself; it only composites the pending batch at this point of the replay.
      context.flushHq();
      break;
    default:
      break;
  }
}

}  // namespace jsfx
