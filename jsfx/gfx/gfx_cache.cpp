// The drawing cache of a GfxContext: opening and closing recordings, recording and hashing
// calls, pixel reads, going live, and keeping and pasting the pixels of a region.
//
// A recording that cannot keep what it needs for lack of memory goes live and uncacheable:
// the region is then simply drawn, never pasted from stale pixels.

#include "jsfx/gfx/gfx_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "jsfx/gfx/cache_builtins.h"
#include "jsfx/gfx/gfx_cache_calls.h"
#include "jsfx/gfx/gfx_call.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/program.h"
#include "jsfx/word_hash.h"
#include "sys/environment.h"

namespace jsfx {

namespace {

using gfxcall::truncToInt;

// After three ends in a row without a hit, the next 30 beginCache calls for that id return 0 at
// once. A hit sets the miss count back to 0.
constexpr int kMissesBeforeBackoff = 3;
constexpr int kBackoffBegins = 30;

// JSFX_GFX_CACHE_TRACE is looked up at each report, so it can be switched while running.
bool cacheTraceEnabled() { return sys::environmentVariableSet("JSFX_GFX_CACHE_TRACE"); }

// Order counts here, because pixels are kept and pasted in rectangle order.
bool sameRects(const std::vector<CacheRect>& a, const std::vector<CacheRect>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right ||
        a[i].bottom != b[i].bottom)
      return false;
  return true;
}

// A rectangle clipped to the w x h frame buffer (possibly empty).
CacheRect clipped(CacheRect r, int w, int h) {
  // Bounds are half-open, with right and bottom one past the last pixel. For example, (-5, 10, 30,
  // 40) in a 20 x 20 buffer becomes (0, 10, 20, 20).
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, w);
  r.bottom = std::min(r.bottom, h);
  return r;
}
bool isEmpty(const CacheRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Calls visit(row pixels, count) for each row of each rectangle, in order, clipped to the
// frame buffer.
template <typename Visit>
bool forEachRow(draw::Bitmap& framebuffer, const std::vector<CacheRect>& rects, Visit visit) {
  // An empty frame buffer visits nothing and succeeds. A visit returning false stops the walk. The
  // snapshot, the comparison and the paste all rely on this same rectangle-then-row order.
  const draw::BitmapView view = framebuffer.view();
  if (view.empty()) return true;
  for (const CacheRect& rect : rects) {
    const CacheRect r = clipped(rect, view.width, view.height);
    if (isEmpty(r)) continue;
    for (int y = r.top; y < r.bottom; ++y)
      if (!visit(view.row(y) + r.left, size_t(r.right - r.left))) return false;
  }
  return true;
}

// The rectangles of gfx_hq_cache_end's x, y, w, h groups, clipped to the frame buffer.
std::vector<CacheRect> endRectangles(int argc, double** args, int w, int h) {
  std::vector<CacheRect> rects;
  // Groups start at argument 1, and a group needs all four values, so argc 9 gives two groups
  // while argc 8 gives one. For x 10 and w 5, the value 14 is passed as the last column.
  // Rectangles clipped to nothing are dropped.
  for (int k = 1; 4 * k < argc; ++k) {
    const double x = std::floor(gfxcall::arg(argc, args, 4 * k - 3));
    const double y = std::floor(gfxcall::arg(argc, args, 4 * k - 2));
    const double rw = std::floor(gfxcall::arg(argc, args, 4 * k - 1));
    const double rh = std::floor(gfxcall::arg(argc, args, 4 * k));
    const CacheRect r = clipped(callBounds(x, y, x + rw - 1, y + rh - 1, 0), w, h);
    if (!isEmpty(r)) rects.push_back(r);
  }
  return rects;
}

// The first bound that is neither empty nor inside one rectangle, or bounds.size().
size_t firstStrayBound(const std::vector<CacheRect>& bounds, const std::vector<CacheRect>& rects,
                       int w, int h) {
  // A bound must fit wholly inside a single rectangle, so one spanning two touching rectangles is
  // stray. Bounds clipped to nothing are ignored.
  for (size_t i = 0; i < bounds.size(); ++i) {
    const CacheRect b = clipped(bounds[i], w, h);
    if (isEmpty(b)) continue;
    const bool inside = std::any_of(rects.begin(), rects.end(), [&](const CacheRect& r) {
      return b.left >= r.left && b.top >= r.top && b.right <= r.right && b.bottom <= r.bottom;
    });
    if (!inside) return i;
  }
  return bounds.size();
}

bool insideAny(const std::vector<CacheRect>& rects, int x, int y) {
  return std::any_of(rects.begin(), rects.end(), [&](const CacheRect& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  });
}

}  // namespace

