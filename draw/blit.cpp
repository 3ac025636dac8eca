// The drawing kit's image copies: scaled and rotated blits and the plain pixel copy.
//
// Every loop runs over destination pixels that lie inside the destination, and every read is
// limited to the source, so the work and the memory touched are bounded whatever the
// rectangles say.

#include "draw/blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "draw/blend.h"

namespace draw {

namespace {

bool finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The source pixels one axis may read, inclusive; lo > hi when there are none.
struct PixelRange {
  int64_t lo = 0;
  int64_t hi = -1;
};

// The whole pixels covered by [start, start + length) (either sign of length), within 0..size.
PixelRange readablePixels(double start, double length, int size) {
  const double a = std::min(start, start + length), b = std::max(start, start + length);
  const double lo = std::min(std::max(0.0, std::floor(a)), double(size));
  const double hi = std::max(std::min(double(size), std::ceil(b)) - 1.0, -1.0);
  return {int64_t(lo), int64_t(hi)};
}

// One axis of a blit: the destination span and where its points land in the source. A
// negative destination length is turned round by swapping the ends of both spans.
struct AxisMap {
  int64_t start = 0;
  int64_t length = 0;  // destination pixels, > 0 unless the axis draws nothing
  double sourceStart = 0;
  double scale = 0;  // source pixels per destination pixel, negative when mirrored

  AxisMap(int dstStart, int dstLength, double srcStart, double srcLength) {
    start = dstStart;
    length = dstLength;
    if (length < 0) {
      start += length;
      length = -length;
      srcStart += srcLength;
      srcLength = -srcLength;
    }
    sourceStart = srcStart;
    scale = length > 0 ? srcLength / double(length) : 0.0;
    if (scale == 0.0) length = 0;
  }
  bool empty() const { return length <= 0; }
  // The source coordinate of destination coordinate p.
  double source(double p) const { return sourceStart + (p - double(start)) * scale; }
  bool inside(double p) const { return p >= double(start) && p < double(start + length); }
};

// Reads source colours for the blits (see blit.h for the rule).
struct Sampler {
  BitmapView src;
  PixelRange xs, ys;
  bool filtered;

  bool empty() const { return xs.lo > xs.hi || ys.lo > ys.hi; }

  // The colour at source point (u, v); false when the point lies outside the source.
  bool sample(double u, double v, uint32_t* out) const {
    if (!(u >= 0.0 && v >= 0.0 && u < double(src.width) && v < double(src.height))) return false;
    if (!filtered) {
      *out = pixel(int64_t(u), int64_t(v));
      return true;
    }
    const double fu = u - 0.5, fv = v - 0.5;
    const double bu = std::floor(fu), bv = std::floor(fv);
    const uint32_t wu = uint32_t((fu - bu) * 256.0), wv = uint32_t((fv - bv) * 256.0);
    const int64_t x = int64_t(bu), y = int64_t(bv);
    const uint32_t top = mix(pixel(x, y), pixel(x + 1, y), wu);
    const uint32_t bottom = wv ? mix(pixel(x, y + 1), pixel(x + 1, y + 1), wu) : top;
    *out = mix(top, bottom, wv);
    return true;
  }

 private:
  uint32_t pixel(int64_t x, int64_t y) const {
    x = std::min(std::max(x, xs.lo), xs.hi);
    y = std::min(std::max(y, ys.lo), ys.hi);
    return src.row(int(y))[x];
  }
  static uint32_t mix(uint32_t a, uint32_t b, uint32_t weightOfB) {
    return weightOfB ? mixCopy(a, b, weightOfB) : a;
  }
};

// What both blits work out before they visit pixels: the weight, the two axes, the sampler.
struct Blit {
  int weight;
  AxisMap mx, my;
  Sampler sampler;
  bool sourceAlpha;
  int combine;

  Blit(BitmapView src, int dstX, int dstY, int dstW, int dstH, float srcX, float srcY,
       float srcW, float srcH, float alpha, int mode)
      : weight(alphaWeight(alpha)),
        mx(dstX, dstW, srcX, srcW),
        my(dstY, dstH, srcY, srcH),
        sampler{src, readablePixels(srcX, srcW, src.width), readablePixels(srcY, srcH, src.height),
                (mode & kFilteredScaling) != 0},
        sourceAlpha((mode & kUseSourceAlpha) != 0),
        combine(mode & kModeMask) {}

  bool drawsNothing() const { return weight <= 0 || mx.empty() || my.empty() || sampler.empty(); }

