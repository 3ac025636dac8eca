#pragma once
// jsfx::GfxContext: the graphics state of one plug-in instance: the frame buffer @gfx draws
// into, 1024 image slots, 128 font slots, the keyboard and drop queues, the host view's menu
// callback, the anti-aliased rasteriser with its pending batch and the drawing-cache records.
//
// Threads: everything here runs on the host's user-interface thread (the view's frame timer
// runs beginFrame, the program's @gfx and endFrame; its input handlers fill the queues). No
// lock guards the context and the audio thread never touches it. The context may be
// destroyed on another thread once nothing else uses it.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "draw/bitmap.h"
#include "draw/canvas.h"
#include "jsfx/gfx/gfx_cache.h"
#include "jsfx/gfx/hq_rasterizer.h"

namespace font {
class Font;
class FontEngine;
}

namespace jsfx {

class Program;

// One font slot of gfx_setfont; the text runtime fills it. The font is held by a shared
// pointer so this header needs no font declarations (its deleter is fixed where it is made).
struct FontSlot {
  std::shared_ptr<font::Font> font;  // null until the slot is first defined
  std::string face;                  // at most 127 characters
  int32_t size = 0;                  // the requested size
  int32_t flags = 0;                 // the parsed flag bits
  int32_t height = 0;                // text height; 0 when making the font failed
};

class GfxContext {
 public:
  static constexpr int kImageSlotCount = 1024;
  static constexpr int kFontSlotCount = 128;
  static constexpr size_t kMaxQueuedChars = 256;

  GfxContext();
  ~GfxContext();
  GfxContext(const GfxContext&) = delete;
  GfxContext& operator=(const GfxContext&) = delete;

  // ---- frame cycle (the view) ----
  // Before each @gfx: width x height is this frame's frame-buffer size, scale its scale.
  void beginFrame(Program& program, int width, int height, double scale);
  // After @gfx: makes a recording still open live (so that its drawing shows in this frame)
  // and composites the pending anti-aliased batch.
  void endFrame();
  // Composites the pending anti-aliased batch; called before any other kind of drawing.
  void flushHq();

  int framebufferWidth() const { return framebuffer.width(); }
  int framebufferHeight() const { return framebuffer.height(); }
  const uint32_t* framebufferBits() const { return framebuffer.pixels(); }
  int framebufferRowSpan() const { return framebuffer.rowSpan(); }

  // ---- input (the view) ----
  // Appends a key code; the queue keeps the newest 256.
  void pushChar(int key);
  void setKeyDown(int key, bool down);
  void setWindowState(bool a, bool b, bool c);
  // index < 0 clears the list (false); a listed index copies its path into out (true).
  bool droppedFile(int index, std::string* out);
  // The answer of gfx_getchar(*c).
  double getChar(double* c);
  // Size of a filled image slot 0..1023, else 0 x 0.
  void imageSize(int slot, double* w, double* h) const;

  // ---- shared by the drawing built-ins ----
  // (A << 24) | (R << 16) | (G << 8) | B from gfx_r, gfx_g, gfx_b, gfx_a2 (NaN gives 0).
  static uint32_t currentColor(const Program& program);
  // dest <= -2 or NaN: none; -2 < dest < 0: the frame buffer; else the filled image slot
  // (int)dest. forDrawing gives the dummy bitmap while a recording is open but not live.
  draw::Bitmap* targetBitmap(double dest, bool forDrawing);
  // Counts a draw into bitmap; the first draw of a frame into the frame buffer clears it.
  void markDrawn(draw::Bitmap* bitmap, const Program& program);
  font::Font* currentFont() const;
  int currentFontHeight() const;
  // Applies the first-frame defaults.
  void resetGfxVariables(Program& program);
  // Adds a shape to the anti-aliased batch of bitmap (compositing a batch of other settings
  // first) with the program's colour, alpha and mode.
  void fillHqShape(Program& program, draw::Bitmap* bitmap, const HqShape& shape);
  // gfx_hq_area: the area between the curve of points (x, y pairs) and the baseline.
  void hqArea(Program& program, const std::vector<double>& points, double baseline, double pad);

  // ---- images (image_builtins.cpp) ----
  // The body of gfx_setimgdim: 1 when the slot was made or changed size, else 0 (also when
  // the slot cannot get its memory).
  double setImageSize(int slot, double w, double h);
  // Decodes a PNG into a slot: the slot number, or -1 (the slot keeps its image when the data
  // does not decode).
  double loadPngImage(int slot, const uint8_t* data, size_t size);
  // The body of gfx_blit (at least three arguments).
  void blit(Program& program, int argc, double** args);
  // The bitmap a blit reads: -2 < source < 0 the frame buffer, else the filled slot
  // trunc(source); null for none.
  draw::Bitmap* blitSource(double source);

