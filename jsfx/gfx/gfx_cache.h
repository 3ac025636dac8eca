#pragma once
// Records of the drawing cache kept by a GfxContext: the open recording, its calls and the
// kept results by cache id. The records hold data only; the cache's logic builds on them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jsfx/word_hash.h"

namespace jsfx {

class Program;

// What a recorded call was: the drawing built-ins offer their calls with these numbers.
enum GfxCallKind : int32_t {
  kCallRect = 0,        // gfx_rect
  kCallLine = 1,        // gfx_line
  kCallLineTo = 2,      // gfx_lineto
  kCallCircle = 3,      // gfx_circle
  kCallArc = 4,         // gfx_arc
  kCallTriangle = 5,    // gfx_triangle
  kCallRoundRect = 6,   // gfx_roundrect
  kCallGradRect = 7,    // gfx_gradrect
  kCallDrawStr = 8,     // gfx_drawstr
  kCallDrawNumber = 9,  // gfx_drawnumber
  kCallBlit = 10,       // gfx_blit
  kCallSetImgDim = 11,  // gfx_setimgdim
  kCallHqLine = 12,     // gfx_hq_line
  kCallHqArc = 13,      // gfx_hq_arc
  kCallHqRRect = 14,    // gfx_hq_rrect
  kCallHqDisc = 15,     // gfx_hq_disc
  kCallHqArea = 16,     // gfx_hq_area
  kCallPixelRead = 17,  // a gfx_getpixel marker: replay composites the pending batch
};

// A recording holds at most this many calls; one that would hold more goes live and keeps
// nothing, so a loop drawing without end cannot grow it without bound.
constexpr size_t kMaxRecordedCalls = size_t(1) << 16;

// Integer rectangle, right and bottom exclusive.
struct CacheRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// One answer of gfx_getpixel and the recording's hash when it was read.
struct PixelRead {
  uint64_t hash = 0;
  double r = 0;
  double g = 0;
  double b = 0;
};

// One recorded drawing call and the gfx state it ran in.
struct GfxCall {
  int32_t kind = 0;
  std::vector<double> args;
  std::vector<double> points;  // gfx_hq_area's point list: x0, y0, x1, y1, ...
  std::string text;            // gfx_drawstr's resolved text
  double gfxState[10] = {};    // gfx_r, g, b, a, a2, mode, dest, x, y, texth
  int32_t fontIndex = -1;
};

// The open recording of one cache id.
struct GfxCache {
  Program* program = nullptr;  // whose @gfx opened it
  int32_t id = 0;
  bool live = false;
  bool uncacheable = false;
  bool clearedAtBegin = false;
  bool hasRects = false;
  bool backgroundSame = false;
  std::vector<uint32_t> background;
  std::vector<CacheRect> rects;
  std::vector<PixelRead> reads;
  std::vector<GfxCall> calls;
  std::vector<CacheRect> bounds;
  std::vector<size_t> boundCalls;
  int32_t pendingTextBound = -1;
  std::set<int32_t> drawnImages;
  // The draw count each of drawnImages had when the recording first sized or drew into it:
  // what a blit or pixel read of it then depends on besides the recorded calls.
  std::map<int32_t, uint64_t> drawnImageCounts;
  bool rotatedBlit = false;
  uint64_t hash = jsfx::kWordHashStart;
};

// The kept state of one cache id.
struct GfxCacheEntry {
  bool valid = false;
  int32_t keptWidth = 0;
  int32_t keptHeight = 0;
  uint64_t keptHash = 0;
  std::vector<uint32_t> background;
  std::vector<CacheRect> keptRects;
  std::vector<uint32_t> result;
  std::vector<PixelRead> reads;
  std::vector<CacheRect> lastRects;
  int32_t lastWidth = 0;
  int32_t lastHeight = 0;
  int32_t misses = 0;   // ends without a hit since the last hit or back-off
  int32_t backoff = 0;  // begins still to refuse
};

}  // namespace jsfx
