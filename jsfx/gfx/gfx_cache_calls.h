// The per-kind side of the drawing cache: the area each recorded call may touch in the frame
// buffer, and drawing a recorded call again. Used by gfx_cache.cpp only.
#pragma once

#include "jsfx/gfx/gfx_cache.h"

namespace jsfx {

class GfxContext;
class Program;

// The frame-buffer area a recorded call may touch (for calls whose saved gfx_dest names the
// frame buffer). A rotated blit gives the empty rectangle; the caller makes the recording
// uncacheable for it.
CacheRect recordedCallBound(GfxContext& context, const GfxCall& call);
// Whether a recorded blit is drawn turned (and so has no rectangle bound).
bool isRotatedBlit(const GfxCall& call);

// Sets the program's gfx variables and the selected font from the call's saved state.
void restoreCallState(GfxContext& context, Program& program, const GfxCall& call);
// Restores the call's state and draws it again into the real targets (with no recording open).
void replayCall(GfxContext& context, Program& program, const GfxCall& call);

}  // namespace jsfx
