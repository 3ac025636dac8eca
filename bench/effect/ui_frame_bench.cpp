// The compressor's interface frame: one full redraw (what every mouse move costs), one
// redraw of the band bars alone (a moving level display), and full redraws under the preset
// menu and the name dialog, at zoom 1 and 2 (496 x 380 and 992 x 760 pixels), through the
// effect's @gfx on our runtime. The yardstick of the first two is cairo's image backend
// replaying the very calls of the same frame, recorded from the runtime with their colours
// and pens, so the ratio is read in one run.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/support/cairo_paths.h"
#include "tests/support/ui_harness.h"

namespace {

using testing_support::DrawCall;
using testing_support::UiHarness;
using testing_support::UiSettings;

using bench_support::cairoAngle;
using bench_support::kPi;

UiSettings atZoom(int zoom) {
  UiSettings s;
  s.zoom = zoom;
  return s;
}

// A scene with something in every part: levels in the bars, a hovered knob, a bypassed
// zone (hatching) and a soloed band.
void setScene(UiHarness& ui) {
  ui.setSlider(13, 1);
  ui.setSlider(26, 1);
  ui.program.e0 = -18;
  ui.program.e1 = -30;
  ui.program.e2 = -12;
}

// Two mouse positions over the knob strip: moving between them changes the signature, so
// every frame is a full redraw.
void fullRedraw(UiHarness& ui, int frame) {
  const double r = ui.program.r;
  ui.mouseX = (frame % 2 ? 150 : 152) * r;
  ui.mouseY = 100 * r;
  ui.frame();
}

// A level that rises and falls by more than a pixel column every frame, the mouse still.
void barsRedraw(UiHarness& ui, int frame) {
  ui.program.e1 = frame % 2 ? -10 : -40;
  ui.frame();
}

// The preset menu open on the Factory list, the mouse moving between two of its rows.
void presetMenuFrame(UiHarness& ui, int frame) {
  auto& p = ui.program;
  p.pm_open = 1;
  p.pm_cat = 1;
  ui.mouseX = p.pm_rx + 40;
  ui.mouseY = p.pm_ry + (frame % 2 ? 1.5 : 2.5) * p.pm_rh;
  ui.frame();
}

// The name dialog open on a name longer than its field (scrolled, measured every frame), the
// mouse still: every frame is a full redraw under the dialog.
void nameDialogFrame(UiHarness& ui, int) {
  if (ui.program.name_edit_slot < 0) {
    ui.program.openNameEntryAt(0);
    ui.queueText("A long name that needs the field to scroll to its end");
  }
  ui.frame();
}

template <void (*Step)(UiHarness&, int)>
void BM_RuntimeFrame(benchmark::State& state) {
  UiHarness ui(atZoom(int(state.range(0))));
  setScene(ui);
  ui.context.callObserver = nullptr;  // the log is for the yardstick, not part of a frame
  ui.frames(2);
  int frame = 0;
  int expectedMode = Step == barsRedraw ? 1 : 2;
  for (auto _ : state) {
    Step(ui, ++frame);
    benchmark::DoNotOptimize(ui.context.framebufferBits());
  }
  if (ui.program.draw_mode != expectedMode)
    state.SkipWithError("the frame did not redraw as meant");
}
BENCHMARK_TEMPLATE(BM_RuntimeFrame, fullRedraw)
    ->Name("full_redraw/runtime")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RuntimeFrame, barsRedraw)
    ->Name("band_bars/runtime")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);
// The overlays have no yardstick: the replay knows the calls of the interface, not theirs.
BENCHMARK_TEMPLATE(BM_RuntimeFrame, presetMenuFrame)
    ->Name("preset_menu/runtime")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RuntimeFrame, nameDialogFrame)
    ->Name("name_dialog/runtime")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// ---- cairo replaying the recorded calls ----

// A font slot as cairo keeps it: the face made once, selected with its size.
struct CairoFont {
  double size = 0;
  cairo_font_face_t* face = nullptr;
};

