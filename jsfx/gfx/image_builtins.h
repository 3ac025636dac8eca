// The JSFX image built-ins: gfx_setimgdim, gfx_loadimg, gfx_getimgdim, gfx_getpixel and
// gfx_blit. UI thread only, inside @gfx; without a gfx context each does nothing (0, -1 for
// gfx_loadimg, or its first argument where it returns one).
#pragma once

namespace jsfx {

class Program;

// Sizes image slot trunc(image) to w x h (each up to 8192; 0 x 0 when either is not above
// 0): 1 when the slot was made or changed size, else 0.
double gfx_setimgdim(Program* p, double* image, double* w, double* h);
// Loads the embedded PNG named by file (a number or a string) into slot trunc(image): the
// slot number, or -1.
double gfx_loadimg(Program* p, double* image, double* file);
// Writes the slot's size (0 x 0 for an empty or invalid slot).
double* gfx_getimgdim(Program* p, double* image, double* w, double* h);
// Reads the pixel at (gfx_x, gfx_y) of gfx_dest into r, g, b (0..1; 0 outside the bitmap).
double* gfx_getpixel(Program* p, double* r, double* g, double* b);
// source, scale, rotation [, srcx, srcy, srcw, srch, destx, desty, destw, desth, rotxoffs,
// rotyoffs]: copies an image or the frame buffer to gfx_dest; the value of the first
// argument (0 with fewer than 3 arguments).
double gfx_blit(Program* p, int argc, double** args);

}  // namespace jsfx
