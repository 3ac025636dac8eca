#pragma once
// The drawing kit's interface: every primitive the gfx runtime draws with outside its
// anti-aliased rasteriser. The software canvas draws into memory bitmaps; tests put a
// recording canvas in its place to check which call was made with which arguments.
//
// Coordinates are pixels of the target; pixel (x, y) covers [x, x + 1) x [y, y + 1). Every
// primitive clips to the target (in 64-bit or floating arithmetic, so any int or any finite
// float is safe; a non-finite coordinate draws nothing). colour is 0xAARRGGBB, alpha 0..1,
// mode a draw::BlendMode value.

#include <cstdint>

#include "draw/bitmap.h"

namespace draw {

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Every pixel becomes colour (no blending).
  virtual void clear(BitmapView target, uint32_t colour) = 0;
  // The w x h pixels from (x, y).
  virtual void fillRect(BitmapView target, int x, int y, int w, int h, uint32_t colour,
                        float alpha, int mode) = 0;
  // The outline of the (w + 1) x (h + 1) pixels from (x, y); each pixel is blended once.
  virtual void drawRect(BitmapView target, int x, int y, int w, int h, uint32_t colour,
                        float alpha, int mode) = 0;
  // Both end pixels included; antialias selects Wu's algorithm.
  virtual void line(BitmapView target, int x1, int y1, int x2, int y2, uint32_t colour,
                    float alpha, int mode, bool antialias) = 0;
  // Angles in radians, 0 pointing up (toward smaller y), clockwise; a one-pixel-wide arc.
  virtual void arc(BitmapView target, float cx, float cy, float r, float angle1, float angle2,
                   uint32_t colour, float alpha, int mode, bool antialias) = 0;
  virtual void circle(BitmapView target, float cx, float cy, float r, uint32_t colour,
                      float alpha, int mode, bool antialias) = 0;
  virtual void fillCircle(BitmapView target, float cx, float cy, float r, uint32_t colour,
                          float alpha, int mode, bool antialias) = 0;
  // The outline of the rectangle from (x, y) to (x + w, y + h) with corners of radius.
  virtual void roundRect(BitmapView target, float x, float y, float w, float h, int radius,
                         uint32_t colour, float alpha, int mode, bool antialias) = 0;
  virtual void fillTriangle(BitmapView target, int x1, int y1, int x2, int y2, int x3, int y3,
                            uint32_t colour, float alpha, int mode) = 0;
  // A convex polygon of count points (xs[i], ys[i]).
  virtual void fillConvexPolygon(BitmapView target, const int* xs, const int* ys, int count,
                                 uint32_t colour, float alpha, int mode) = 0;
  // Colour components in 0..1 at (x, y) with their steps per pixel along x and along y.
  virtual void gradRect(BitmapView target, int x, int y, int w, int h, float r, float g,
                        float b, float a, float drdx, float dgdx, float dbdx, float dadx,
                        float drdy, float dgdy, float dbdy, float dady, int mode) = 0;
  virtual void putPixel(BitmapView target, int x, int y, uint32_t colour, float alpha,
                        int mode) = 0;
  // Image copies (draw/blit.h): mode is a BlendMode plus kUseSourceAlpha and
  // kFilteredScaling; source floats are source pixels.
  virtual void scaledBlit(BitmapView target, BitmapView source, int x, int y, int w, int h,
                          float srcX, float srcY, float srcW, float srcH, float alpha,
                          int mode) = 0;
  virtual void rotatedBlit(BitmapView target, BitmapView source, int x, int y, int w, int h,
                           float srcX, float srcY, float srcW, float srcH, float angle,
                           float alpha, int mode, float rotXOffset, float rotYOffset) = 0;
  // 0 outside the target.
  virtual uint32_t getPixel(BitmapView target, int x, int y) = 0;
};

// The process-wide software canvas (stateless, usable from any thread).
Canvas& softwareCanvas();

// Clips the segment to the rectangle [left, right) x [top, bottom) of pixels, moving the
// end points onto it; false when no part of it lies inside.
bool clipLine(int* x1, int* y1, int* x2, int* y2, int left, int top, int right, int bottom);

}  // namespace draw
