// The drawing and input built-ins: which kit call each makes, the anti-aliased path of
// high-quality frames, the pen, and hostile arguments.

#include "jsfx/gfx/gfx_builtins.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <initializer_list>
#include <vector>

#include "demo_program.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/shared_value.h"
#include "recording_canvas.h"

namespace {

using Calls = std::vector<std::string>;
using Variadic = double (*)(jsfx::Program*, int, double**);

// The demo program is wired to a context whose canvas records each kit call. values owns the
// argument doubles and pointers points into them, forming the double** array the built-ins take.
struct BuiltinFixture : ::testing::Test {
  demo::DemoGain_Program program;
  jsfx::GfxContext context;
  gfxtest::RecordingCanvas canvas;
  std::vector<double> values;
  std::vector<double*> pointers;

  BuiltinFixture() {
    program.gfxContext = &context;
    context.canvas = &canvas;
    // Clearing the recorded calls after beginFrame leaves each test with only the calls its own
    // built-ins make.
    context.beginFrame(program, 101, 61, 1.0);  // row span 104: canary columns on the right
    canvas.calls.clear();
  }
  // Each call re-assigns values and rebuilds pointers, so the array returned by the previous call
  // must not be used after the next one.
  double** args(std::initializer_list<double> list) {
    values.assign(list);
    pointers.clear();
    for (double& v : values) pointers.push_back(&v);
    return pointers.data();
  }
  // The argument count comes from the list size, so an empty list passes a count of 0.
  double call(Variadic f, std::initializer_list<double> list) {
    return f(&program, int(list.size()), args(list));
  }
  // Sets gfx_hq and then restarts the frame, so the new frame begins with the flag already set.
  void highQuality() {
    program.gfx_hq = 1;
    context.beginFrame(program, 101, 61, 1.0);
  }
  // Indexing uses the row span rather than the width, so the padding columns to the right of each
  // row can also be read.
  uint32_t pixel(int x, int y) const {
    return context.framebufferBits()[y * context.framebufferRowSpan() + x];
  }
  // Only the visible width is scanned, so padding never counts as a changed pixel.
  int changedPixels(uint32_t background = 0) const {
    int n = 0;
    for (int y = 0; y < context.framebufferHeight(); ++y)
      for (int x = 0; x < context.framebufferWidth(); ++x) n += pixel(x, y) != background;
    return n;
  }
  // With width 101 and row span 104, each row has three padding columns. Any nonzero value there
  // means a draw wrote past the frame's edge.
  bool paddingUntouched() const {
    for (int y = 0; y < context.framebufferHeight(); ++y)
      for (int x = context.framebufferWidth(); x < context.framebufferRowSpan(); ++x)
        if (pixel(x, y) != 0) return false;
    return true;
  }
  // Summed coverage of the frame drawn white on black (one pixel's byte / 255).
  double drawnArea() const {
    double area = 0;
    for (int y = 0; y < context.framebufferHeight(); ++y)
      for (int x = 0; x < context.framebufferWidth(); ++x) area += (pixel(x, y) & 0xFF) / 255.0;
    return area;
  }
};

// Missing arguments fill in as checked below: one value sets r, g and b, alpha and a2 become 1,
// mode becomes 0, and gfx_dest stays unless a sixth argument gives it.
TEST_F(BuiltinFixture, GfxSetFillsMissingArguments) {
  program.gfx_dest = 7;
  call(jsfx::gfx_set, {0.5});
  EXPECT_EQ(program.gfx_r, 0.5);
  EXPECT_EQ(program.gfx_g, 0.5);
  EXPECT_EQ(program.gfx_b, 0.5);
  EXPECT_EQ(program.gfx_a, 1);
  EXPECT_EQ(program.gfx_mode, 0);
  EXPECT_EQ(program.gfx_a2, 1);
  EXPECT_EQ(program.gfx_dest, 7);
  // g is given as 0, and the missing b takes r's value of 1.
  call(jsfx::gfx_set, {1, 0});
  EXPECT_EQ(program.gfx_g, 0);
  EXPECT_EQ(program.gfx_b, 1);
  call(jsfx::gfx_set, {0.1, 0.2, 0.3, 0.4, 1, -1, 0.6});
  EXPECT_EQ(program.gfx_a, 0.4);
  EXPECT_EQ(program.gfx_mode, 1);
  EXPECT_EQ(program.gfx_dest, -1);
  EXPECT_EQ(program.gfx_a2, 0.6);
  program.gfx_r = 0.9;
  // With no arguments at all, every field keeps its value.
  call(jsfx::gfx_set, {});
  EXPECT_EQ(program.gfx_r, 0.9);
}

// The outline's 3.9 by 2 floors to 3 by 2 pixels, all six on the border, and reaches the kit as 2
// 1. The 0.5 width floors to 0 and makes no call. The last rect floors -1.5 to -2, so only column
// 0 of its three lands in the frame. That gives 6 + 12 + 1 changed pixels.
TEST_F(BuiltinFixture, RectFloorsAndOutlinesTheSamePixels) {
  call(jsfx::gfx_rect, {10.7, 5.2, 3.9, 2, 0});
  call(jsfx::gfx_rect, {0, 0, 0.5, 10});
  call(jsfx::gfx_rect, {20, 20, 4, 3});
  call(jsfx::gfx_rect, {-1.5, 0, 3, 1, 1});
  EXPECT_EQ(canvas.takeDrawCalls(),
            (Calls{"drawRect 10 5 2 1", "fillRect 20 20 4 3", "fillRect -2 0 3 1"}));
  EXPECT_EQ(changedPixels(), 6 + 12 + 1);
}

// In high quality, whole-pixel horizontal and vertical lines still reach the kit, with a missing
// fifth argument recorded as 1. The line ending at (100, 1) is sloped, so it goes to the
// rasterizer's batch and lands only at endFrame. gfx_line leaves the pen where it was.
TEST_F(BuiltinFixture, LinesTakeTheKitWhenStraightInWholePixels) {
  highQuality();
  call(jsfx::gfx_line, {0, 0, 100, 0});
  call(jsfx::gfx_line, {5, 2, 5, 40, 1});
  call(jsfx::gfx_line, {0, 0, 100, 1});
  EXPECT_EQ(canvas.takeDrawCalls(), (Calls{"line 0 0 100 0 1", "line 5 2 5 40 1"}));
  EXPECT_TRUE(context.rasterizer.hasDirtyRows());  // the sloped one waits in the batch
  context.endFrame();
  EXPECT_GT(pixel(50, 1) & 0xFF, 0u);
  EXPECT_EQ(program.gfx_x, 0);
  EXPECT_EQ(program.gfx_y, 0);
}

// With gfx_clear 0, clearing waits for the first real drawing. A line clipped away entirely makes
// no kit call, so the frame stays uncleared.
TEST_F(BuiltinFixture, LineOutsideTheTargetDrawsNothingAndDoesNotClear) {
  program.gfx_clear = 0;
  context.beginFrame(program, 101, 61, 1.0);
  canvas.calls.clear();
  call(jsfx::gfx_line, {-10, -5, -1, -20});
  EXPECT_TRUE(canvas.calls.empty());
  EXPECT_FALSE(context.framebufferCleared);
}

// lineto returns the first argument's pointer and records the segment from the new point back to
// the pen. It moves the pen even when nothing is drawn, but not when gfx_dest has no target.
TEST_F(BuiltinFixture, LinetoMovesThePenEvenOutside) {
  program.gfx_x = 1;
  program.gfx_y = 2;
  double* result = jsfx::gfx_lineto(&program, 2, args({20, 30}));
  EXPECT_EQ(result, pointers[0]);
  EXPECT_EQ(canvas.takeDrawCalls(), (Calls{"line 20 30 1 2 1"}));
  EXPECT_EQ(program.gfx_x, 20);
  EXPECT_EQ(program.gfx_y, 30);
  jsfx::gfx_lineto(&program, 3, args({500, -400, 0}));
  EXPECT_EQ(canvas.takeDrawCalls().size(), 1u);  // it crosses the frame near the pen
  jsfx::gfx_lineto(&program, 3, args({600, -300, 0}));  // wholly outside
  EXPECT_TRUE(canvas.takeDrawCalls().empty());
  EXPECT_EQ(program.gfx_x, 600);
  EXPECT_EQ(program.gfx_y, -300);
  program.gfx_dest = -2;  // no target: the pen stays
  jsfx::gfx_lineto(&program, 2, args({1, 1}));
  EXPECT_EQ(program.gfx_x, 600);
}

// Without a fourth argument the circle is an outline. A missing fifth argument is recorded as 1.
TEST_F(BuiltinFixture, CirclesOutlineByDefault) {
  call(jsfx::gfx_circle, {50, 30, 10});
  call(jsfx::gfx_circle, {50, 30, 10, 1});
  call(jsfx::gfx_circle, {50, 30, 10, 0, 0});
  EXPECT_EQ(canvas.takeDrawCalls(),
            (Calls{"circle 50 30 10 1", "fillCircle 50 30 10 1", "circle 50 30 10 0"}));
}

// In high quality the disc goes to the batch instead of the kit. Its edge reaches 10.45 from
// (50.5, 30.5). Column 61 starts 10.5 from the centre and column 39 ends 10.5 from it, so both
// stay untouched.
TEST_F(BuiltinFixture, HighQualityDiscHasTheWidenedRadius) {
  highQuality();
  call(jsfx::gfx_circle, {50, 30, 10, 1});
  context.endFrame();
  EXPECT_TRUE(canvas.takeDrawCalls().empty());
  EXPECT_NEAR(drawnArea(), 3.14159265 * 10.45 * 10.45, 1.5);
  // Centred on (50.5, 30.5): column 40 mirrors 60 and row 20 mirrors 40.
  EXPECT_EQ(pixel(40, 30) & 0xFF, 239u);  // 0.95 covered
  EXPECT_NEAR(int(pixel(40, 30) & 0xFF), int(pixel(60, 30) & 0xFF), 1);
  EXPECT_NEAR(int(pixel(50, 20) & 0xFF), int(pixel(50, 40) & 0xFF), 1);
  EXPECT_EQ(pixel(61, 30), 0u);
  EXPECT_EQ(pixel(39, 30), 0u);
}

// Off high quality, the round rect's radius 5.9 floors to 5, and the zero-width one makes no call.
// In high quality both shapes wait in the batch and appear only after endFrame.
TEST_F(BuiltinFixture, ArcAndRoundRectReachTheKitOrTheBatch) {
  call(jsfx::gfx_arc, {50, 30, 10, 0, 1.5, 0});
  call(jsfx::gfx_roundrect, {10, 10, 30, 20, 5.9});
  call(jsfx::gfx_roundrect, {10, 10, 0, 20, 5});
  EXPECT_EQ(canvas.takeDrawCalls(), (Calls{"arc 50 30 10 0 1.5 0", "roundRect 10 10 30 20 5 1"}));
  highQuality();
  call(jsfx::gfx_arc, {50, 30, 10, 0, 1.5});
  call(jsfx::gfx_roundrect, {10, 10, 30, 20, 5});
  EXPECT_TRUE(canvas.takeDrawCalls().empty());
  context.endFrame();
  EXPECT_GT(changedPixels(), 100);
}

// Points are taken in whole pairs: seven numbers give a triangle, eight give a four-point polygon,
// and four give nothing. The 1030 numbers hold 515 points, of which 512 are passed.
TEST_F(BuiltinFixture, TriangleCountsItsPoints) {
  call(jsfx::gfx_triangle, {1, 1, 20, 1, 1, 20, 99});
  call(jsfx::gfx_triangle, {1, 1, 20, 1, 20, 20, 1, 20});
  call(jsfx::gfx_triangle, {1, 1, 20, 1});
  std::vector<double> many(1030, 5.0);
  std::vector<double*> manyArgs;
  for (double& v : many) manyArgs.push_back(&v);
  jsfx::gfx_triangle(&program, 1030, manyArgs.data());
  EXPECT_EQ(canvas.takeDrawCalls(), (Calls{"fillTriangle 1 1 20 1 1 20", "fillConvexPolygon 4",
                                           "fillConvexPolygon 512"}));
}

// Exactly eight numbers pad the remaining eight steps with 0. A ninth number is passed through,
// and the steps after it are 0.
TEST_F(BuiltinFixture, GradRectPassesOnlyTheGivenSteps) {
  call(jsfx::gfx_gradrect, {0, 0, 10, 10, 1, 0.5, 0, 1});
  call(jsfx::gfx_gradrect, {0, 0, 10, 10, 0, 0, 0, 1, 0.1});
  EXPECT_EQ(canvas.takeDrawCalls(),
            (Calls{"gradRect 0 0 10 10 1 0.5 0 1 0 0 0 0 0 0 0 0",
                   "gradRect 0 0 10 10 0 0 0 1 0.1 0 0 0 0 0 0 0"}));
  // Fewer than eight arguments draw nothing but still clear lazily.
  program.gfx_clear = 0;
  // The frame is restarted with gfx_clear 0, so framebufferCleared shows whether the short call
  // cleared it.
  context.beginFrame(program, 101, 61, 1.0);
  call(jsfx::gfx_gradrect, {0, 0, 10, 10, 1});
  EXPECT_TRUE(context.framebufferCleared);
  EXPECT_TRUE(canvas.takeDrawCalls().empty());
}

// With no context, rect returns 0, lineto returns its first argument and leaves the pen, and
// getchar returns 0. An empty image slot as target reaches neither the kit nor the batch.
TEST_F(BuiltinFixture, NoContextOrNoTargetDrawsNothing) {
  program.gfxContext = nullptr;
  EXPECT_EQ(call(jsfx::gfx_rect, {0, 0, 5, 5}), 0);
  EXPECT_EQ(jsfx::gfx_lineto(&program, 2, args({5, 5})), pointers[0]);
  EXPECT_EQ(program.gfx_x, 0);
  double c = 0;
  EXPECT_EQ(jsfx::gfx_getchar(&program, &c), 0);
  program.gfxContext = &context;
  program.gfx_dest = 12;  // an empty image slot
  call(jsfx::gfx_rect, {0, 0, 5, 5});
  call(jsfx::gfx_hq_disc, {5, 5, 4});
  EXPECT_TRUE(canvas.calls.empty());
  EXPECT_FALSE(context.rasterizer.hasDirtyRows());
}

// With an 8 by 8 bitmap as the target, the default white lands in the image rather than the frame
// buffer. drawCounts counts one draw for that image.
TEST_F(BuiltinFixture, DrawingIntoAnImageSlot) {
  context.images[2] = std::make_unique<draw::Bitmap>();
  context.images[2]->resize(8, 8);
  program.gfx_dest = 2;
  call(jsfx::gfx_rect, {0, 0, 3, 3});
  EXPECT_EQ(context.images[2]->pixels()[0], 0xFFFFFFFFu);
  EXPECT_EQ(changedPixels(), 0);
  EXPECT_EQ(context.drawCounts[context.images[2].get()], 1u);
}

// The first square covers columns 0 to 19 and the red one covers 10 to 29. Column 12 shows red
// over white, column 25 shows red alone, and the blue 2 by 2 at (15, 0) lands over the red.
TEST_F(BuiltinFixture, BatchesCompositeInDrawingOrder) {
  highQuality();
  call(jsfx::gfx_hq_rrect, {0, 0, 20, 20, 0});
  call(jsfx::gfx_set, {1, 0, 0});
  call(jsfx::gfx_hq_rrect, {10, 0, 20, 20, 0});  // another colour: the first batch goes first
  call(jsfx::gfx_set, {0, 0, 1});
  call(jsfx::gfx_rect, {15, 0, 2, 2});  // the kit flushes the red batch before drawing
  context.endFrame();
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(12, 5), 0xFFFF0000u);
  EXPECT_EQ(pixel(15, 0), 0xFF0000FFu);
  EXPECT_EQ(pixel(25, 5), 0xFFFF0000u);
}

