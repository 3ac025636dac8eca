#pragma once
// Image copies of the drawing kit: scaled and rotated blits between memory bitmaps, and a
// plain pixel copy.
//
// Sampling: destination pixel (i, j) takes the source at the point its centre maps to. Without
// kFilteredScaling that is the source pixel containing the point; with it, the bilinear mix of
// the four pixels around it, with the neighbours limited to the source rectangle (so a sprite
// never bleeds in pixels from beside it). A 1:1 copy at whole-pixel offsets is exact either way.
// The sampled pixel is blended with weight alpha (times its own alpha with kUseSourceAlpha) in
// the combine mode of mode & kModeMask (draw/blend.h).
//
// Reads stay inside the source rectangle widened to whole pixels, and inside the source;
// writes stay inside the destination. The two may be one bitmap only when the pixels read and
// the pixels written are apart (the gfx runtime copies through a scratch bitmap otherwise).

#include "draw/bitmap.h"

namespace draw {

// Scales the source rectangle (srcX, srcY, srcW, srcH in source pixels, fractions allowed)
// onto the destination rectangle (dstX, dstY, dstW, dstH). A negative width or height mirrors
// the image along that axis; a destination point that maps outside the source stays as it
// is. Non-finite source values draw nothing.
void scaledBlit(BitmapView dest, BitmapView src, int dstX, int dstY, int dstW, int dstH,
                float srcX, float srcY, float srcW, float srcH, float alpha, int mode);

// As scaledBlit, with the image turned by angle radians (clockwise on the screen) about the
// destination rectangle's centre moved by (rotXOffset, rotYOffset). Pixels are written only
// where the turned rectangle lies, so nothing from beside the source rectangle shows.
void rotatedBlit(BitmapView dest, BitmapView src, int dstX, int dstY, int dstW, int dstH,
                 float srcX, float srcY, float srcW, float srcH, float angle, float alpha,
                 int mode, float rotXOffset, float rotYOffset);

// Copies the pixels of the rectangle (x, y, w, h) from src to the same place in dest, clipped
// to both.
void copyPixels(BitmapView dest, BitmapView src, int x, int y, int w, int h);

}  // namespace draw
