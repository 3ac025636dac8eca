// GfxContext: construction, the frame cycle, input queues and the rules every drawing
// built-in shares (colour, blend modes, target bitmap, lazy clear).

#include "jsfx/gfx/gfx_context.h"

#include <cmath>

#include "draw/blend.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"
#include "jsfx/shared_value.h"
#include "sys/environment.h"

namespace jsfx {

namespace {

// One colour byte of a 0..1 component: times 255, truncated, clamped (NaN gives 0).
uint32_t colourByte(double v) {
  // Example: 0.5 gives 127.5, truncated to 127; 1.2 clamps to 255.
  const double t = v * 255.0;
  // Written as !(t > 0) so NaN, as well as zero and negatives, gives 0.
  if (!(t > 0.0)) return 0;
  if (t >= 255.0) return 255;
  return uint32_t(t);
}

}  // namespace

GfxContext::GfxContext() : images(kImageSlotCount) {
  // The 1 x 1 target that targetBitmap hands out while a recording is open but not live, so
  // drawing touches no real pixels.
  dummyBitmap.resize(1, 1, memoryRowSpan(1));
  fonts.reserve(kFontSlotCount);
  for (int i = 0; i < kFontSlotCount; ++i) fonts.push_back(std::make_unique<FontSlot>());
  const std::string cache = sys::environmentVariable("JSFX_GFX_CACHE");
  // A JSFX_GFX_CACHE starting with '0' turns the cache off; unset or any other value leaves it on.
  cacheDisabled = !cache.empty() && cache[0] == '0';
}

// A batch still pending is discarded with the rasteriser.
GfxContext::~GfxContext() = default;

void GfxContext::beginFrame(Program& program, int width, int height, double scale) {
  flushHq();
  hq = program.gfx_hq > 0.5;
  retinaScale = scale > 0.0 ? scale : 1.0;
  // The defaults apply once, on the first frame only.
  if (!firstFrameDone) resetGfxVariables(program);

  width = width > 0 ? width : 0;
  height = height > 0 ? height : 0;
  bool resized = false;
  // Only a size change resizes: the new buffer is cleared to 0, then to gfx_clear's colour when it
  // is above -1.
  if (framebuffer.width() != width || framebuffer.height() != height) {
    // A frame buffer that cannot get its memory stays 0 x 0: drawing then shows nothing.
    framebuffer.resize(width, height, memoryRowSpan(width));
    canvas->clear(framebuffer.view(), 0);
    resized = true;
  }
  // A program's @init may ask for the display scale (1) from the audio thread meanwhile.
  if (loadShared(program.gfx_ext_retina) > 0.0) storeShared(program.gfx_ext_retina, scale);
  program.gfx_w = width;
  program.gfx_h = height;
  if (program.gfx_clear > -1.0 && resized)
    canvas->clear(framebuffer.view(), gfxClearColor(program.gfx_clear));
  // Without a resize the buffer keeps the last frame until markDrawn's first draw clears it, so a
  // frame that draws nothing shows the old pixels.
  framebufferCleared = resized;
  program.gfx_dest = -1;
  program.gfx_a = 1;
  program.gfx_a2 = 1;
  const int height8 = currentFontHeight();
  // Falls back to 8 when no font is selected or its height is 0.
  program.gfx_texth = height8 > 0 ? height8 : 8;
}

void GfxContext::endFrame() {
  if (openCache && openCache->program)
    cacheGoLive(*openCache->program, "open at the end of the frame", true);
  flushHq();
}

void GfxContext::resetGfxVariables(Program& program) {
  program.gfx_r = program.gfx_g = program.gfx_b = 1;
  program.gfx_a = program.gfx_a2 = 1;
  program.gfx_dest = -1;
  program.mouse_hwheel = program.mouse_wheel = 0;
  program.gfx_mode = program.gfx_texth = program.mouse_cap = 0;
  chars.clear();
  heldKeys.clear();
  firstFrameDone = true;
}

void GfxContext::pushChar(int key) {
  while (chars.size() >= kMaxQueuedChars) chars.pop_front();
  try {
    chars.push_back(key);
  } catch (...) {  // out of memory: the key is lost, the host is not disturbed
  }
}

void GfxContext::setKeyDown(int key, bool down) {
  if (!down) {
    heldKeys.erase(key);
    return;
  }
  try {
    heldKeys.insert(key);
  } catch (...) {
  }
}

void GfxContext::setWindowState(bool a, bool b, bool c) {
  // Bit 0 is always set, then a, b, c at bits 1 to 3: a and c true give 1 | 2 | 8 = 11.
  windowState = 1 | int(a) << 1 | int(b) << 2 | int(c) << 3;
}

bool GfxContext::droppedFile(int index, std::string* out) {
  if (index < 0) {
    droppedFiles.clear();
    return false;
  }
  if (size_t(index) >= droppedFiles.size()) return false;
  // Skips the copy when out points at the listed string itself.
  if (out && out != &droppedFiles[size_t(index)]) *out = droppedFiles[size_t(index)];
  return true;
}

double GfxContext::getChar(double* c) {
  const double v = c ? *c : 0.0;
  // Values from 1 up query state: 65536 gives the window state, others whether that key is held;
  // below 1, NaN included, the next queued key is popped, or 0 when none.
  if (v >= 1.0) {
    if (v == 65536.0) return windowState;
    return heldKeys.count(toIntSaturated(v)) ? 1.0 : 0.0;
  }
  if (chars.empty()) return 0.0;
  const int32_t key = chars.front();
  chars.pop_front();
  return key;
}

void GfxContext::imageSize(int slot, double* w, double* h) const {
  const draw::Bitmap* image =
      slot >= 0 && slot < kImageSlotCount ? images[size_t(slot)].get() : nullptr;
  if (w) *w = image ? image->width() : 0;
  if (h) *h = image ? image->height() : 0;
}

uint32_t GfxContext::currentColor(const Program& program) {
  // Example: r 1, g 0.5, b 0, a2 1 gives 0xFFFF7F00.
  return colourByte(program.gfx_a2) << 24 | colourByte(program.gfx_r) << 16 |
         colourByte(program.gfx_g) << 8 | colourByte(program.gfx_b);
}

draw::Bitmap* GfxContext::targetBitmap(double dest, bool forDrawing) {
  if (!(dest > -2.0)) return nullptr;
  draw::Bitmap* bitmap = nullptr;
  if (dest < 0.0) {
    bitmap = &framebuffer;
  } else {
    // Saturation sends huge values to the int maximum, which the slot check then rejects.
    const int32_t slot = toIntSaturated(dest);
    if (slot >= kImageSlotCount) return nullptr;
    bitmap = images[size_t(slot)].get();
    if (!bitmap) return nullptr;
  }
  // Only drawing is diverted; a read with forDrawing false still gets the real bitmap.
  if (forDrawing && openCache && !openCache->live) return &dummyBitmap;
  return bitmap;
}

void GfxContext::markDrawn(draw::Bitmap* bitmap, const Program& program) {
  if (!bitmap) return;
  try {
    // A failed map insert for lack of memory leaves the count unchanged.
    ++drawCounts[bitmap];
  } catch (...) {
  }
  // The lazy clear: gfx_clear at or below -1 keeps the old pixels, but the flag is set either way
  // so later draws do not clear.
  if (bitmap == &framebuffer && !framebufferCleared) {
    if (program.gfx_clear > -1.0)
      canvas->clear(framebuffer.view(), gfxClearColor(program.gfx_clear));
    framebufferCleared = true;
  }
}

font::Font* GfxContext::currentFont() const {
  if (currentFontIndex < 0 || currentFontIndex >= kFontSlotCount) return nullptr;
  const FontSlot& slot = *fonts[size_t(currentFontIndex)];
  // A height of 0 marks a failed font, treated like no font.
  return slot.height != 0 ? slot.font.get() : nullptr;
}

int GfxContext::currentFontHeight() const {
  if (currentFontIndex < 0 || currentFontIndex >= kFontSlotCount) return 0;
  return fonts[size_t(currentFontIndex)]->height;
}

int gfxBlendMode(const Program& program) {
  const int32_t mode = toIntSaturated(program.gfx_mode);
  // Example: mode 0x31 gives 3; mode 0x61 gives 6, out of range, so mode & 1 = 1.
  const int m = (mode >> 4) & 15;
  return m >= 1 && m <= 5 ? m : mode & 1;
}

int gfxBlitMode(const Program& program, bool sourceIsFramebuffer) {
  const int32_t mode = toIntSaturated(program.gfx_mode);
  int blit = gfxBlendMode(program);
  if (!(mode & 2) && !sourceIsFramebuffer) blit |= draw::kUseSourceAlpha;
  if (!(mode & 4)) blit |= draw::kFilteredScaling;
  return blit;
}

uint32_t gfxClearColor(double gfxClear) {
  const uint32_t c = uint32_t(toIntSaturated(gfxClear));
  // Swaps the low and high colour bytes and drops the top byte: 0x123456 gives 0x563412.
  return ((c << 16) & 0xFFFFFFu) | ((c >> 16) & 0xFFu) | (c & 0xFF00u);
}

CacheRect callBounds(double x1, double y1, double x2, double y2, double margin) {
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2) || std::isnan(margin))
    return {-1073741824, -1073741824, 1073741824, 1073741824};
  // Clamped to plus or minus 1e9 before the int32 conversion so infinities and huge values cannot
  // overflow it.
  auto limit = [](double v) { return int32_t(std::fmin(1e9, std::fmax(-1e9, v))); };
  return {limit(std::floor(std::fmin(x1, x2) - margin)),
          limit(std::floor(std::fmin(y1, y2) - margin)),
          limit(std::ceil(std::fmax(x1, x2) + margin) + 1),
          limit(std::ceil(std::fmax(y1, y2) + margin) + 1)};
}

}  // namespace jsfx