TEST_F(BuiltinFixture, HqLineAndArcShapes) {
  highQuality();
  // The expected area is the width-6 disc of radius 3 (9 pi) plus the 6 by 6 square (36), about
  // 64.3.
  call(jsfx::gfx_hq_line, {20, 20, 20, 20, 6});     // zero length, round cap: a disc
  call(jsfx::gfx_hq_line, {60, 20, 60, 20, 6, 0});  // zero length, butt: a square
  context.endFrame();
  EXPECT_NEAR(drawnArea(), 3.14159265 * 9 + 36, 0.6);
  // The second part fills the frame white and draws the ring in black, so uncovered area is white
  // area minus drawn area. Width 4 around radius 10 spans radii 8 to 12, giving pi times (144 -
  // 64).
  context.beginFrame(program, 101, 61, 1.0);
  call(jsfx::gfx_rect, {0, 0, 101, 61});
  call(jsfx::gfx_set, {0});
  call(jsfx::gfx_hq_arc, {50, 30, 10, 0, 2 * 3.141592653589793, 4, 1});  // full ring: no caps
  context.endFrame();
  EXPECT_NEAR(101 * 61 - drawnArea(), 3.14159265 * (144 - 64), 1.5);
}

// gfx_hq_area takes x values from memory at 100, y values from memory at 200, a count of 2 and a
// baseline of 40. The points (10, 20) and (30, 20) therefore fill a 20 by 20 block down to the
// baseline.
TEST_F(BuiltinFixture, HqAreaFillsDownToTheBaseline) {
  highQuality();
  program.memRef(100) = 10;  // xs
  program.memRef(101) = 30;
  program.memRef(200) = 20;  // ys
  program.memRef(201) = 20;
  call(jsfx::gfx_hq_area, {100, 200, 2, 40});
  context.endFrame();
  // The polygon runs from (10.5, 20.5) to (30.5, 40.5): corner pixels get a quarter.
  EXPECT_NEAR(drawnArea(), 20 * 20, 0.5);
  // 0x40 is about a quarter of 255, matching the corner pixel's quarter coverage.
  EXPECT_EQ(pixel(10, 20), 0x40404040u);
  EXPECT_EQ(pixel(11, 21), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(29, 39), 0xFFFFFFFFu);
  // The shape's right edge is at 30.5, so column 31 gets nothing.
  EXPECT_EQ(pixel(31, 25), 0u);
}

