// What the drawing cache saves: one frame of a background and a panel of forty anti-aliased
// shapes and eight labels, drawn every frame with the cache switched off, and pasted from
// the kept pixels with it on (the steady state of a panel that does not change).

#include <benchmark/benchmark.h>

#include <string>

#include "tests/gfx/gfx_scene.h"

namespace {

using gfxtest::ScenePlayer;

void panelFrame(ScenePlayer& g, int) {
  g.set(0.1, 0.12, 0.15);
  g.call(jsfx::gfx_rect, {0, 0, 496, 380});
  g.begin(1);
  for (int i = 0; i < 20; ++i) {
    const double x = 20 + (i % 5) * 90, y = 20 + (i / 5) * 80;
    g.set(0.3 + i * 0.02, 0.5, 0.7);
    g.call(jsfx::gfx_hq_rrect, {x, y, 80, 60, 8});
    g.set(0.9, 0.9, 0.9, 0.8);
    g.call(jsfx::gfx_hq_arc, {x + 40, y + 30, 20, -2.4, 2.4, 3, 1});
  }
  g.font(14);
  for (int i = 0; i < 8; ++i) {
    g.gfx_x = 30 + (i % 4) * 110, g.gfx_y = 340 + (i / 4) * 16;
    g.call(jsfx::gfx_drawstr, {g.text(1 + i, "Label " + std::to_string(i))});
  }
  g.end({1, 10, 10, 476, 370});
}

void drawPanel(benchmark::State& state, bool cache) {
  ScenePlayer g(cache);
  for (int f = 0; f < 3; ++f) g.frame(panelFrame, f, 496, 380);  // kept by the third frame
  for (auto _ : state) g.frame(panelFrame, 0, 496, 380);
  state.counters["pasted"] = double(g.hits) > 2 ? 1 : 0;
}

void BM_PanelDrawnWithoutCache(benchmark::State& state) { drawPanel(state, false); }
void BM_PanelPastedFromCache(benchmark::State& state) { drawPanel(state, true); }
BENCHMARK(BM_PanelDrawnWithoutCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelPastedFromCache)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
