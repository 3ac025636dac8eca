// The drawing cache's built-ins. UI thread only, inside @gfx; 0 without a gfx context.
#pragma once

namespace jsfx {

class Program;

// id: starts recording the drawing of a region; 1 when a recording was opened.
double gfx_hq_cache_begin(Program* p, int argc, double** args);
// id, x1, y1, w1, h1 [, x2, y2, w2, h2, ...]: ends the recording of id over those
// rectangles; 1 when the region's kept pixels were pasted instead of drawn.
double gfx_hq_cache_end(Program* p, int argc, double** args);

}  // namespace jsfx