// The audio thread writes the values an area is drawn from while @gfx draws it: every read
// is one whole value (ThreadSanitizer checks the accesses), and the shape stays inside the
// frame.
TEST_F(BuiltinFixture, HqAreaReadsMemoryThatAudioWritesMeanwhile) {
  highQuality();
  std::atomic<bool> stop{false};
  // Each round rewrites eight x values (0 to 70 plus round % 7) and eight y values (5 to 34)
  // through storeShared, racing the frames drawn below.
  std::thread audio([&] {
    for (int round = 0; !stop.load(); ++round)
      for (int i = 0; i < 8; ++i) {
        jsfx::storeShared(program.memRef(100 + i), 10.0 * i + round % 7);
        jsfx::storeShared(program.memRef(200 + i), 5.0 + (round + i) % 30);
      }
  });
  for (int frame = 0; frame < 200; ++frame) {
    call(jsfx::gfx_hq_area, {100, 200, 8, 50});
    context.endFrame();
    context.beginFrame(program, 101, 61, 1.0);
  }
  stop = true;
  audio.join();
  EXPECT_TRUE(paddingUntouched());
}

// An unbounded count reads the dummy variable past the end of memory over and over: the
// same area as the points that lie in memory followed by one dummy point.
TEST_F(BuiltinFixture, HqAreaCountIsBoundedWhereOnlyTheDummyRemains) {
  highQuality();
  // ramSize - 1 is the last index in memory, so both arrays start there. The point (30, 30) is
  // read from memory and every later index reads dummy, whose value is 40.
  const double last = program.ramSize - 1;
  program.memRef(last) = 30;
  program.dummy = 40;
  const double xs = last, ys = last;
  // 2147483647 is the largest int count. Because the points it reads repeat a single dummy point,
  // it should cover the same area as a count of 2.
  call(jsfx::gfx_hq_area, {xs, ys, 2147483647.0, 50});
  context.endFrame();
  const double hugeCount = drawnArea();
  context.beginFrame(program, 101, 61, 1.0);
  call(jsfx::gfx_rect, {0, 0, 101, 61});  // wipe with white, then redraw black on it
  call(jsfx::gfx_set, {0});
  call(jsfx::gfx_hq_area, {xs, ys, 2, 50});
  context.endFrame();
  // This pass draws black on white, so the inverted area is compared with the first pass's area.
  EXPECT_NEAR(101 * 61 - drawnArea(), hugeCount, 0.01);
  EXPECT_GT(hugeCount, 50);
  // A start far below memory folds the same way: every index reads element 0.
  call(jsfx::gfx_hq_area, {-1e15, -1e15, 2147483647.0, 50});
  context.endFrame();
}

