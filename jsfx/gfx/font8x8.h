// The built-in 8 x 8 font of the text runtime: one cell per byte, glyphs for printable ASCII.
#pragma once

#include <cstdint>

#include "draw/bitmap.h"
#include "font/font.h"

namespace jsfx {

constexpr int kFont8x8Cell = 8;

// Eight rows of the glyph of byte c, bit 7 the leftmost column; null when c has no glyph
// (control bytes, space and bytes above 126 draw nothing but still take a cell).
const uint8_t* font8x8Glyph(unsigned char c);

// Blends the glyph of c with its cell's top-left corner at (x, y) in target pixels, touching
// only pixels inside clip (which must lie within the target). weight is 0..256 (see
// draw::alphaWeight), mode a draw::BlendMode.
void drawChar8x8(draw::BitmapView target, int64_t x, int64_t y, unsigned char c, uint32_t colour,
                 int weight, int mode, const font::Rect& clip);

}  // namespace jsfx