uint64_t GfxContext::drawCount(const draw::Bitmap* bitmap) const {
  const auto found = drawCounts.find(bitmap);
  return found != drawCounts.end() ? found->second : 0;
}

// This is the count from when the recording first touched the slot. A blit from an image the
// recording itself drew into therefore hashes as the image stood at begin.
uint64_t GfxContext::countBeforeRecording(const GfxCache& cache, const draw::Bitmap* image,
                                          int slot) const {
  const auto touched = cache.drawnImageCounts.find(slot);
  return touched != cache.drawnImageCounts.end() ? touched->second : drawCount(image);
}

void GfxContext::noteDrawnImage(GfxCache& cache, int slot) {
  // Only the first touch of a slot stores a count. A slot out of range or without an image stores
  // 0.
  if (!cache.drawnImages.insert(slot).second) return;
  const draw::Bitmap* image =
      slot >= 0 && slot < kImageSlotCount ? images[size_t(slot)].get() : nullptr;
  cache.drawnImageCounts[slot] = image ? drawCount(image) : 0;
}

GfxCall GfxContext::makeCall(const Program& program) const {
  GfxCall call;
  const double state[10] = {program.gfx_r,    program.gfx_g,    program.gfx_b, program.gfx_a,
                            program.gfx_a2,   program.gfx_mode, program.gfx_dest,
                            program.gfx_x,    program.gfx_y,    program.gfx_texth};
  // Index 6 is gfx_dest, and 7 and 8 are gfx_x and gfx_y; other code here reads those positions.
  std::copy(state, state + 10, call.gfxState);
  call.fontIndex = currentFontIndex;
  return call;
}

double GfxContext::beginCache(Program& program, int id) {
  flushHq();
  // A nested begin marks the outer recording uncacheable and starts nothing.
  if (openCache) {
    openCache->uncacheable = true;
    return 0;
  }
  try {
    GfxCacheEntry& entry = cacheEntries[id];
    if (cacheDisabled || !hq) return 0;
    // Each skipped begin counts the backoff down by one.
    if (entry.backoff > 0) {
      --entry.backoff;
      return 0;
    }
    auto cache = std::make_unique<GfxCache>();
    cache->program = &program;
    cache->id = id;
    cache->clearedAtBegin = framebufferCleared;
    const int w = framebuffer.width(), h = framebuffer.height();
    // Pixels are only compared or saved when the last end left rectangles for a frame of this
    // size. The kept background is reused when the entry is valid for the same rectangles and size
    // and the pixels still match; otherwise the current pixels become the new background.
    if (!entry.lastRects.empty() && entry.lastWidth == w && entry.lastHeight == h) {
      cache->rects = entry.lastRects;
      cache->hasRects = true;
      if (entry.valid && entry.keptWidth == w && entry.keptHeight == h &&
          sameRects(entry.keptRects, cache->rects) && pixelsUnchanged(cache->rects, entry.background))
        cache->backgroundSame = true;
      else
        snapshotPixels(cache->rects, &cache->background);
    }
    // A frame buffer not yet drawn into this frame is cleared by the first draw, which would
    // change the pixels under the region after begin: such a recording can never be kept, and
    // answering its pixel reads from the kept frame would be wrong, so it is drawn live.
    cache->live = !cache->backgroundSame || !cache->clearedAtBegin;
    openCache = std::move(cache);
    return 1;
  } catch (...) {  // out of memory: the region is drawn without a recording
    return 0;
  }
}

