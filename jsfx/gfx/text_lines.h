// The text engine behind gfx_drawstr, gfx_drawnumber and gfx_measurestr: multi-line text
// with an outline font or the built-in 8 x 8 font, drawn or measured.
#pragma once

#include <cstddef>
#include <cstdint>

#include "draw/bitmap.h"
#include "font/font.h"

namespace jsfx {

// Placement flags that gfx_drawstr passes on (the DrawText values); no other bit survives.
constexpr unsigned kTextPlacementMask = font::kCenter | font::kRight | font::kVerticalCenter |
                                        font::kBottom | font::kNoClip;

// Draws text (split at '\n'; a final '\n' starts no line) into target with box's corner as
// the first line's top-left, or measures it when outW and outH are given (then nothing is
// drawn and target may be empty). font null selects the 8 x 8 font. colour is 0xAARRGGBB,
// mode a draw::BlendMode, alpha 0..1. Drawing stores the last line's top in *outY (when
// given); measuring stores the widest line and the total height. Returns the x after the
// last line. Pixels outside the target are never touched. UI thread only.
int drawTextLines(draw::BitmapView target, font::Rect box, font::Font* font, const char* text,
                  size_t length, uint32_t colour, int mode, float alpha, unsigned flags,
                  double* outY, double* outW, double* outH);

}  // namespace jsfx
