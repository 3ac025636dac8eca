#pragma once
// Records of the drawing cache kept by a GfxContext: the open recording, its calls and the
// kept results by cache id. The records hold data only; the cache's logic builds on them.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace jsfx {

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
  bool rotatedBlit = false;
  uint64_t hash = 0x14650fb0739d0383ull;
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
};

}  // namespace jsfx