  // Blends the source colour at (u, v), if the point lies in the source, into *pixel.
  void put(uint32_t* pixel, double u, double v) const {
    uint32_t colour;
    if (!sampler.sample(u, v, &colour)) return;
    int w = weight;
    if (sourceAlpha) {
      const int a = int(colour >> 24);
      w = (w * (a + (a >> 7))) >> 8;
    }
    if (w > 0) blendPixel256(pixel, colour, w, combine);
  }
};

// Clamps a destination coordinate range to 0..size (both ends as doubles, end exclusive).
void clampSpan(double* from, double* to, int size) {
  *from = std::min(std::max(*from, 0.0), double(size));
  *to = std::min(std::max(*to, 0.0), double(size));
}

}  // namespace

void scaledBlit(BitmapView dest, BitmapView src, int dstX, int dstY, int dstW, int dstH,
                float srcX, float srcY, float srcW, float srcH, float alpha, int mode) {
  if (dest.empty() || src.empty() || !finite({srcX, srcY, srcW, srcH})) return;
  const Blit blit(src, dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH, alpha, mode);
  if (blit.drawsNothing()) return;
  const AxisMap& mx = blit.mx;
  const AxisMap& my = blit.my;
  const int64_t x0 = std::max<int64_t>(mx.start, 0);
  const int64_t x1 = std::min<int64_t>(mx.start + mx.length, dest.width);
  const int64_t y0 = std::max<int64_t>(my.start, 0);
  const int64_t y1 = std::min<int64_t>(my.start + my.length, dest.height);
  for (int64_t y = y0; y < y1; ++y) {
    const double v = my.source(double(y) + 0.5);
    uint32_t* row = dest.row(int(y));
    for (int64_t x = x0; x < x1; ++x) blit.put(row + x, mx.source(double(x) + 0.5), v);
  }
}

void rotatedBlit(BitmapView dest, BitmapView src, int dstX, int dstY, int dstW, int dstH,
                 float srcX, float srcY, float srcW, float srcH, float angle, float alpha,
                 int mode, float rotXOffset, float rotYOffset) {
  if (dest.empty() || src.empty() ||
      !finite({srcX, srcY, srcW, srcH, angle, rotXOffset, rotYOffset}))
    return;
  const Blit blit(src, dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH, alpha, mode);
  if (blit.drawsNothing()) return;
  const AxisMap& mx = blit.mx;
  const AxisMap& my = blit.my;
  const double cx = double(mx.start) + double(mx.length) / 2 + rotXOffset;
  const double cy = double(my.start) + double(my.length) / 2 + rotYOffset;
  const double c = std::cos(double(angle)), s = std::sin(double(angle));
  // The bounding box of the turned destination rectangle.
  double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
  for (int corner = 0; corner < 4; ++corner) {
    const double dx = double(mx.start + (corner & 1 ? mx.length : 0)) - cx;
    const double dy = double(my.start + (corner & 2 ? my.length : 0)) - cy;
    const double px = cx + dx * c - dy * s, py = cy + dx * s + dy * c;
    left = std::min(left, px), right = std::max(right, px);
    top = std::min(top, py), bottom = std::max(bottom, py);
  }
  left = std::floor(left), top = std::floor(top);
  right = std::ceil(right), bottom = std::ceil(bottom);
  clampSpan(&left, &right, dest.width);
  clampSpan(&top, &bottom, dest.height);
  for (int64_t y = int64_t(top); y < int64_t(bottom); ++y) {
    const double dy = double(y) + 0.5 - cy;
    uint32_t* row = dest.row(int(y));
    for (int64_t x = int64_t(left); x < int64_t(right); ++x) {
      // Turn the pixel's centre back onto the unturned destination rectangle.
      const double dx = double(x) + 0.5 - cx;
      const double qx = cx + dx * c + dy * s, qy = cy - dx * s + dy * c;
      if (mx.inside(qx) && my.inside(qy)) blit.put(row + x, mx.source(qx), my.source(qy));
    }
  }
}

void copyPixels(BitmapView dest, BitmapView src, int x, int y, int w, int h) {
  if (dest.empty() || src.empty() || w <= 0 || h <= 0) return;
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t x1 = std::min<int64_t>({int64_t(x) + w, dest.width, src.width});
  const int64_t y0 = std::max<int64_t>(y, 0);
  const int64_t y1 = std::min<int64_t>({int64_t(y) + h, dest.height, src.height});
  if (x1 <= x0) return;
  for (int64_t row = y0; row < y1; ++row)
    std::copy(src.row(int(row)) + x0, src.row(int(row)) + x1, dest.row(int(row)) + x0);
}

}  // namespace draw