class CairoReplay {
 public:
  CairoReplay(std::vector<DrawCall> calls, int width, int height)
      : calls_(std::move(calls)),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr_(cairo_create(surface_)) {
    cairo_set_line_width(cr_, 1);
  }
  ~CairoReplay() {
    for (CairoFont& f : fonts_)
      if (f.face) cairo_font_face_destroy(f.face);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoReplay(const CairoReplay&) = delete;
  CairoReplay& operator=(const CairoReplay&) = delete;

  void frame() {
    for (const DrawCall& c : calls_) replay(c);
    cairo_surface_flush(surface_);
  }
  const unsigned char* data() { return cairo_image_surface_get_data(surface_); }

 private:
  void replay(const DrawCall& c) {
    const std::vector<double>& a = c.args;
    auto arg = [&](size_t i, double absent) { return i < a.size() ? a[i] : absent; };
    cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
    if (c.name == "gfx_rect") {
      cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
      cairo_rectangle(cr_, std::floor(a[0]), std::floor(a[1]), std::floor(a[2]), std::floor(a[3]));
      cairo_fill(cr_);
    } else if (c.name == "gfx_circle") {
      antialias(arg(4, 0) > 0.5);
      cairo_new_path(cr_);
      cairo_arc(cr_, a[0] + 0.5, a[1] + 0.5, a[2], 0, 2 * kPi);
      if (arg(3, 0) > 0.5)
        cairo_fill(cr_);
      else
        cairo_stroke(cr_);
    } else if (c.name == "gfx_arc") {
      antialias(arg(5, 0) > 0.5);
      cairo_new_path(cr_);
      cairo_arc(cr_, a[0] + 0.5, a[1] + 0.5, a[2], cairoAngle(a[3]), cairoAngle(a[4]));
      cairo_stroke(cr_);
    } else if (c.name == "gfx_line") {
      antialias(arg(4, 1) > 0.5);
      cairo_move_to(cr_, a[0] + 0.5, a[1] + 0.5);
      cairo_line_to(cr_, a[2] + 0.5, a[3] + 0.5);
      cairo_stroke(cr_);
    } else if (c.name == "gfx_roundrect") {
      antialias(arg(5, 0) > 0.5);
      bench_support::roundedRect(cr_, a[0] + 0.5, a[1] + 0.5, a[2], a[3], a[4]);
      cairo_stroke(cr_);
    } else if (c.name == "gfx_hq_rrect") {
      antialias(true);
      bench_support::roundedRect(cr_, a[0], a[1], a[2], a[3], a[4]);
      cairo_fill(cr_);
    } else if (c.name == "gfx_setfont") {
      const int slot = int(a[0]);
      if (slot < 0 || slot >= kFontSlots) return;
      if (a.size() > 2) {
        if (fonts_[slot].face) cairo_font_face_destroy(fonts_[slot].face);
        fonts_[slot] = {a[2], cairo_toy_font_face_create("Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                                                         a.size() > 3 ? CAIRO_FONT_WEIGHT_BOLD
                                                                      : CAIRO_FONT_WEIGHT_NORMAL)};
      }
      font_ = fonts_[slot];
      if (font_.face) {
        cairo_set_font_face(cr_, font_.face);
        cairo_set_font_size(cr_, font_.size * 0.95);
      }
    } else if (c.name == "gfx_measurestr") {
      cairo_text_extents_t extents;
      cairo_text_extents(cr_, c.text.c_str(), &extents);
    } else if (c.name == "gfx_drawstr") {
      antialias(true);
      const bool clipped = a.size() >= 4;
      if (clipped) {
        cairo_save(cr_);
        cairo_rectangle(cr_, c.x, c.y, a[2] - c.x, a[3] - c.y);
        cairo_clip(cr_);
      }
      cairo_move_to(cr_, c.x, c.y + font_.size * 0.8);
      cairo_show_text(cr_, c.text.c_str());
      if (clipped) cairo_restore(cr_);
    }
  }
  void antialias(bool on) {
    cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  }

  std::vector<DrawCall> calls_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  static constexpr int kFontSlots = 128;
  CairoFont fonts_[kFontSlots];
  CairoFont font_;
};

// The calls of one frame of the kind Step makes, with the fonts made at the first frame
// put in front so the replay knows every slot.
template <void (*Step)(UiHarness&, int)>
std::vector<DrawCall> recordFrame(int zoom, int* width, int* height) {
  UiHarness ui(atZoom(zoom));
  setScene(ui);
  ui.frame();
  std::vector<DrawCall> fonts;
  for (const DrawCall& c : ui.named("gfx_setfont"))
    if (c.args.size() > 2) fonts.push_back(c);
  ui.frames(2);
  Step(ui, 1);
  fonts.insert(fonts.end(), ui.calls.begin(), ui.calls.end());
  *width = ui.width();
  *height = ui.height();
  return fonts;
}

template <void (*Step)(UiHarness&, int)>
void BM_CairoFrame(benchmark::State& state) {
  int width = 0, height = 0;
  std::vector<DrawCall> calls = recordFrame<Step>(int(state.range(0)), &width, &height);
  CairoReplay replay(std::move(calls), width, height);
  for (auto _ : state) {
    replay.frame();
    benchmark::DoNotOptimize(replay.data());
  }
}
BENCHMARK_TEMPLATE(BM_CairoFrame, fullRedraw)
    ->Name("full_redraw/cairo")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_CairoFrame, barsRedraw)
    ->Name("band_bars/cairo")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
