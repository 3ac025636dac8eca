// The JSFX text built-ins: gfx_setfont, gfx_drawstr, gfx_drawnumber, gfx_measurestr.
// UI thread only, inside @gfx; without a gfx context each does nothing (0, or its first
// argument where it returns one).
#pragma once

namespace jsfx {

class Program;

// idx [, face, size, flags]: 1 when a font (or the 8 x 8 font) is selected, 0 when making
// the slot's font failed.
double gfx_setfont(Program* p, int argc, double** args);
// str [, flags, right, bottom]: draws at the pen; the value of the first argument.
double gfx_drawstr(Program* p, int argc, double** args);
// Draws n with ndigits decimals (0..16) at the pen.
double* gfx_drawnumber(Program* p, double* n, double* ndigits);
// Stores the text's widest line in *w and its total height in *h.
double* gfx_measurestr(Program* p, double* str, double* w, double* h);

}  // namespace jsfx