bool GfxContext::offerToRecording(Program& program, int kind, int argc, double** args,
                                  const std::string* text, const std::vector<double>* points) {
  if (!openCache) return false;
  const double first = gfxcall::arg(argc, args, 0);
  // A blit whose source is the frame buffer makes the recording uncacheable. Resizing an image
  // already drawn into goes live but leaves the frame keepable.
  if (kind == kCallBlit && argc > 0 && first > -2.0 && first < 0.0)
    cacheGoLive(program, "blit from the framebuffer", true);
  if (kind == kCallSetImgDim && argc > 0 && openCache->drawnImages.count(truncToInt(first)))
    cacheGoLive(program, "image resized after drawing into it", false);
  GfxCache& cache = *openCache;
  if (recordingFull(program)) return false;
  try {
    GfxCall call = makeCall(program);
    call.kind = kind;
    for (int i = 0; i < argc; ++i) call.args.push_back(gfxcall::arg(argc, args, i));
    if (text) call.text = *text;
    if (points) call.points = *points;

    // Redefining a font changes the hash through fontGeneration even when the slot index stays the
    // same.
    WordHasher h{cache.hash};
    h.mixInt(kind);
    h.mixInt(std::max(argc, 0));
    for (double v : call.args) h.mixDouble(v);
    for (char c : call.text) h.mix(uint64_t(static_cast<unsigned char>(c)));
    h.mix(uint64_t(call.text.size()));
    for (double v : call.points) h.mixDouble(v);
    for (double v : call.gfxState) h.mixDouble(v);
    h.mixInt(call.fontIndex);
    h.mix(fontGeneration);
    if (kind == kCallBlit && argc > 0) {
      // What the source holds: its draw count before this recording drew into it, and its size.
      const draw::Bitmap* source = blitSource(first);
      h.mix(source ? countBeforeRecording(cache, source, truncToInt(first)) : 0);
      // Width goes in the high 32 bits and height in the low, so a 300 x 200 source mixes (300 <<
      // 32) | 200.
      if (source) h.mix(uint64_t(uint32_t(source->width())) << 32 | uint32_t(source->height()));
    }

    const double dest = call.gfxState[6];
    // A call into the frame buffer adds a bound, which endCache checks against its rectangles. A
    // call into an image slot notes that slot's count instead.
    const bool toFramebuffer = dest > -2.0 && dest < 0.0;
    cache.calls.push_back(std::move(call));
    const GfxCall& recorded = cache.calls.back();
    if (kind == kCallSetImgDim) {
      noteDrawnImage(cache, truncToInt(first));
    } else if (toFramebuffer) {
      if (isRotatedBlit(recorded)) cache.rotatedBlit = true;
      cache.bounds.push_back(recordedCallBound(*this, recorded));
      cache.boundCalls.push_back(cache.calls.size() - 1);
      if (kind == kCallDrawStr || kind == kCallDrawNumber)
        cache.pendingTextBound = int32_t(cache.bounds.size() - 1);
    } else if (dest >= 0.0) {
      noteDrawnImage(cache, truncToInt(dest));
    }
  } catch (...) {  // out of memory: what was recorded cannot be trusted to be complete
    cacheGoLive(program, "out of memory", true);
    return false;
  }

  // Text, number and image-size calls are recorded and hashed but not taken. A live recording
  // takes nothing.
  const bool takes =
      !cache.live && kind != kCallDrawStr && kind != kCallDrawNumber && kind != kCallSetImgDim;
  // A gfx_lineto that is not drawn still moves the pen, as drawing it would have: to its
  // coordinates (0 where missing), and only when gfx_dest names a bitmap.
  if (takes && kind == kCallLineTo && targetBitmap(program.gfx_dest, false)) {
    program.gfx_x = gfxcall::arg(argc, args, 0);
    program.gfx_y = gfxcall::arg(argc, args, 1);
  }
  return takes;
}

bool GfxContext::answerPixelRead(Program& program, double* r, double* g, double* b) {
  if (!openCache) return false;
  GfxCache& cache = *openCache;
  const double dest = program.gfx_dest;
  WordHasher h{cache.hash};
  h.mixDouble(-1.0);
  h.mixDouble(dest);
  h.mixDouble(program.gfx_x);
  h.mixDouble(program.gfx_y);
  if (dest >= 0.0) {
    const int slot = truncToInt(dest);
    const draw::Bitmap* image =
        slot >= 0 && slot < kImageSlotCount ? images[size_t(slot)].get() : nullptr;
    h.mixDouble(double(image ? countBeforeRecording(cache, image, slot) : 0));
  }
  // A read from an image is answerable. A frame-buffer read is answerable only when its point lies
  // inside a kept rectangle.
  bool answerable = !(dest > -2.0 && dest < 0.0);
  if (recordingFull(program)) return false;
  try {
    GfxCall marker = makeCall(program);
    marker.kind = kCallPixelRead;
    cache.calls.push_back(std::move(marker));
  } catch (...) {
    cacheGoLive(program, "out of memory", true);
    return false;
  }
  if (cache.live) return false;
  const auto entry = cacheEntries.find(cache.id);
  if (entry != cacheEntries.end()) {
    const GfxCacheEntry& kept = entry->second;
    if (insideAny(kept.keptRects, truncToInt(program.gfx_x), truncToInt(program.gfx_y)))
      answerable = true;
    const size_t n = cache.reads.size();
    // The nth read of this recording is answered by the nth kept read, and only when their hashes
    // match. Any other read sends the recording live, though it stays keepable.
    if (kept.valid && answerable && n < kept.reads.size() && kept.reads[n].hash == cache.hash) {
      try {
        cache.reads.push_back(kept.reads[n]);
        *r = kept.reads[n].r;
        *g = kept.reads[n].g;
        *b = kept.reads[n].b;
        return true;
      } catch (...) {
      }
    }
  }
  cacheGoLive(program, "a pixel read the kept frame cannot answer", false);
  return false;
}

