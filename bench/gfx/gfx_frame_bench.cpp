// One interface frame of the kind the effect draws on every mouse move: a background, a
// full-window translucent fill, panels as anti-aliased rounded rectangles, knobs as
// anti-aliased arcs with round caps, meters as plain rectangles, a grid of straight lines
// and forty labels, each measured and then drawn, at zoom 1 and 2 (496 x 380 and 992 x 760 pixels). The same frame drawn with
// cairo's image backend gives the reference, so the ratio is read in one run.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/support/cairo_paths.h"
#include "demo_program.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/gfx/text_builtins.h"

namespace {

// Window size at zoom 1. Every coordinate below is in these base units and is multiplied by the
// zoom, so zoom 2 draws the same frame on four times the pixels.
constexpr int kBaseWidth = 496, kBaseHeight = 380;
using bench_support::kPi;

// The widgets of the frame in base units; both renderers draw exactly these.
struct Knob {
  // Centre, radius and a value in 0..1 that sets how far the lit arc runs from kArcStart towards
  // kArcEnd.
  double x, y, r, value;
};
struct Panel {
  double x, y, w, h, radius;
};

// Twelve knobs in two rows of six, 80 apart across and 90 down. Values are (i + 1) / 13, so 1/13
// to 12/13. For example, i = 7 gives x = 40 + 1 * 80 = 120, y = 180 and value 8/13.
std::vector<Knob> knobs() {
  std::vector<Knob> out;
  for (int i = 0; i < 12; ++i)
    out.push_back({40.0 + (i % 6) * 80.0, 90.0 + (i / 6) * 90.0, 22, (i + 1) / 13.0});
  return out;
}
// Sixteen small panels in two rows of eight from y 300, then one header panel across the top:
// seventeen in all. The vector is rebuilt on every call, so both renderers pay for it inside each
// frame.
std::vector<Panel> panels() {
  std::vector<Panel> out;
  for (int i = 0; i < 16; ++i) out.push_back({8.0 + (i % 8) * 60.0, 300.0 + (i / 8) * 34.0, 54, 26, 5});
  out.push_back({4, 4, 488, 36, 8});
  return out;
}

// Arc ends in the units gfx_hq_arc takes. The cairo side converts the same values with cairoAngle.
constexpr double kArcStart = -2.4, kArcEnd = 2.4;
constexpr int kLabelCount = 40;
constexpr int kFontSize = 14;

// For i = 0 the label is "Threshold -60.0 dB". Labels sit five to a row, 96 apart, with rows 31
// apart from y 44. For example, i = 39 lands at x 394, y 44 + 7 * 31 = 261.
std::string label(int i) { return "Threshold " + std::to_string(-60 + i) + ".0 dB"; }
double labelX(int i) { return 10.0 + (i % 5) * 96.0; }
double labelY(int i) { return 44.0 + (i / 5) * 31.0; }

// ---- our runtime: the built-ins on a program with a gfx context ----

struct Runtime {
  demo::DemoGain_Program program;
  jsfx::GfxContext context;
  std::vector<double> values;
  std::vector<double*> pointers;
  // Puts the font name in string slot 1 and the forty labels in slots 10 to 49, so the frame draws
  // label i by handle 10 + i. All of this happens while a StringAccess on the program is alive.
  Runtime() {
    program.gfxContext = &context;
    jsfx::StringAccess access(&program);
    *program.writableString(1) = "Arial";
    for (int i = 0; i < kLabelCount; ++i) *program.writableString(10 + i) = label(i);
  }
  // The built-ins take an array of pointers to doubles. The arguments are copied into values
  // first, and only then is a pointer taken to each, so no later growth of values can leave a
  // pointer dangling. The built-in's return value is dropped.
  void call(double (*f)(jsfx::Program*, int, double**), std::initializer_list<double> args) {
    values.assign(args);
    pointers.clear();
    for (double& v : values) pointers.push_back(&v);
    f(&program, int(pointers.size()), pointers.data());
  }
  // The steps run in the same order as cairoFrame: background, translucent wash, grid, panels,
  // knobs, meters, labels. Anything added here needs its match there to keep the ratio fair.
  void frame(int zoom) {
    const double s = zoom;
    program.gfx_hq = 1;
    program.gfx_clear = -1;  // as the effect does: it paints its own background
    context.beginFrame(program, kBaseWidth * zoom, kBaseHeight * zoom, 1.0);
    call(jsfx::gfx_set, {0.10, 0.11, 0.13});
    call(jsfx::gfx_rect, {0, 0, kBaseWidth * s, kBaseHeight * s});
    call(jsfx::gfx_set, {0.2, 0.3, 0.5, 0.35});
    call(jsfx::gfx_rect, {0, 0, kBaseWidth * s, kBaseHeight * s});
    call(jsfx::gfx_set, {0.3, 0.3, 0.32, 0.6});
    // Eleven horizontal grid lines, 30 base units apart, from y 30 to y 330.
    for (int i = 1; i < 12; ++i) call(jsfx::gfx_line, {0, i * 30 * s, kBaseWidth * s, i * 30 * s});
    for (const Panel& p : panels()) {
      call(jsfx::gfx_set, {0.22, 0.24, 0.28});
      call(jsfx::gfx_hq_rrect, {p.x * s, p.y * s, p.w * s, p.h * s, p.radius * s});
    }
    for (const Knob& k : knobs()) {
      call(jsfx::gfx_set, {0.25, 0.25, 0.28});
      // The grey track over the whole range is drawn first, and the orange value arc is drawn over
      // it. Both arcs use a pen 4 base units wide.
      call(jsfx::gfx_hq_arc, {k.x * s, k.y * s, k.r * s, kArcStart, kArcEnd, 4 * s, 1});
      call(jsfx::gfx_set, {0.95, 0.6, 0.2});
      call(jsfx::gfx_hq_arc, {k.x * s, k.y * s, k.r * s, kArcStart,
                              kArcStart + (kArcEnd - kArcStart) * k.value, 4 * s, 1});
    }
    call(jsfx::gfx_set, {0.3, 0.9, 0.4, 0.8});
    // Eight meter bars, 8 apart and 6 wide. Their heights fall by 12 from 150 to 66, all starting
    // at y 60.
    for (int i = 0; i < 8; ++i) call(jsfx::gfx_rect, {420 * s + i * 8 * s, 60 * s, 6 * s, (150 - i * 12) * s});
    call(jsfx::gfx_setfont, {1, 1, kFontSize * s});
    call(jsfx::gfx_set, {0.9, 0.9, 0.92});
    for (int i = 0; i < kLabelCount; ++i) {
      // Each label is measured through its handle and then centred in a 90-unit cell: x = labelX +
      // (90s - w) / 2.
      double handle = 10 + i, w = 0, h = 0;
      jsfx::gfx_measurestr(&program, &handle, &w, &h);
      program.gfx_x = labelX(i) * s + (90 * s - w) / 2;
      program.gfx_y = labelY(i) * s;
      call(jsfx::gfx_drawstr, {handle});
    }
    context.endFrame();
  }
};

// The framebuffer bits are passed to DoNotOptimize so that the drawing counts as used. One item is
// one whole frame.
void BM_RuntimeFrame(benchmark::State& state) {
  Runtime runtime;
  const int zoom = int(state.range(0));
  for (auto _ : state) {
    runtime.frame(zoom);
    benchmark::DoNotOptimize(runtime.context.framebufferBits());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RuntimeFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// ---- cairo: the same frame ----

using bench_support::cairoAngle;
using bench_support::roundedRect;

// The same frame with cairo's image backend. Anti-aliasing is off for the filled rectangles, grid
// and meters, and on for panels, arcs and text. The +0.5 on the line and arc centres puts them on
// pixel centres, as the replay of the runtime's coordinates does.
void cairoFrame(cairo_t* cr, int zoom) {
  const double s = zoom;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0.10, 0.11, 0.13);
  cairo_rectangle(cr, 0, 0, kBaseWidth * s, kBaseHeight * s);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0.2, 0.3, 0.5, 0.35);
  cairo_rectangle(cr, 0, 0, kBaseWidth * s, kBaseHeight * s);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0.3, 0.3, 0.32, 0.6);
  cairo_set_line_width(cr, 1);
  for (int i = 1; i < 12; ++i) {
    cairo_move_to(cr, 0, i * 30 * s + 0.5);
    cairo_line_to(cr, kBaseWidth * s, i * 30 * s + 0.5);
    cairo_stroke(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  for (const Panel& p : panels()) {
    cairo_set_source_rgb(cr, 0.22, 0.24, 0.28);
    roundedRect(cr, p.x * s, p.y * s, p.w * s, p.h * s, p.radius * s);
    cairo_fill(cr);
  }
  // Round caps and a 4-unit pen, set once for all knob arcs.
  cairo_set_line_width(cr, 4 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const Knob& k : knobs()) {
    const double cx = k.x * s + 0.5, cy = k.y * s + 0.5;
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.28);
    cairo_arc(cr, cx, cy, k.r * s, cairoAngle(kArcStart), cairoAngle(kArcEnd));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.95, 0.6, 0.2);
    cairo_arc(cr, cx, cy, k.r * s, cairoAngle(kArcStart),
              cairoAngle(kArcStart + (kArcEnd - kArcStart) * k.value));
    cairo_stroke(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(cr, 0.3, 0.9, 0.4, 0.8);
  for (int i = 0; i < 8; ++i) {
    cairo_rectangle(cr, 420 * s + i * 8 * s, 60 * s, 6 * s, (150 - i * 12) * s);
    cairo_fill(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  // Font sizes are scaled by 0.95, as in the frame replay.
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize * s * 0.95);
  cairo_set_source_rgb(cr, 0.9, 0.9, 0.92);
  for (int i = 0; i < kLabelCount; ++i) {
    const std::string text = label(i);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Cairo places text by its baseline, so the label is moved down by one font size. The runtime
    // is given the top of the label in gfx_y.
    cairo_move_to(cr, labelX(i) * s + (90 * s - extents.x_advance) / 2, labelY(i) * s + kFontSize * s);
    cairo_show_text(cr, text.c_str());
  }
}

void BM_CairoFrame(benchmark::State& state) {
  const int zoom = int(state.range(0));
  // The surface and context are made once, outside the timing. Each iteration paints over the
  // previous frame.
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBaseWidth * zoom, kBaseHeight * zoom);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    cairoFrame(cr, zoom);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  state.SetItemsProcessed(state.iterations());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// ---- the parts on their own: full-window alpha fill and anti-aliased arcs ----

void BM_RuntimeAlphaFill(benchmark::State& state) {
  Runtime runtime;
  const int zoom = int(state.range(0));
  // beginFrame runs once, outside the loop, so each iteration times only the colour change and one
  // full-window fill.
  runtime.context.beginFrame(runtime.program, kBaseWidth * zoom, kBaseHeight * zoom, 1.0);
  for (auto _ : state) {
    runtime.call(jsfx::gfx_set, {0.2, 0.3, 0.5, 0.35});
    runtime.call(jsfx::gfx_rect, {0, 0, double(kBaseWidth * zoom), double(kBaseHeight * zoom)});
  }
  // Items are pixels: 496 * 380 = 188480 per fill at zoom 1, and four times that at zoom 2.
  state.SetItemsProcessed(state.iterations() * kBaseWidth * kBaseHeight * zoom * zoom);
}
BENCHMARK(BM_RuntimeAlphaFill)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_CairoAlphaFill(benchmark::State& state) {
  const int zoom = int(state.range(0));
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBaseWidth * zoom, kBaseHeight * zoom);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    cairo_set_source_rgba(cr, 0.2, 0.3, 0.5, 0.35);
    cairo_rectangle(cr, 0, 0, kBaseWidth * zoom, kBaseHeight * zoom);
    cairo_fill(cr);
    // Flushing on every fill keeps cairo's work inside the iteration that asked for it.
    cairo_surface_flush(surface);
  }
  state.SetItemsProcessed(state.iterations() * kBaseWidth * kBaseHeight * zoom * zoom);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoAlphaFill)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_RuntimeArcs(benchmark::State& state) {
  Runtime runtime;
  const int zoom = int(state.range(0));
  const double s = zoom;
  // gfx_hq is set to 1 here because beginFrame is called outside Runtime::frame, which would
  // otherwise set it.
  runtime.program.gfx_hq = 1;
  runtime.context.beginFrame(runtime.program, kBaseWidth * zoom, kBaseHeight * zoom, 1.0);
  for (auto _ : state) {
    for (const Knob& k : knobs()) {
      runtime.call(jsfx::gfx_set, {0.25, 0.25, 0.28});
      runtime.call(jsfx::gfx_hq_arc, {k.x * s, k.y * s, k.r * s, kArcStart, kArcEnd, 4 * s, 1});
      runtime.call(jsfx::gfx_set, {0.95, 0.6, 0.2});
      // The value arc ends at angle 0, halfway between kArcStart and kArcEnd, so every knob draws
      // the same lit length.
      runtime.call(jsfx::gfx_hq_arc, {k.x * s, k.y * s, k.r * s, kArcStart, 0, 4 * s, 1});
    }
    // flushHq is called inside the timed loop, once after every 24 arcs.
    runtime.context.flushHq();
  }
}
BENCHMARK(BM_RuntimeArcs)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_CairoArcs(benchmark::State& state) {
  const int zoom = int(state.range(0));
  const double s = zoom;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBaseWidth * zoom, kBaseHeight * zoom);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 4 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (auto _ : state) {
    for (const Knob& k : knobs()) {
      cairo_set_source_rgb(cr, 0.25, 0.25, 0.28);
      cairo_arc(cr, k.x * s + 0.5, k.y * s + 0.5, k.r * s, cairoAngle(kArcStart), cairoAngle(kArcEnd));
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 0.95, 0.6, 0.2);
      // cairoAngle(0) matches the runtime's end angle of 0, so both sides draw arcs of the same
      // length.
      cairo_arc(cr, k.x * s + 0.5, k.y * s + 0.5, k.r * s, cairoAngle(kArcStart), cairoAngle(0));
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoArcs)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