  // ---- drawing cache (gfx_cache.cpp, gfx_cache_calls.cpp) ----
  // gfx_hq_cache_begin: 1 when a recording was opened.
  double beginCache(Program& program, int id);
  // gfx_hq_cache_end (args[0] is the id, then x, y, w, h groups): 1 when the kept frame was
  // pasted.
  double endCache(Program& program, int id, int argc, double** args);
  // Offers a drawing call of kind (GfxCallKind) to the open recording with the text of a
  // text call or the point list of gfx_hq_area: true when the recording takes the call, which
  // is then not drawn.
  bool offerToRecording(Program& program, int kind, int argc, double** args,
                        const std::string* text = nullptr,
                        const std::vector<double>* points = nullptr);
  // After a text call drew text (length bytes): records the area it may have touched.
  void cacheTextBounds(Program& program, const char* text, size_t length);
  // gfx_getpixel with a recording open: true when the kept frame answered into r, g, b.
  bool answerPixelRead(Program& program, double* r, double* g, double* b);
  // gfx_getpixel after a real read with a recording open.
  void recordPixelRead(double r, double g, double b);
  // Makes an open recording live: the calls recorded so far are drawn and drawing reaches the
  // real targets from now on; uncacheable also forbids keeping its result.
  void cacheGoLive(Program& program, const char* reason, bool uncacheable);
  // A call of kind 0 holding the program's gfx state and font index.
  GfxCall makeCall(const Program& program) const;
  // How many draws went into bitmap so far.
  uint64_t drawCount(const draw::Bitmap* bitmap) const;
  // The draw count of image slot `slot` (bitmap image) before the open recording first drew
  // into it: what its pixels were when the recorded calls began to change them.
  uint64_t countBeforeRecording(const GfxCache& cache, const draw::Bitmap* image, int slot) const;
  // Adds slot to the recording's drawn images, noting its draw count the first time.
  void noteDrawnImage(GfxCache& cache, int slot);
  // True, with the recording made live and uncacheable, when it holds kMaxRecordedCalls.
  bool recordingFull(Program& program);
  // Draws recorded calls again (imagesOnly: just those that size or draw into images); false
  // when one could not be drawn for lack of memory.
  bool replayCalls(Program& program, const std::vector<GfxCall>& calls, bool imagesOnly);
  // The frame-buffer pixels under rects (clipped to it), row by row, rectangles in order.
  void snapshotPixels(const std::vector<CacheRect>& rects, std::vector<uint32_t>* out);
  // Whether the pixels under rects are exactly pixels (as snapshotPixels gives them).
  bool pixelsUnchanged(const std::vector<CacheRect>& rects, const std::vector<uint32_t>& pixels);

  // ---- text (font_slots.cpp, text_builtins.cpp) ----
  static constexpr int kTextDraw = 0;     // draw at the pen (gfx_drawstr)
  static constexpr int kTextMeasure = 2;  // measure into two references (gfx_measurestr)
  // The body of gfx_setfont.
  double setFont(Program& program, int argc, double** args);
  // Draws or measures the string of args[0] ("<bad string>" when the handle names none) with
  // the remaining arguments.
  double drawStringHandle(Program& program, double** args, int argc, int mode);
  // Draw mode: extra are flags, right and bottom (all three or none); measure mode: the
  // width and height references.
  void drawText(Program& program, const char* text, size_t length, double** extra,
                int extraCount, int mode);

  // The kit the drawing built-ins draw with (the software canvas unless a test swaps it).
  draw::Canvas* canvas = &draw::softwareCanvas();
  // Sees each drawing, text and measuring built-in with its arguments before it runs, for
  // tests and tools that look at what a frame draws; empty in normal use.
  std::function<void(const char* name, int argc, double** args, const Program& program)>
      callObserver;

  // ---- fields, in order ----
  std::function<int(const char*, int, int)> menuCallback;
  std::unique_ptr<GfxCache> openCache;
  draw::Bitmap dummyBitmap;  // 1 x 1
  std::map<int, GfxCacheEntry> cacheEntries;
  std::map<const draw::Bitmap*, uint64_t> drawCounts;
  uint64_t fontGeneration = 0;
  bool cacheDisabled = false;
  draw::Bitmap framebuffer;
  std::unique_ptr<draw::Bitmap> blitScratch;
  bool framebufferCleared = false;
  bool firstFrameDone = false;
  std::vector<std::unique_ptr<draw::Bitmap>> images;
  std::vector<std::unique_ptr<FontSlot>> fonts;
  int32_t currentFontIndex = -1;
  // This context's FreeType state, made with its first font; fonts keep it alive.
  std::shared_ptr<font::FontEngine> fontEngine;
  std::deque<int32_t> chars;
  std::vector<std::string> droppedFiles;
  std::set<int32_t> heldKeys;
  int32_t windowState = 7;
  bool hq = false;
  double retinaScale = 1.0;
  HqRasterizer rasterizer;
  draw::Bitmap* batchBitmap = nullptr;
  uint32_t batchColor = 0;
  float batchAlpha = 0;
  int32_t batchMode = 0;
};

// Row span of the context's memory bitmaps: rows aligned to 4 pixels.
inline int memoryRowSpan(int width) { return (width + 3) & ~3; }

// Combine mode of the drawing calls from gfx_mode: (mode >> 4) & 15 when it is 1..5, else
// mode & 1.
int gfxBlendMode(const Program& program);
// The blend mode plus draw::kUseSourceAlpha (unless gfx_mode has bit 2 or the source is the
// frame buffer) plus draw::kFilteredScaling (unless gfx_mode has bit 4).
int gfxBlitMode(const Program& program, bool sourceIsFramebuffer);
// The clear colour of gfx_clear (0xBBGGRR) in pixel order with alpha 0.
uint32_t gfxClearColor(double gfxClear);

// Integer bounds {left, top, right, bottom} (right, bottom exclusive) of a call that touches
// the box of the two corners widened by margin; everything when a coordinate or the margin is
// NaN.
CacheRect callBounds(double x1, double y1, double x2, double y2, double margin);

// JSFX_GFX_TRACE: read once per process; any value, empty included, switches the trace on.
bool gfxTraceEnabled();
// Hands a gfx call to the context's callObserver, if any.
void observeGfxCall(const char* name, int argc, double** args, const Program& program);
// observeGfxCall, then with JSFX_GFX_TRACE one trace line on stderr for the call with its
// arguments and the gfx state.
void traceGfxCall(const char* name, int argc, double** args, const Program& program);
// The text of that line, "\n" included.
std::string gfxTraceLine(const char* name, int argc, double** args, const Program& program);

}  // namespace jsfx