bool GfxContext::recordingFull(Program& program) {
  GfxCache& cache = *openCache;
  if (cache.calls.size() < kMaxRecordedCalls) return false;
  // The report comes once; a recording already both live and uncacheable is not reported again.
  if (!cache.live || !cache.uncacheable) cacheGoLive(program, "too many drawing calls", true);
  return true;
}

void GfxContext::recordPixelRead(double r, double g, double b) {
  if (!openCache) return;
  try {
    // The hash stored with each read is the one answerPixelRead compares on a later frame.
    openCache->reads.push_back({openCache->hash, r, g, b});
  } catch (...) {
    openCache->uncacheable = true;  // the kept reads would be incomplete
  }
}

void GfxContext::cacheGoLive(Program& program, const char* reason, bool uncacheable) {
  if (!openCache) return;
  // A trace is printed only on the first switch to live or when an uncacheable mark is added.
  if (cacheTraceEnabled() && (!openCache->live || uncacheable))
    std::fprintf(stderr, "cache %d: live (%s)\n", int(openCache->id), reason);
  if (uncacheable) openCache->uncacheable = true;
  if (openCache->live) return;
  // Out of openCache while the recorded calls are drawn, so that nothing records them again.
  std::unique_ptr<GfxCache> recording = std::move(openCache);
  flushHq();
  const GfxCall saved = makeCall(program);
  // A call that could not be drawn for lack of memory: this frame is never kept.
  if (!replayCalls(program, recording->calls, false)) recording->uncacheable = true;
  restoreCallState(*this, program, saved);
  recording->live = true;
  openCache = std::move(recording);
}

double GfxContext::endCache(Program& program, int id, int argc, double** args) {
  flushHq();
  // A missing or mismatched id returns 0 and leaves any open recording open.
  if (!openCache || openCache->id != id) return 0;
  std::unique_ptr<GfxCache> recording = std::move(openCache);
  const GfxCall saved = makeCall(program);
  const int w = framebuffer.width(), h = framebuffer.height();
  GfxCacheEntry* entry = nullptr;
  std::vector<CacheRect> rects;
  try {
    entry = &cacheEntries[id];
    rects = endRectangles(argc, args, w, h);
    // The rectangles are stored whether or not the frame is kept, so the next begin compares or
    // saves the pixels under them.
    entry->lastRects = rects;
    entry->lastWidth = w;
    entry->lastHeight = h;
  } catch (...) {  // out of memory: draw what is still to draw, keep nothing
    if (!recording->live) replayCalls(program, recording->calls, false);
    flushHq();
    restoreCallState(*this, program, saved);
    if (entry) entry->valid = false;
    return 0;
  }
  const bool trace = cacheTraceEnabled();

  // A frame is keepable only when the buffer was already drawn at begin and no rotated blit or
  // uncacheable mark occurred. The rectangles must be non-empty and match begin's, and every
  // frame-buffer call must stay inside one of them.
  bool cacheable = recording->clearedAtBegin && !recording->rotatedBlit &&
                   !recording->uncacheable && !rects.empty() && recording->hasRects &&
                   sameRects(rects, recording->rects);
  if (cacheable) {
    const size_t stray = firstStrayBound(recording->bounds, rects, w, h);
    if (stray < recording->bounds.size()) {
      cacheable = false;
      if (trace) {
        const size_t index = recording->boundCalls[stray];
        const GfxCall& call = recording->calls[index];
        auto a = [&](size_t i) { return i < call.args.size() ? call.args[i] : 0.0; };
        const CacheRect b = clipped(recording->bounds[stray], w, h);
        std::fprintf(stderr,
                     "cache %d: drawing call %zu (kind %d '%s' %g %g %g %g at %g,%g) at "
                     "[%d,%d)-[%d,%d) is outside the rectangles\n",
                     id, index, int(call.kind), call.text.c_str(), a(0), a(1), a(2), a(3),
                     call.gfxState[7], call.gfxState[8], b.left, b.top, b.right, b.bottom);
      }
    }
  }
  const bool sameSize =
      entry->keptWidth == w && entry->keptHeight == h && sameRects(entry->keptRects, rects);
  const bool hit = !recording->live && cacheable && entry->valid && sameSize &&
                   recording->hash == entry->keptHash && recording->backgroundSame;

  if (hit) {
    // Image contents are not part of the kept pixels: what went into images is drawn.
    replayCalls(program, recording->calls, true);
    flushHq();
    markDrawn(&framebuffer, program);
    size_t next = 0;
    const std::vector<uint32_t>& result = entry->result;
    // Kept pixels are pasted in the order they were taken, and a kept buffer that is too short
    // stops the paste.
    forEachRow(framebuffer, rects, [&](uint32_t* row, size_t count) {
      if (result.size() - next < count) return false;
      std::copy(result.begin() + ptrdiff_t(next), result.begin() + ptrdiff_t(next + count), row);
      next += count;
      return true;
    });
    restoreCallState(*this, program, saved);
    entry->misses = 0;
    if (trace)
      std::fprintf(stderr, "cache %d: kept (%zu calls, %zu pixel reads)\n", id,
                   recording->calls.size(), recording->reads.size());
    return 1;
  }

  if (!recording->live) {
    // A live recording has already drawn. A failed replay means the frame is not kept.
    if (!replayCalls(program, recording->calls, false)) cacheable = false;
    flushHq();
    restoreCallState(*this, program, saved);
  }
  if (trace) {
    // The first failing test gives the reason, and the chain falls through to "size changed" once
    // the others pass.
    const char* reason = !cacheable                                 ? "not cacheable"
                         : !entry->valid                             ? "nothing kept"
                         : recording->hash != entry->keptHash        ? "calls changed"
                         : !recording->backgroundSame                ? "pixels under it changed"
                                                                     : "size changed";
    std::fprintf(stderr, "cache %d: drawn %s(%zu calls, %s)\n", id,
                 recording->live ? "live " : "", recording->calls.size(), reason);
  }
  // The entry stays invalid until the whole store succeeds. The background moves over only when
  // begin saved a fresh one, and the result is taken after drawing.
  entry->valid = false;
  if (cacheable) {
    try {
      if (!recording->backgroundSame) entry->background = std::move(recording->background);
      entry->reads = std::move(recording->reads);
      snapshotPixels(rects, &entry->result);
      entry->keptRects = rects;
      entry->keptWidth = w;
      entry->keptHeight = h;
      entry->keptHash = recording->hash;
      entry->valid = true;
    } catch (...) {  // out of memory: nothing kept
    }
  }
  // Every end that is not a hit counts here, including one that stores a new frame.
  if (++entry->misses >= kMissesBeforeBackoff) {
    entry->backoff = kBackoffBegins;
    entry->misses = 0;
  }
  return 0;
}