// Coordinates from host audio can be anything: nothing is written outside the frame buffer
// and every call finishes quickly whatever the numbers.
TEST_F(BuiltinFixture, HostileArgumentsStayInsideTheFrame) {
  // Each case gets a fresh frame and runs once without and once with high quality. Only the
  // padding check and the call returning decide the result.
  const double nan = NAN, inf = INFINITY, big = 1e9, huge = 1e300;
  struct Case {
    const char* name;
    Variadic f;
    std::vector<double> argv;
  };
  const std::vector<Case> cases = {
      {"rect nan", jsfx::gfx_rect, {nan, nan, 10, 10}},
      {"rect huge", jsfx::gfx_rect, {-huge, -huge, huge, huge, 0}},
      {"line nan", jsfx::gfx_line, {nan, 5, 20, nan}},
      {"line huge", jsfx::gfx_line, {-huge, 3, huge, 7}},
      {"circle huge", jsfx::gfx_circle, {50, big, big}},
      {"circle filled huge", jsfx::gfx_circle, {50, 30, big, 1}},
      {"circle inf", jsfx::gfx_circle, {inf, 30, 5}},
      {"arc angles", jsfx::gfx_arc, {50, 30, 10, -huge, huge}},
      {"roundrect huge", jsfx::gfx_roundrect, {-big, -big, 2 * big, 2 * big, big}},
      {"triangle", jsfx::gfx_triangle, {nan, 0, huge, -huge, 5, inf}},
      {"gradrect", jsfx::gfx_gradrect, {-huge, nan, huge, huge, 1, 1, 1, 1, huge}},
      {"hq line", jsfx::gfx_hq_line, {nan, 0, 50, 50, 3}},
      {"hq line huge", jsfx::gfx_hq_line, {-huge, 30, huge, 31, 3}},
      {"hq arc", jsfx::gfx_hq_arc, {50, 30, big, 0, 1, 2, 1}},
      {"hq arc nan", jsfx::gfx_hq_arc, {50, 30, 10, nan, 1, 2, 1}},
      {"hq rrect", jsfx::gfx_hq_rrect, {-huge, -huge, inf, huge, 5}},
      {"hq disc", jsfx::gfx_hq_disc, {50, 30, big}},
      {"hq disc nan", jsfx::gfx_hq_disc, {nan, 30, 10}},
      {"hq area", jsfx::gfx_hq_area, {nan, nan, huge, nan, nan}},
  };
  for (bool hq : {false, true}) {
    program.gfx_hq = hq;
    for (const Case& c : cases) {
      context.beginFrame(program, 101, 61, 1.0);
      // The built-in gets a copy of the case's numbers, so any value it writes through its
      // pointers stays out of the case list.
      std::vector<double> v = c.argv;
      std::vector<double*> p;
      for (double& x : v) p.push_back(&x);
      c.f(&program, int(p.size()), p.data());
      context.endFrame();
      EXPECT_TRUE(paddingUntouched()) << c.name << " hq " << hq;
    }
  }
}

