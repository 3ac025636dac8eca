#pragma once
// The common frame of the gfx drawing built-ins: argument access, the integer conversions
// they use, and the steps every drawing call takes before it draws.

#include <climits>
#include <cmath>
#include <cstdint>

#include "jsfx/gfx/gfx_context.h"
#include "jsfx/gfx/hq_rasterizer.h"
#include "jsfx/program.h"

namespace jsfx::gfxcall {

// Argument i, or 0 when the call has fewer arguments.
inline double arg(int argc, double** argv, int i) {
  return i < argc && argv && argv[i] ? *argv[i] : 0.0;
}
// True when argument i is absent or above 0.5.
inline bool flagOr(int argc, double** argv, int i, bool absent) {
  return i < argc ? arg(argc, argv, i) > 0.5 : absent;
}

// Truncating conversion; NaN and values outside the int range give the int minimum.
inline int truncToInt(double v) {
  return v >= -2147483648.0 && v < 2147483648.0 ? int(v) : INT_MIN;
}
inline int floorToInt(double v) { return truncToInt(std::floor(v)); }

// Traces the call and offers it to an open recording; gives the target to draw into, or
// null when nothing is to be drawn.
draw::Bitmap* beginDraw(GfxContext& context, Program& program, const char* traceName, int kind,
                        int argc, double** argv);

// Composites the pending anti-aliased batch and counts a draw into target (lazy clear).
inline void beginKitDraw(GfxContext& context, Program& program, draw::Bitmap* target) {
  context.flushHq();
  context.markDrawn(target, program);
}

// Builds a shape and adds it to the anti-aliased batch; a shape that cannot be built for
// lack of memory is not drawn.
template <typename Build>
void drawHq(GfxContext& context, Program& program, draw::Bitmap* target, Build build) {
  try {
    const HqShape shape = build();
    context.fillHqShape(program, target, shape);
  } catch (...) {
  }
}

}  // namespace jsfx::gfxcall
