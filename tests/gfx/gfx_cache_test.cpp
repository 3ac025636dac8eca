// The drawing cache's life cycle on a scripted panel: when a region is recorded, kept and
// pasted, what makes it live or uncacheable (with the trace that says why), back-off, and a
// recording left open or grown without end.

#include "jsfx/gfx/gfx_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx_scene.h"

namespace {

using gfxtest::Scene;
using gfxtest::ScenePlayer;
using namespace jsfx;

// Fills the 100 by 60 frame with (0.1, 0.2, 0.3). Its red byte is 25, which the pixel-read test
// expects.
void background(ScenePlayer& g) {
  g.set(0.1, 0.2, 0.3);
  g.call(gfx_rect, {0, 0, 100, 60});
}

// A panel of two calls inside (10, 10, 40, 30): a rounded box and a disc.
void panelCalls(ScenePlayer& g, double red = 0.9) {
  g.set(red, 0.5, 0.5);
  g.call(gfx_hq_rrect, {12, 12, 30, 20, 4});
  g.call(gfx_hq_disc, {40, 30, 5});
}

// The player is built with true. ScenePlayer(false) is used below as the setting under which begin
// and end never cache.
struct PanelRun {
  ScenePlayer g{true};
  std::vector<double> ends;    // what each frame's end answered
  std::vector<double> begins;  // what each frame's begin answered
  std::string trace;           // the cache trace of the frames run with traced()