TEST_F(BuiltinFixture, GetcharReadsKeysAndTheQueue) {
  context.pushChar('x');
  context.pushChar('y');
  context.setKeyDown(65, true);
  // Whole-number codes are floored, so 65.9 asks about key 65, which is down, and 66 is not down.
  // The codes 0 and -1 each take the next queued character in push order. NaN gives 0.
  const std::pair<double, double> cases[] = {
      {65536, 7}, {65.9, 1}, {66, 0}, {0, 'x'}, {-1, 'y'}, {NAN, 0}};
  for (const auto& [c, expected] : cases) {
    double v = c;
    EXPECT_EQ(jsfx::gfx_getchar(&program, &v), expected) << c;
  }
  context.setKeyDown(65, false);
  double k = 65;
  EXPECT_EQ(jsfx::gfx_getchar(&program, &k), 0);
}

TEST_F(BuiltinFixture, GetdropfileCopiesAndClears) {
  // The results show the rules: with a dropped file, index 0 returns 1, and writes the path into
  // string 5 when that slot is given. An unknown string slot still returns 1. Index 1 past the
  // list and index -1 return 0, and -1 also empties the list.
  EXPECT_EQ(call(jsfx::gfx_getdropfile, {0}), 0);
  context.droppedFiles = {"/tmp/one.wav"};
  EXPECT_EQ(call(jsfx::gfx_getdropfile, {0, 5}), 1);
  {
    // readString is called inside a StringAccess scope, the same way the menu text is written
    // below.
    jsfx::StringAccess access(&program);
    EXPECT_EQ(*program.readString(5), "/tmp/one.wav");
  }
  EXPECT_EQ(call(jsfx::gfx_getdropfile, {0, -5e9}), 1);  // no such string: still found
  EXPECT_EQ(call(jsfx::gfx_getdropfile, {1}), 0);
  EXPECT_EQ(call(jsfx::gfx_getdropfile, {-1}), 0);
  EXPECT_TRUE(context.droppedFiles.empty());
  EXPECT_EQ(call(jsfx::gfx_getdropfile, {}), 0);
}