bool GfxContext::replayCalls(Program& program, const std::vector<GfxCall>& calls,
                             bool imagesOnly) {
  bool complete = true;
  for (const GfxCall& call : calls) {
    // With imagesOnly, only image-size calls and calls into image slots run; pixel-read markers
    // and frame-buffer or NaN targets are skipped.
    if (imagesOnly && call.kind != kCallSetImgDim &&
        (call.kind == kCallPixelRead || !(call.gfxState[6] >= 0.0)))
      continue;
    try {
      replayCall(*this, program, call);
    } catch (...) {
      // A throwing call is skipped, the rest still run, and the result reports the failure.
      complete = false;
    }
  }
  return complete;
}

void GfxContext::snapshotPixels(const std::vector<CacheRect>& rects, std::vector<uint32_t>* out) {
  out->clear();
  forEachRow(framebuffer, rects, [&](uint32_t* row, size_t count) {
    out->insert(out->end(), row, row + count);
    return true;
  });
}

bool GfxContext::pixelsUnchanged(const std::vector<CacheRect>& rects,
                                 const std::vector<uint32_t>& pixels) {
  size_t next = 0;
  const bool same = forEachRow(framebuffer, rects, [&](uint32_t* row, size_t count) {
    if (pixels.size() - next < count || !std::equal(row, row + count, pixels.begin() + ptrdiff_t(next)))
      return false;
    next += count;
    return true;
  });
  // The pixels match only when every row matches and the saved pixels are used up exactly.
  return same && next == pixels.size();
}

}  // namespace jsfx

namespace jsfx {

namespace {
int cacheId(int argc, double** args) { return argc > 0 ? truncToInt(gfxcall::arg(argc, args, 0)) : 0; }
}  // namespace

double gfx_hq_cache_begin(Program* p, int argc, double** args) {
  GfxContext* context = p->gfxContext;
  return context ? context->beginCache(*p, cacheId(argc, args)) : 0;
}

double gfx_hq_cache_end(Program* p, int argc, double** args) {
  GfxContext* context = p->gfxContext;
  return context ? context->endCache(*p, cacheId(argc, args), argc, args) : 0;
}

}  // namespace jsfx
