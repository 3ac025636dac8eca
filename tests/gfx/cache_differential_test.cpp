// The drawing cache must never change a pixel: scripted scenes run with the cache and with
// JSFX_GFX_CACHE=0 give bit-identical frame buffers after every frame, while the cached run
// does paste kept regions. The scenes change colour, position, text, background and size
// between frames, draw into images and read pixels back, and some draw just past the region
// in the ways an underestimated bound would hide.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gfx_scene.h"
#include "jsfx/gfx/gfx_cache.h"

namespace {

using gfxtest::Scene;
using gfxtest::ScenePlayer;
using namespace jsfx;

constexpr double kPanel[4] = {10, 10, 100, 60};  // x, y, w, h of the cached region

void background(ScenePlayer& g, double shade) {
  g.set(shade, 0.2, 0.3);
  g.call(gfx_rect, {0, 0, 400, 300});
  g.call(gfx_gradrect, {0, 60, 400, 20, 0.1, 0.2, 0.3, 1, 0.004, 0, 0.002, 0});
}

// Every kind of recorded call, each well inside the panel.
void panel(ScenePlayer& g, double red, double dx, const std::string& label) {
  g.set(red, 0.8, 0.4);
  g.call(gfx_hq_rrect, {12 + dx, 12, 60, 30, 6});
  g.set(1, 1, 1, 0.8);
  g.call(gfx_hq_line, {15 + dx, 50, 90 + dx, 62, 2});
  g.call(gfx_hq_disc, {95, 25, 8});
  g.call(gfx_hq_arc, {90, 25, 10, -1, 2, 2});
  g.call(gfx_circle, {40, 55, 6, 1});
  g.call(gfx_arc, {60, 30, 5, 0, 3});
  g.call(gfx_line, {20, 66, 100, 66});
  g.call(gfx_line, {70, 44, 90, 52});
  g.call(gfx_rect, {80 + dx / 2, 40, 10, 10});
  g.call(gfx_triangle, {24, 45, 34, 60, 14, 60});
  g.call(gfx_roundrect, {75, 45, 20, 12, 4});
  g.call(gfx_gradrect, {50, 14, 10, 10, 1, 0, 0, 1, -0.05, 0.05, 0, 0});
  g.font(14);
  g.gfx_x = 20, g.gfx_y = 20;
  g.call(gfx_drawstr, {g.text(1, label)});
  g.gfx_x = 20, g.gfx_y = 40;
  double n = 3.14159 + dx, digits = 2;
  gfx_drawnumber(&g, &n, &digits);
  for (int i = 0; i < 5; ++i) g.memRef(100 + i) = 50 + 5 * i, g.memRef(200 + i) = 44 + (i % 2) * 4;
  g.call(gfx_hq_area, {100, 200, 5, 50, 0});
  g.gfx_x = 60, g.gfx_y = 58;
  g.lineto(70, 62);
  g.lineto(80, 58);
}

double endPanel(ScenePlayer& g) { return g.end({1, kPanel[0], kPanel[1], kPanel[2], kPanel[3]}); }

void cachedPanel(ScenePlayer& g, double red, double dx, const std::string& label) {
  g.begin(1);
  panel(g, red, dx, label);
  endPanel(g);
}

// The rectangle a bound from the pen's travel alone gives for the last text call (x0, y0 the
// pen before, th the text height): the region is made exactly that big, so any ink past it
// shows.
std::vector<double> penBound(ScenePlayer& g, double x0, double y0, double th) {
  const CacheRect r = callBounds(std::min(x0, g.gfx_x), std::min(y0, g.gfx_y), std::max(x0, g.gfx_x),
                                 std::max(y0, g.gfx_y) + th, 4);
  return {double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
}

// Background, then a text call in a region sized by the pen-based bound (measured in an
// uncached scratch run of the same call).
Scene textAtItsPenBound(const std::string& text, double size, double flags) {
  return [=](ScenePlayer& g, int) {
    background(g, 0.1);
    const double id = 3;
    g.begin(id);
    g.font(size, flags);
    g.set(1, 1, 0.5);
    g.gfx_x = 12, g.gfx_y = 8;
    g.call(gfx_drawstr, {g.text(2, text)});
    const std::vector<double> r = penBound(g, 12, 8, size);
    g.end({id, r[0], r[1], r[2], r[3]});
  };
}

struct Case {
  const char* name;
  int frames;
  Scene scene;
  int minimumHits;  // pastes the cached run must make (0: the region must never be cacheable)
  std::function<int(int)> width = [](int) { return 160; };
};

std::vector<Case> cases() {
  return {
      {"unchanged panel", 10, [](ScenePlayer& g, int) { background(g, 0.1); cachedPanel(g, 0.9, 0, "Level"); }, 8},
      {"colour change", 12,
       [](ScenePlayer& g, int f) { background(g, 0.1); cachedPanel(g, f == 5 ? 0.2 : 0.9, 0, "Level"); }, 5},
      {"position change", 12,
       [](ScenePlayer& g, int f) { background(g, 0.1); cachedPanel(g, 0.9, f >= 6 ? 6 : 0, "Level"); }, 5},
      {"text change", 14,
       [](ScenePlayer& g, int f) {
         background(g, 0.1);
         cachedPanel(g, 0.9, 0, f < 4 ? "Level" : f < 9 ? "Gain" : "Level");
       },
       3},
      {"background change", 12,
       [](ScenePlayer& g, int f) { background(g, f == 4 || f == 5 ? 0.6 : 0.1); cachedPanel(g, 0.9, 0, "Level"); }, 4},
      {"background change beside the region only", 10,
       [](ScenePlayer& g, int f) {
         background(g, 0.1);
         g.set(f % 2, 0.5, 0.5);
         g.call(gfx_rect, {120, 0, 40, 100});
         cachedPanel(g, 0.9, 0, "Level");
       },
       7},
      {"size change", 14, [](ScenePlayer& g, int) { background(g, 0.1); cachedPanel(g, 0.9, 0, "Level"); }, 6,
       [](int f) { return f < 6 ? 160 : 170; }},
      {"two regions, one nested begin", 12,
       [](ScenePlayer& g, int f) {
         background(g, 0.1);
         cachedPanel(g, 0.9, 0, "Level");
         g.begin(2);
         if (f == 6) g.begin(7);  // spoils region 2 for this frame only
         g.set(0.3, 0.3, 1);
         g.call(gfx_hq_disc, {135, 40, 12});
         g.end({7});
         g.end({2, 115, 20, 40, 40});
       },
       14},
      {"an image sized every frame, redrawn now and then, blitted", 14,
       [](ScenePlayer& g, int f) {
         background(g, 0.1);
         if (f == 8) {  // the image changes before the region: its blits must not be pasted
           g.gfx_dest = 3;
           g.set(0, 1, 0, 0.5);
           g.call(gfx_rect, {0, 0, 5, 5});
           g.gfx_dest = -1;
         }
         g.begin(1);
         g.setimgdim(3, 20, 20);
         if (f == 0 || f == 5) {  // drawn over what it held: the result depends on that
           g.gfx_dest = 3;
           g.set(f == 5 ? 0.1 : 1, 0.5, 0.2, 0.7);
           g.call(gfx_hq_disc, {10, 10, 8});
           g.gfx_dest = -1;
         }
         g.gfx_x = 30, g.gfx_y = 30;
         g.call(gfx_blit, {3, 1.5, 0});
         g.call(gfx_blit, {3, 1, 0, 0, 0, 20, 20, 70, 20, 20, 20});
         endPanel(g);
       },
       5},
      {"an image drawn over every frame inside the region", 8,
       [](ScenePlayer& g, int) {
         background(g, 0.1);
         g.begin(1);
         g.setimgdim(3, 20, 20);
         g.gfx_dest = 3;
         g.set(1, 0.5, 0.2, 0.3);  // each frame's disc darkens the edges left by the last
         g.call(gfx_hq_disc, {10, 10, 8});
         g.gfx_dest = -1;
         g.gfx_x = 30, g.gfx_y = 30;
         g.call(gfx_blit, {3, 1.5, 0});
         endPanel(g);
       },
       0},
      {"pixel reads steer the drawing", 10,
       [](ScenePlayer& g, int f) {
         background(g, f == 6 ? 0.3 : 0.1);
         g.setimgdim(4, 4, 4);
         g.begin(1);
         panel(g, 0.9, 0, "Level");
         g.gfx_x = 30, g.gfx_y = 20;  // inside the region: answered from the kept frame
         const double inside = g.getpixelRed();
         g.gfx_dest = 4, g.gfx_x = 1, g.gfx_y = 1;  // from an image
         const double fromImage = g.getpixelRed();
         g.gfx_dest = -1;
         g.set(inside, fromImage + 0.5, 0.5);
         g.call(gfx_rect, {60, 60, 8, 8});
         endPanel(g);
       },
       6},
      {"a region opened before anything else is drawn in the frame", 8,
       [](ScenePlayer& g, int f) {
         if (f != 3) background(g, 0.1);
         g.begin(1);
         g.set(0.1, 0.2, 0.3);
         g.call(gfx_rect, {20, 20, 5, 5});  // the frame's first drawing clears it
         g.gfx_x = 1, g.gfx_y = 1;
         g.set(g.getpixelRed(), 0.2, 0.3);  // so this reads the cleared pixel in frame 3
         g.call(gfx_rect, {4, 4, 3, 3});
         g.end({1, 0, 0, 160, 180});
       },
       2},
      {"a pixel read outside the region", 8,
       [](ScenePlayer& g, int f) {
         background(g, 0.1);
         g.set(f % 3 * 0.4, 0, 0);
         g.call(gfx_rect, {150, 90, 5, 5});
         g.begin(1);
         panel(g, 0.9, 0, "Level");
         g.gfx_x = 151, g.gfx_y = 91;
         g.set(g.getpixelRed(), 1, 1);
         g.call(gfx_rect, {60, 60, 8, 8});
         endPanel(g);
       },
       0},
      {"blit from the frame buffer", 6,
       [](ScenePlayer& g, int) {
         background(g, 0.1);
         g.begin(1);
         panel(g, 0.9, 0, "Level");
         g.call(gfx_blit, {-1, 1, 0, 12, 12, 20, 20, 40, 40, 20, 20});
         endPanel(g);
       },
       0},
      {"a recording left open across frames", 10,
       [](ScenePlayer& g, int f) {
         background(g, 0.1);
         g.begin(1);
         panel(g, 0.9, 0, "Level");
         if (f < 4 || f > 6) endPanel(g);
       },
       2},
      {"multi-line text whose first line is the longest", 6,
       textAtItsPenBound("A first line much longer\nshort", 14, 0), 0},
      {"large text", 6, textAtItsPenBound("gjpqy", 130, 0), 0},
      {"large italic text whose tails reach left", 6,
       [](ScenePlayer& g, int) {
         background(g, 0.1);
         g.begin(5);
         g.font(90, 'i');
         g.set(1, 1, 0.5);
         g.gfx_x = 14, g.gfx_y = 8;
         g.call(gfx_drawstr, {g.text(2, "jjj")});
         // Room everywhere but on the left, where the region starts 4 pixels before the pen.
         g.end({5, 10, 0, 150, 180});
       },
       0},
      {"square caps of a thick line", 6,
       [](ScenePlayer& g, int) {
         background(g, 0.1);
         g.begin(4);
         g.set(1, 1, 1);
         g.call(gfx_hq_line, {40, 40, 70, 70, 30, 2});
         // The region is exactly the bound a margin of width / 2 + 3 would give.
         const CacheRect r = callBounds(40, 40, 70, 70, 30 * 0.5 + 3);
         g.end({4, double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)});
       },
       0},
  };
}

TEST(CacheDifferential, CachedFramesEqualUncachedFramesBitForBit) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ScenePlayer cached(true), plain(false);
    for (int f = 0; f < c.frames; ++f) {
      const int w = c.width(f);
      cached.frame(c.scene, f, w, 180);
      plain.frame(c.scene, f, w, 180);
      if (cached.pixels() != plain.pixels()) {
        ADD_FAILURE() << "frame " << f << " differs";
        break;
      }
    }
    EXPECT_EQ(plain.hits, 0);
    if (c.minimumHits > 0)
      EXPECT_GE(cached.hits, c.minimumHits);
    else
      EXPECT_EQ(cached.hits, 0);
  }
}

}  // namespace