// The callback receives the slot's text and the pen floored to whole pixels (12.9 becomes 12), and
// its return value of 2 is passed back. An empty string, an unknown slot and a null callback each
// return 0 without a call.
TEST_F(BuiltinFixture, ShowmenuAsksTheViewOnlyWithText) {
  int calls = 0;
  std::string seen;
  context.menuCallback = [&](const char* menu, int x, int y) {
    ++calls;
    seen = std::string(menu) + "@" + std::to_string(x) + "," + std::to_string(y);
    return 2;
  };
  {
    jsfx::StringAccess access(&program);
    *program.writableString(1) = "one|two";
  }
  program.gfx_x = 12.9;
  program.gfx_y = 3;
  EXPECT_EQ(call(jsfx::gfx_showmenu, {1}), 2);
  EXPECT_EQ(seen, "one|two@12,3");
  EXPECT_EQ(call(jsfx::gfx_showmenu, {2}), 0);  // empty slot string
  EXPECT_EQ(call(jsfx::gfx_showmenu, {-5e9}), 0);
  EXPECT_EQ(calls, 1);
  context.menuCallback = nullptr;
  EXPECT_EQ(call(jsfx::gfx_showmenu, {1}), 0);
}

TEST_F(BuiltinFixture, SetcursorStoresTheId) {
  // 32512.7 truncates to 32512. With no arguments, the stored id stays as it was.
  call(jsfx::gfx_setcursor, {32512.7, 5});
  EXPECT_EQ(program.cursorId, 32512);
  call(jsfx::gfx_setcursor, {});
  EXPECT_EQ(program.cursorId, 32512);
}

}  // namespace