  // One frame: background, then begin(1), the panel's calls, extra calls, end(1) over the panel.
  void panelFrame(const std::function<void()>& inside = {}, int width = 100) {
    g.frame(
        [&](ScenePlayer& p, int) {
          background(p);
          begins.push_back(p.begin(1));
          panelCalls(p);
          if (inside) inside();
          // end gets id 1 and the rectangle at (10, 10) of size 40 by 30 that the panel lies
          // inside.
          ends.push_back(p.end({1, 10, 10, 40, 30}));
        },
        0, width, 60);
  }
  // Runs frames with JSFX_GFX_CACHE_TRACE set and keeps what the cache wrote.
  void traced(const std::function<void()>& frames) {
    // The trace goes to stderr, which is captured only while frames runs. The variable is unset
    // afterwards so later frames write no trace.
    setenv("JSFX_GFX_CACHE_TRACE", "", 1);
    testing::internal::CaptureStderr();
    frames();
    trace = testing::internal::GetCapturedStderr();
    unsetenv("JSFX_GFX_CACHE_TRACE");
  }
};

// Mixing in PanelRun gives each test its own player and result vectors through the fixture.
struct CacheFixture : ::testing::Test, PanelRun {};

// The first frame is not cacheable and the second draws live and keeps nothing. From the third on,
// the kept drawing is pasted and end answers 1.
TEST_F(CacheFixture, AnUnchangedPanelIsKeptOnTheSecondFrameAndPastedFromTheThird) {
  traced([&] {
    for (int f = 0; f < 5; ++f) panelFrame();
  });
  EXPECT_EQ(ends, (std::vector<double>{0, 0, 1, 1, 1}));
  EXPECT_EQ(trace,
            "cache 1: drawn live (2 calls, not cacheable)\n"
            "cache 1: drawn live (2 calls, nothing kept)\n"
            "cache 1: kept (2 calls, 0 pixel reads)\n"
            "cache 1: kept (2 calls, 0 pixel reads)\n"
            "cache 1: kept (2 calls, 0 pixel reads)\n");
}

// Three frames bring the panel to the pasting state. The fourth frame adds the panel's calls again
// in red 0.2, making 4 calls, so the panel is drawn and the new calls replace the kept ones. The
// fifth frame pastes exactly those pixels.
TEST_F(CacheFixture, AChangedCallIsDrawnAndKeptInPlaceOfTheOld) {
  for (int f = 0; f < 3; ++f) panelFrame();
  const std::vector<uint32_t> red = g.pixels();
  traced([&] { panelFrame([&] { panelCalls(g, 0.2); }); });
  EXPECT_EQ(trace, "cache 1: drawn (4 calls, calls changed)\n");
  const std::vector<uint32_t> changed = g.pixels();
  EXPECT_NE(changed, red);
  panelFrame([&] { panelCalls(g, 0.2); });
  EXPECT_EQ(ends.back(), 1);
  EXPECT_EQ(g.pixels(), changed);
}

// Four frames with gfx_hq 0 and four with the cache off produce eight begins and eight ends, all
// answering 0.
TEST_F(CacheFixture, NothingIsRecordedWithoutHighQualityOrWithTheCacheSwitchedOff) {
  g.gfx_hq = 0;
  for (int f = 0; f < 4; ++f) panelFrame();
  ScenePlayer off(false);
  for (int f = 0; f < 4; ++f)
    off.frame([&](ScenePlayer& p, int) { begins.push_back(p.begin(1)); ends.push_back(p.end({1, 0, 0, 9, 9})); }, f, 20, 20);
  EXPECT_EQ(begins, std::vector<double>(8, 0));
  EXPECT_EQ(ends, std::vector<double>(8, 0));
  EXPECT_EQ(g.context->openCache, nullptr);
  EXPECT_EQ(off.context->cacheEntries.count(1), 1u);  // begin still makes the entry
}

// Each case uses a fresh run: three clean frames, then the spoiler inside the fourth frame's
// recording. In every case end answers 0 and entry 1 is left invalid.
TEST_F(CacheFixture, WhatSpoilsARecording) {
  struct Case {
    const char* what;
    std::function<void(PanelRun&)> spoil;  // runs inside the fourth frame's recording
    std::string trace;                         // of that frame
  };
  const Case cases[] = {
      {"a call partly outside the rectangles",
       [](PanelRun& t) { t.g.call(gfx_rect, {5, 5, 20, 10}); },
       "cache 1: drawing call 2 (kind 0 '' 5 5 20 10 at 0,0) at [4,4)-[27,17) is outside the "
       "rectangles\ncache 1: drawn (3 calls, not cacheable)\n"},
      {"a turned blit", [](PanelRun& t) { t.g.setimgdim(2, 4, 4), t.g.call(gfx_blit, {2, 1, 1e-8}); },
       "cache 1: drawn (4 calls, not cacheable)\n"},
      {"a blit from the frame buffer",
       [](PanelRun& t) { t.g.call(gfx_blit, {-1, 1, 0, 12, 12, 4, 4, 30, 14, 4, 4}); },
       "cache 1: live (blit from the framebuffer)\ncache 1: drawn live (3 calls, not cacheable)\n"},
      {"a nested begin", [](PanelRun& t) { t.begins.push_back(t.g.begin(2)); t.ends.push_back(t.g.end({2})); },
       "cache 1: drawn (2 calls, not cacheable)\n"},
      {"loading an image", [](PanelRun& t) { double i = 0, f = 1; gfx_loadimg(&t.g, &i, &f); },
       "cache 1: live (gfx_loadimg)\ncache 1: drawn live (2 calls, not cacheable)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PanelRun t;
    for (int f = 0; f < 3; ++f) t.panelFrame();
    t.traced([&] { t.panelFrame([&] { c.spoil(t); }); });
    EXPECT_EQ(t.trace, c.trace);
    EXPECT_EQ(t.ends.back(), 0);
    EXPECT_FALSE(t.g.context->cacheEntries[1].valid);
  }
}

// A turn of 1e-10 still caches where 1e-8 spoils the recording, so the angle threshold lies
// between those two values.
TEST_F(CacheFixture, ABlitTurnedByLessThanTheThresholdStaysCacheable) {
  g.setimgdim(2, 4, 4);
  for (int f = 0; f < 4; ++f) panelFrame([&] { g.call(gfx_blit, {2, 1, 1e-10, 0, 0, 4, 4, 20, 20, 4, 4}); });
  EXPECT_EQ(ends, (std::vector<double>{0, 0, 1, 1}));
}

TEST_F(CacheFixture, ResizingAnImageTwiceGoesLiveButStaysCacheable) {
  auto twice = [&] { g.setimgdim(5, 8, 8), g.setimgdim(5, 9, 9), g.setimgdim(5, 8, 8); };
  for (int f = 0; f < 2; ++f) panelFrame(twice);
  traced([&] { panelFrame(twice); });
  EXPECT_EQ(trace,
            "cache 1: live (image resized after drawing into it)\n"
            "cache 1: drawn live (5 calls, size changed)\n");
  EXPECT_TRUE(g.context->cacheEntries[1].valid);
}

// The read at (2, 2) lies outside the panel's rectangle. Going live lets every frame, including
// the traced one, read the real background byte.
TEST_F(CacheFixture, APixelReadOutsideTheKeptRectanglesGoesLiveAndReadsTheRealPixel) {
  std::vector<double> reds;
  auto read = [&] {
    g.gfx_x = 2, g.gfx_y = 2;
    reds.push_back(g.getpixelRed());
  };
  for (int f = 0; f < 2; ++f) panelFrame(read);
  traced([&] { panelFrame(read); });
  EXPECT_EQ(trace,
            "cache 1: live (a pixel read the kept frame cannot answer)\n"
            "cache 1: drawn live (3 calls, size changed)\n");
  EXPECT_EQ(reds, std::vector<double>(3, 25 / 255.0));  // the background's red byte
}

// begin(2) inside an open begin(1) answers 0 and makes no entry. The outer recording is then never
// kept, so all six ends answer 0.
TEST_F(CacheFixture, NestedBeginsAndEndsOfAnotherId) {
  for (int f = 0; f < 3; ++f) {
    g.frame(
        [&](ScenePlayer& p, int) {
          background(p);
          begins.push_back(p.begin(1));
          begins.push_back(p.begin(2));
          panelCalls(p);
          ends.push_back(p.end({2, 10, 10, 40, 30}));
          ends.push_back(p.end({1, 10, 10, 40, 30}));
        },
        f, 100, 60);
  }
  EXPECT_EQ(begins, (std::vector<double>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(ends, std::vector<double>(6, 0));  // never cacheable
  EXPECT_FALSE(g.context->cacheEntries[1].valid);
  EXPECT_EQ(g.context->cacheEntries.count(2), 0u);  // the refused begin made no entry
}

// After the width changes to 101, the warm-up starts over: one frame not cacheable, one with
// nothing kept, then pasting on the third.
TEST_F(CacheFixture, AResizedFrameBufferTakesNoRectangles) {
  for (int f = 0; f < 3; ++f) panelFrame();
  traced([&] { panelFrame({}, 101); });
  EXPECT_EQ(trace, "cache 1: drawn live (2 calls, not cacheable)\n");
  panelFrame({}, 101);
  panelFrame({}, 101);
  EXPECT_EQ(ends, (std::vector<double>{0, 0, 1, 0, 0, 1}));
}

// With no background drawn before begin, none of the four frames is kept.
TEST_F(CacheFixture, ABeginBeforeAnyDrawingOfTheFrameIsNotCacheable) {
  for (int f = 0; f < 4; ++f)
    g.frame(
        [&](ScenePlayer& p, int) {
          p.begin(1);
          panelCalls(p);
          ends.push_back(p.end({1, 10, 10, 40, 30}));
        },
        f, 100, 60);
  EXPECT_EQ(ends, std::vector<double>(4, 0));
}

TEST_F(CacheFixture, ThreeMissesInARowRefuseTheNextThirtyBegins) {
  int frame = 0;
  // The width cycles with frame % 5, so consecutive frames always change the recorded calls. frame
  // is captured by reference and is 33 at the last call.
  auto changing = [&] { g.call(gfx_rect, {20, 20, 2.0 + frame % 5, 2}); };
  for (; frame < 3; ++frame) panelFrame(changing);  // not cacheable, nothing kept, changed
  for (; frame < 33; ++frame) panelFrame(changing);
  panelFrame(changing);
  EXPECT_EQ(std::vector<double>(begins.begin(), begins.begin() + 3), std::vector<double>(3, 1));
  EXPECT_EQ(std::vector<double>(begins.begin() + 3, begins.begin() + 33), std::vector<double>(30, 0));
  EXPECT_EQ(begins.back(), 1);
}

TEST_F(CacheFixture, ALineToThatIsNotDrawnMovesThePenAsDrawingItWould) {
  std::vector<double> pens;
  auto lines = [&] {
    g.gfx_x = 15, g.gfx_y = 15;
    g.lineto(30, 20);
    pens.push_back(g.gfx_x), pens.push_back(g.gfx_y);
    // Slot 7 is empty, so lineto draws nothing and the pen stays at (30, 20). The pasted frames
    // must report the same pens as the drawn ones.
    g.gfx_dest = 7;  // an empty slot: nothing is drawn and the pen stays
    g.lineto(40, 40);
    pens.push_back(g.gfx_x), pens.push_back(g.gfx_y);
    g.gfx_dest = -1;
  };
  for (int f = 0; f < 4; ++f) panelFrame(lines);
  EXPECT_EQ(ends, (std::vector<double>{0, 0, 1, 1}));
  for (size_t i = 0; i < pens.size(); i += 2)
    EXPECT_EQ(std::make_pair(pens[i], pens[i + 1]), std::make_pair(30.0, 20.0)) << i;
}

TEST_F(CacheFixture, ARecordingLeftOpenGoesLiveAtTheEndOfTheFrame) {
  for (int f = 0; f < 3; ++f) panelFrame();
  const std::vector<uint32_t> drawn = g.pixels();
  traced([&] {
    g.frame(
        [&](ScenePlayer& p, int) {
          background(p);
          // A recording still open at the frame's end is drawn live, so the panel shows even
          // without an end. The open cache stays, marked uncacheable.
          p.begin(1);  // not live: the background under the panel is the kept one
          panelCalls(p);
        },
        3, 100, 60);
  });
  EXPECT_EQ(trace, "cache 1: live (open at the end of the frame)\n");
  EXPECT_EQ(g.pixels(), drawn);  // the panel shows, although its end never came
  ASSERT_NE(g.context->openCache, nullptr);
  EXPECT_TRUE(g.context->openCache->uncacheable);
  panelFrame();  // the next frame's end closes it: drawn, not kept
  EXPECT_EQ(ends.back(), 0);
  EXPECT_EQ(g.context->openCache, nullptr);
}

TEST_F(CacheFixture, ARecordingHoldsABoundedNumberOfCalls) {
  const size_t extra = 100;
  auto many = [&] {
    // The run records kMaxRecordedCalls + 100 rects. The recording keeps exactly kMaxRecordedCalls
    // of them and turns live.
    for (size_t i = 0; i < kMaxRecordedCalls + extra; ++i) g.call(gfx_rect, {20, 20, 1, 1});
    g.set(0, 1, 0);
    g.call(gfx_rect, {45, 12, 1, 1});  // past the bound: drawn, not recorded
    ASSERT_NE(g.context->openCache, nullptr);
    EXPECT_EQ(g.context->openCache->calls.size(), kMaxRecordedCalls);
    EXPECT_TRUE(g.context->openCache->live);
  };
  for (int f = 0; f < 2; ++f) panelFrame(many);
  EXPECT_EQ(ends, (std::vector<double>{0, 0}));
  EXPECT_FALSE(g.context->cacheEntries[1].valid);
  // Index 12 * 100 + 45 is the green rect at (45, 12), drawn after the bound was reached even
  // though it was not recorded.
  EXPECT_EQ(g.pixels()[12 * 100 + 45], 0xFF00FF00u);
}

}  // namespace
