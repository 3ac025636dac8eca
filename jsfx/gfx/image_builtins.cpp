// The image slots: sizing, loading embedded PNGs, pixel reads and blits, and the built-ins on
// them.

#include "jsfx/gfx/image_builtins.h"

#include <algorithm>
#include <cmath>

#include "draw/blit.h"
#include "jsfx/gfx/gfx_call.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/gfx/png_decoder.h"
#include "jsfx/program.h"

namespace jsfx {

using gfxcall::truncToInt;

namespace {

constexpr int kMaxImageSide = 8192;
// Rotations this small count as none.
constexpr double kNoRotation = 1e-9;

// Counts a draw into an image (no lazy clear: that is the frame buffer's alone).
void countDraw(GfxContext& context, const draw::Bitmap* bitmap) {
  try {
    ++context.drawCounts[bitmap];
  } catch (...) {
  }
}

// The span [start, start + length) of one axis in order, widened by margin.
struct Span {
  double from, to;
  Span(double start, double length, double margin)
      : from(std::min(start, start + length) - margin), to(std::max(start, start + length) + margin) {}
  bool apart(const Span& other) const { return from > other.to || other.from > to; }
};

// Whether a blit within one bitmap may read pixels it has already written. The destination
// is truncated to whole pixels and filtering reads the pixel beside a fractional edge, so the
// rectangles are widened by one pixel; rectangles that only touch count as meeting, and so
// does anything NaN.
bool blitRectanglesMeet(double srcX, double srcY, double srcW, double srcH, double dstX,
                        double dstY, double dstW, double dstH) {
  return !(Span(srcX, srcW, 1).apart(Span(dstX, dstW, 1)) ||
           Span(srcY, srcH, 1).apart(Span(dstY, dstH, 1)));
}

// The whole pixels [*from, *to) that a blit reading [start, start + length) may touch, within
// 0..size; all of them when the span is not finite.
void readableSpan(double start, double length, int size, int* from, int* to) {
  *from = 0;
  *to = size;
  if (!std::isfinite(start) || !std::isfinite(length)) return;
  const double a = std::floor(std::min(start, start + length));
  const double b = std::ceil(std::max(start, start + length));
  *from = int(std::min(std::max(a, 0.0), double(size)));
  *to = int(std::min(std::max(b, 0.0), double(size)));
}

}  // namespace

double GfxContext::setImageSize(int slot, double w, double h) {
  flushHq();
  int width = truncToInt(w), height = truncToInt(h);
  if (width <= 0 || height <= 0) width = height = 0;
  width = std::min(width, kMaxImageSide);
  height = std::min(height, kMaxImageSide);
  if (slot < 0 || slot >= kImageSlotCount) return 0;
  std::unique_ptr<draw::Bitmap>& image = images[size_t(slot)];
  // The drawing cache reads draw counts as "the pixels changed", so asking for the size a slot
  // already has counts nothing: an image sized every frame and drawn once stays cacheable.
  if (image && image->width() == width && image->height() == height) return 0;
  if (!image) {
    try {
      image = std::make_unique<draw::Bitmap>();
    } catch (...) {  // out of memory: the slot stays empty
      return 0;
    }
  }
  countDraw(*this, image.get());
  // A bitmap that cannot get its memory stays 0 x 0 and the call answers failure.
  return image->resize(width, height, memoryRowSpan(width)) ? 1 : 0;
}

double GfxContext::loadPngImage(int slot, const uint8_t* data, size_t size) {
  flushHq();
  if (slot < 0 || slot >= kImageSlotCount || !data || size == 0) return -1;
  const DecodedPng png(data, size);
  if (!png.ok()) return -1;
  std::unique_ptr<draw::Bitmap>& image = images[size_t(slot)];
  if (!image) {
    try {
      image = std::make_unique<draw::Bitmap>();
    } catch (...) {
      return -1;
    }
  }
  if (image->width() != png.width() || image->height() != png.height())
    image->resize(png.width(), png.height(), memoryRowSpan(png.width()));
  if (image->width() != png.width() || image->height() != png.height()) return -1;
  countDraw(*this, image.get());
  const draw::BitmapView view = image->view();
  for (int y = 0; y < png.height(); ++y) {
    uint32_t* row = view.row(y);
    for (int x = 0; x < png.width(); ++x) row[x] = png.pixel(x, y);
  }
  return slot;
}

draw::Bitmap* GfxContext::blitSource(double source) {
  if (source > -2.0 && source < 0.0) return &framebuffer;
  const int slot = truncToInt(source);
  if (slot < 0 || slot >= kImageSlotCount) return nullptr;
  return images[size_t(slot)].get();
}

void GfxContext::blit(Program& program, int argc, double** args) {
  draw::Bitmap* dest = targetBitmap(program.gfx_dest, true);
  if (!dest) return;
  draw::Bitmap* source = blitSource(gfxcall::arg(argc, args, 0));
  if (!source) return;
  flushHq();
  auto given = [&](int i, double absent) { return i < argc && args[i] ? *args[i] : absent; };
  const double scale = given(1, 1), rotation = given(2, 0);
  const double srcX = given(3, 0), srcY = given(4, 0);
  const double srcW = given(5, source->width()), srcH = given(6, source->height());
  const double dstX = given(7, program.gfx_x), dstY = given(8, program.gfx_y);
  const double dstW = given(9, srcW * scale), dstH = given(10, srcH * scale);
  const double rotXOffset = given(11, 0), rotYOffset = given(12, 0);
  markDrawn(dest, program);
  const bool rotated = !(std::fabs(rotation) <= kNoRotation);

  // Within one bitmap, every form of the call (the short one too) reads from an unchanged
  // copy when the pixels read and written may meet. A turned image can reach beyond its
  // destination rectangle, so a rotated copy within one bitmap always goes through it.
  draw::BitmapView from = source->view();
  if (dest == source &&
      (rotated || blitRectanglesMeet(srcX, srcY, srcW, srcH, dstX, dstY, dstW, dstH))) {
    if (!blitScratch) {
      try {
        blitScratch = std::make_unique<draw::Bitmap>();
      } catch (...) {
        return;
      }
    }
    const int w = source->width(), h = source->height();
    if ((blitScratch->width() != w || blitScratch->height() != h) &&
        !blitScratch->resize(w, h, memoryRowSpan(w)))
      return;
    // Whole pixels, copied 1:1 to the same place: the blit then reads exactly what the
    // source held, fractional source offsets included.
    int x0, x1, y0, y1;
    readableSpan(srcX, srcW, w, &x0, &x1);
    readableSpan(srcY, srcH, h, &y0, &y1);
    draw::copyPixels(blitScratch->view(), source->view(), x0, y0, x1 - x0, y1 - y0);
    from = blitScratch->view();
  }

  const int mode = gfxBlitMode(program, source == &framebuffer);
  const float alpha = float(program.gfx_a);
  if (!rotated)
    canvas->scaledBlit(dest->view(), from, truncToInt(dstX), truncToInt(dstY), truncToInt(dstW),
                       truncToInt(dstH), float(srcX), float(srcY), float(srcW), float(srcH),
                       alpha, mode);
  else
    canvas->rotatedBlit(dest->view(), from, truncToInt(dstX), truncToInt(dstY),
                        truncToInt(dstW), truncToInt(dstH), float(srcX), float(srcY),
                        float(srcW), float(srcH), float(rotation), alpha, mode,
                        float(rotXOffset), float(rotYOffset));
}

double gfx_setimgdim(Program* p, double* image, double* w, double* h) {
  GfxContext* context = p->gfxContext;
  if (!context) return 0;
  if (context->openCache) {
    double* args[3] = {image, w, h};
    context->offerToRecording(*p, kCallSetImgDim, 3, args);  // the slot is sized in any case
  }
  return context->setImageSize(truncToInt(*image), *w, *h);
}

double gfx_loadimg(Program* p, double* image, double* file) {
  GfxContext* context = p->gfxContext;
  if (!context) return -1;
  if (context->openCache) context->cacheGoLive(*p, "gfx_loadimg", true);
  const EmbeddedFile* entry = p->findEmbeddedFile(*file);
  if (!entry) return -1;
  return context->loadPngImage(truncToInt(*image), entry->data, size_t(entry->size));
}

double* gfx_getimgdim(Program* p, double* image, double* w, double* h) {
  GfxContext* context = p->gfxContext;
  if (!context) {
    *w = *h = 0;
    return image;
  }
  context->imageSize(truncToInt(*image), w, h);
  return image;
}

double* gfx_getpixel(Program* p, double* r, double* g, double* b) {
  GfxContext* context = p->gfxContext;
  if (!context) return r;
  if (context->openCache && context->answerPixelRead(*p, r, g, b)) return r;
  draw::Bitmap* bitmap = context->targetBitmap(p->gfx_dest, false);
  if (!bitmap) return r;
  context->flushHq();
  const uint32_t pixel =
      context->canvas->getPixel(bitmap->view(), truncToInt(p->gfx_x), truncToInt(p->gfx_y));
  *r = double((pixel >> 16) & 255) / 255.0;
  *g = double((pixel >> 8) & 255) / 255.0;
  *b = double(pixel & 255) / 255.0;
  if (context->openCache) context->recordPixelRead(*r, *g, *b);
  return r;
}

double gfx_blit(Program* p, int argc, double** args) {
  GfxContext* context = p->gfxContext;
  if (!context || argc < 3 || !args || !args[0]) return 0;
  const double first = *args[0];
  if (!(context->openCache && context->offerToRecording(*p, kCallBlit, argc, args)))
    context->blit(*p, argc, args);
  return first;
}

}  // namespace jsfx
