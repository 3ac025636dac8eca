#pragma once
// The gfx built-ins of the drawing state, the primitives, the anti-aliased shapes and the
// keyboard, drop and menu input. Variadic ones take the program, the argument count and the
// addresses of the argument variables. All run inside @gfx on the user-interface thread and
// do nothing (result 0, or the first argument where one is returned) without a GfxContext.

namespace jsfx {

class Program;

double gfx_set(Program* p, int argc, double** argv);
double gfx_rect(Program* p, int argc, double** argv);
double gfx_line(Program* p, int argc, double** argv);
double* gfx_lineto(Program* p, int argc, double** argv);
double gfx_circle(Program* p, int argc, double** argv);
double gfx_arc(Program* p, int argc, double** argv);
double gfx_triangle(Program* p, int argc, double** argv);
double gfx_roundrect(Program* p, int argc, double** argv);
double gfx_gradrect(Program* p, int argc, double** argv);

double gfx_hq_line(Program* p, int argc, double** argv);
double gfx_hq_arc(Program* p, int argc, double** argv);
double gfx_hq_rrect(Program* p, int argc, double** argv);
double gfx_hq_disc(Program* p, int argc, double** argv);
double gfx_hq_area(Program* p, int argc, double** argv);

double gfx_getchar(Program* p, double* c);
double gfx_getdropfile(Program* p, int argc, double** argv);
double gfx_setcursor(Program* p, int argc, double** argv);
double gfx_showmenu(Program* p, int argc, double** argv);

}  // namespace jsfx
