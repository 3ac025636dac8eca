// GfxContext: construction, the frame cycle, the lazy clear, colours, modes and targets.

#include "jsfx/gfx/gfx_context.h"

#include <gtest/gtest.h>

#include <cmath>

#include "demo_program.h"
#include "draw/blend.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "recording_canvas.h"
#include "tests/support/comma_locale.h"

namespace {

using jsfx::GfxContext;

// Fixture chaining program to context and context to canvas, so built-ins called on the program
// draw through the context and every canvas call lands in canvas.calls for the tests to compare.
struct ContextFixture : ::testing::Test {
  demo::DemoGain_Program program;
  GfxContext context;
  gfxtest::RecordingCanvas canvas;
  ContextFixture() {
    program.gfxContext = &context;
    context.canvas = &canvas;
  }
  // Indexes by the row span rather than the width, matching the buffer's own layout; valid only
  // after a beginFrame has given the buffer a size.
  uint32_t pixel(int x, int y) { return context.framebufferBits()[y * context.framebufferRowSpan() + x]; }
  // Calls gfx_rect through the variadic built-in form: four values, an array of pointers to them
  // and the count 4.
  void drawRect(double x, double y, double w, double h) {
    double args[] = {x, y, w, h};
    double* argv[] = {&args[0], &args[1], &args[2], &args[3]};
    jsfx::gfx_rect(&program, 4, argv);
  }
};

// A fresh context has no frame buffer yet, but every font slot already holds an object; a null
// argument to getChar answers 0.
TEST_F(ContextFixture, StartsWithEmptySlotsAndQueues) {
  EXPECT_EQ(context.images.size(), 1024u);
  EXPECT_EQ(context.fonts.size(), 128u);
  for (const auto& slot : context.fonts) ASSERT_NE(slot, nullptr);
  EXPECT_EQ(context.currentFontIndex, -1);
  EXPECT_EQ(context.windowState, 7);
  EXPECT_EQ(context.framebufferWidth(), 0);
  EXPECT_EQ(context.dummyBitmap.width(), 1);
  EXPECT_EQ(context.getChar(nullptr), 0.0);
}

// The first beginFrame replaces gfx_mode and gfx_r set beforehand with the defaults and sizes
// gfx_w/gfx_h from its arguments. It also drops the key state and chars queued before it.
TEST_F(ContextFixture, FirstFrameAppliesTheDefaultsAndForgetsEarlierKeys) {
  context.setKeyDown('a', true);
  context.pushChar('b');
  program.gfx_mode = 3;
  program.gfx_r = 0.2;
  context.beginFrame(program, 20, 10, 1.0);
  EXPECT_EQ(program.gfx_r, 1);
  EXPECT_EQ(program.gfx_g, 1);
  EXPECT_EQ(program.gfx_b, 1);
  EXPECT_EQ(program.gfx_a, 1);
  EXPECT_EQ(program.gfx_a2, 1);
  EXPECT_EQ(program.gfx_dest, -1);
  EXPECT_EQ(program.gfx_mode, 0);
  EXPECT_EQ(program.gfx_texth, 8);
  EXPECT_EQ(program.gfx_w, 20);
  EXPECT_EQ(program.gfx_h, 10);
  // 'a' was held down before the first frame, yet getChar('a') now answers 0, so the key-down
  // state did not survive.
  double key = 'a';
  EXPECT_EQ(context.getChar(&key), 0.0);
  EXPECT_TRUE(context.chars.empty());
  // Later frames keep colour and mode but reset dest and alphas.
  program.gfx_r = 0.3;
  program.gfx_mode = 1;
  program.gfx_dest = 5;
  program.gfx_a = 0.2;
  context.beginFrame(program, 20, 10, 1.0);
  EXPECT_EQ(program.gfx_r, 0.3);
  EXPECT_EQ(program.gfx_mode, 1);
  EXPECT_EQ(program.gfx_dest, -1);
  EXPECT_EQ(program.gfx_a, 1);
}

// On a resize the canvas log shows a black clear and then the clear colour (0x0000FF read as
// 0xFF0000 = 16711680). framebufferCleared is set, so the frame's first draw does not clear a
// second time.
TEST_F(ContextFixture, ResizeClearsToBlackThenTheClearColourAndCountsAsCleared) {
  program.gfx_clear = 0x0000FF;  // red in JSFX order
  context.beginFrame(program, 8, 4, 1.0);
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"clear 0", "clear 16711680"}));
  EXPECT_TRUE(context.framebufferCleared);
  canvas.calls.clear();
  drawRect(0, 0, 1, 1);
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"fillRect 0 0 1 1"}));  // no second clear
  // (5,3) lies outside the 1x1 rect, so it still shows the clear colour: 0x00FF0000, with zero
  // alpha.
  EXPECT_EQ(pixel(5, 3), 0x00FF0000u);
}

// At an unchanged size beginFrame defers the clear. The first draw of the frame issues exactly one
// clear before its own fill, and later draws in that frame issue none.
TEST_F(ContextFixture, LazyClearHappensOnTheFirstDrawOfAFrameOnly) {
  program.gfx_clear = 0x0000FF;
  context.beginFrame(program, 8, 4, 1.0);
  drawRect(0, 0, 2, 2);
  context.endFrame();
  canvas.calls.clear();
  context.beginFrame(program, 8, 4, 1.0);  // same size: nothing cleared yet
  EXPECT_TRUE(canvas.calls.empty());
  EXPECT_FALSE(context.framebufferCleared);
  // Still opaque white from the previous frame's 2x2 rect in the default colour, so beginFrame
  // left the pixels alone.
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);
  drawRect(4, 0, 1, 1);
  drawRect(5, 0, 1, 1);
  EXPECT_EQ(canvas.calls,
            (std::vector<std::string>{"clear 16711680", "fillRect 4 0 1 1", "fillRect 5 0 1 1"}));
  EXPECT_EQ(pixel(0, 0), 0x00FF0000u);
}

// A negative gfx_clear never clears, so rects from consecutive frames accumulate. With gfx_clear 0
// and no drawing, the lazy clear never fires and the pixels survive; only the change from 8 to 9
// wide wipes them.
TEST_F(ContextFixture, NegativeClearAccumulatesAndAnEmptyFrameKeepsPixels) {
  program.gfx_clear = -1;
  context.beginFrame(program, 8, 4, 1.0);
  drawRect(0, 0, 1, 1);
  context.endFrame();
  context.beginFrame(program, 8, 4, 1.0);
  drawRect(1, 0, 1, 1);
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(1, 0), 0xFFFFFFFFu);
  program.gfx_clear = 0;
  context.beginFrame(program, 8, 4, 1.0);  // draws nothing: last frame's pixels stay
  context.endFrame();
  EXPECT_EQ(pixel(1, 0), 0xFFFFFFFFu);
  context.beginFrame(program, 9, 4, 1.0);  // a resize clears
  // After the resize both the black clear and the clear with gfx_clear 0 write 0.
  EXPECT_EQ(pixel(1, 0), 0u);
}

// A 2^20 x 2^20 request is refused without an exception: the buffer stays 0 wide with null bits,
// and both a rect and an hq disc run against it without writing. The next 8x4 frame sizes
// normally, so the refusal leaves no lasting state.
TEST_F(ContextFixture, AFrameBufferThatCannotGrowStaysEmptyAndDrawsNothing) {
  context.beginFrame(program, 1 << 20, 1 << 20, 1.0);  // 2^40 pixels: refused, not thrown
  EXPECT_EQ(context.framebufferWidth(), 0);
  EXPECT_EQ(context.framebufferBits(), nullptr);
  drawRect(0, 0, 10, 10);
  double args[] = {5, 5, 4};
  double* argv[] = {&args[0], &args[1], &args[2]};
  jsfx::gfx_hq_disc(&program, 3, argv);
  context.endFrame();
  context.beginFrame(program, 8, 4, 1.0);  // a later frame of a sane size works again
  EXPECT_EQ(context.framebufferWidth(), 8);
}

// While gfx_ext_retina is 0, beginFrame leaves it at 0. Once it is nonzero, beginFrame writes the
// scale into it. A non-positive scale (-1) is still written to gfx_ext_retina, but retinaScale
// falls back to 1.
TEST_F(ContextFixture, RetinaFollowsTheScaleOnlyWhenPositive) {
  context.beginFrame(program, 4, 4, 2.0);
  EXPECT_EQ(program.gfx_ext_retina, 0);
  program.gfx_ext_retina = 1;
  context.beginFrame(program, 4, 4, 2.0);
  EXPECT_EQ(program.gfx_ext_retina, 2.0);
  EXPECT_EQ(context.retinaScale, 2.0);
  context.beginFrame(program, 4, 4, -1.0);
  EXPECT_EQ(context.retinaScale, 1.0);
  EXPECT_EQ(program.gfx_ext_retina, -1.0);
}

// Chars 0..299 are pushed and the queue keeps 256 by dropping the oldest, so the first survivor is
// 300 - 256 = 44. Popping with 0 gives 44, and the next call gives 45.
TEST_F(ContextFixture, KeyQueueKeepsTheNewest256) {
  for (int i = 0; i < 300; ++i) context.pushChar(i);
  EXPECT_EQ(context.chars.size(), 256u);
  double pop = 0;
  EXPECT_EQ(context.getChar(&pop), 44);
  double minusOne = -1;
  EXPECT_EQ(context.getChar(&minusOne), 45);
}

// Each channel is scaled by 255 and truncated, then clamped to 0..255: 0.999 gives 254.7 and so
// 254; 0.5 gives 127.5 and so 127; NaN gives 0; infinity gives 255. gfx_r fills bits 16-23 and
// gfx_a2 fills bits 24-31.
TEST(ContextColour, BytesAreTruncatedAndClamped) {
  demo::DemoGain_Program program;
  const std::pair<double, uint32_t> cases[] = {
      {1.5, 255}, {-0.2, 0}, {0.999, 254}, {NAN, 0}, {1.0, 255}, {0.5, 127}, {INFINITY, 255}};
  for (const auto& [value, byte] : cases) {
    program.gfx_r = value;
    program.gfx_g = program.gfx_b = program.gfx_a2 = 0;
    // The other channels are zero, so the packed colour is exactly the tested byte shifted into
    // place.
    EXPECT_EQ(GfxContext::currentColor(program), byte << 16) << value;
    program.gfx_r = 0;
    program.gfx_a2 = value;
    EXPECT_EQ(GfxContext::currentColor(program), byte << 24) << value;
  }
}

// From the table: mode value 1 selects blend 1, and a high nibble of 3 or 5 replaces it while 6
// does not. Value 2 removes source alpha, value 4 removes filtering, and a frame-buffer source
// never gets source alpha. NaN reads as mode 0.
TEST(ContextModes, BlendAndBlitModesFollowGfxMode) {
  demo::DemoGain_Program program;
  struct Case {
    double mode;
    int blend;
    int blitFromImage;
    int blitFromFramebuffer;
  };
  const int alpha = draw::kUseSourceAlpha, filter = draw::kFilteredScaling;
  const Case cases[] = {
      {0, 0, alpha | filter, filter},
      {1, 1, 1 | alpha | filter, 1 | filter},
      {2, 0, filter, filter},
      {4, 0, alpha, 0},
      {0x30, 3, 3 | alpha | filter, 3 | filter},
      {0x60, 0, alpha | filter, filter},
      {0x61, 1, 1 | alpha | filter, 1 | filter},
      {0x56, 5, 5, 5},
      {NAN, 0, alpha | filter, filter},
      {1e300, 1, 1, 1},  // saturates to 0x7FFFFFFF: bits 2 and 4 set
  };
  for (const Case& c : cases) {
    program.gfx_mode = c.mode;
    EXPECT_EQ(jsfx::gfxBlendMode(program), c.blend) << c.mode;
    EXPECT_EQ(jsfx::gfxBlitMode(program, false), c.blitFromImage) << c.mode;
    EXPECT_EQ(jsfx::gfxBlitMode(program, true), c.blitFromFramebuffer) << c.mode;
  }
}

// Any dest above -2 and below 0, including -0.0001, selects the frame buffer, while -2 and below
// give null. Non-negative values truncate to a slot (3.7 gives slot 3); empty slots, 1024 and
// above, NaN and infinity give null.
TEST(ContextTarget, EveryKindOfIndex) {
  GfxContext context;
  context.images[3] = std::make_unique<draw::Bitmap>();
  context.images[1023] = std::make_unique<draw::Bitmap>();
  const std::pair<double, draw::Bitmap*> cases[] = {
      {-1, &context.framebuffer},          {-1.5, &context.framebuffer},
      {-1.999, &context.framebuffer},      {-0.0001, &context.framebuffer},
      {-2, nullptr},                       {-1e300, nullptr},
      {NAN, nullptr},                      {3.7, context.images[3].get()},
      {3, context.images[3].get()},        {0, nullptr},
      {1023.9, context.images[1023].get()}, {1024, nullptr},
      {1e300, nullptr},                    {INFINITY, nullptr},
  };
  for (const auto& [dest, expected] : cases) EXPECT_EQ(context.targetBitmap(dest, true), expected) << dest;
  // A recording that is not live draws into the dummy bitmap; reads still see the real one.
  context.openCache = std::make_unique<jsfx::GfxCache>();
  EXPECT_EQ(context.targetBitmap(-1, true), &context.dummyBitmap);
  EXPECT_EQ(context.targetBitmap(-1, false), &context.framebuffer);
  EXPECT_EQ(context.targetBitmap(-2, true), nullptr);
  context.openCache->live = true;
  EXPECT_EQ(context.targetBitmap(-1, true), &context.framebuffer);
}

// Arguments are printed with round-trip precision, so 0.1 appears as 0.10000000000000001, followed
// by rgba, mode, dest, x and y. An empty name with no arguments still yields "()".
TEST(ContextTrace, LineHoldsTheArgumentsAndTheGfxState) {
  demo::DemoGain_Program program;
  program.gfx_r = 1;
  program.gfx_g = 0.5;
  program.gfx_a = 1;
  program.gfx_dest = -1;
  program.gfx_x = 3;
  program.gfx_y = 4;
  double a = 1, b = 0.1;
  double* args[] = {&a, &b};
  EXPECT_EQ(jsfx::gfxTraceLine("gfx_rect", 2, args, program),
            "gfx_rect(1, 0.10000000000000001) rgba=1,0.5,0,1 mode=0 dest=-1 x=3 y=4\n");
  EXPECT_EQ(jsfx::gfxTraceLine("", 0, nullptr, program),
            "() rgba=1,0.5,0,1 mode=0 dest=-1 x=3 y=4\n");
}

// The line is built while the comma locale is in force and compared after it ends; numbers must
// keep a dot. A fresh program contributes zeros everywhere, including dest 0.
TEST(ContextTrace, NumbersStayInCFormUnderACommaLocale) {
  demo::DemoGain_Program program;
  program.gfx_x = 2.5;
  double a = 0.25;
  double* args[] = {&a};
  std::string line;
  {
    const testing_support::CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale available";
    line = jsfx::gfxTraceLine("gfx_x", 1, args, program);
  }
  EXPECT_EQ(line, "gfx_x(0.25) rgba=0,0,0,0 mode=0 dest=0 x=2.5 y=0\n");
}

// The low byte becomes red, the next green and the third blue, giving 0x00RRGGBB with zero alpha.
// Fractions are dropped first: 0x123456 + 0.9 reads as 0x123456 and gives 0x00563412.
TEST(ContextClearColour, ReadsBlueGreenRedOrder) {
  EXPECT_EQ(jsfx::gfxClearColor(0x0000FF), 0x00FF0000u);
  EXPECT_EQ(jsfx::gfxClearColor(0xFF0000), 0x000000FFu);
  EXPECT_EQ(jsfx::gfxClearColor(0x00FF00), 0x0000FF00u);
  EXPECT_EQ(jsfx::gfxClearColor(0x123456 + 0.9), 0x00563412u);
}

// A NaN input widens the box to -2^30 on the left and 2^30 at the bottom, while huge finite
// coordinates clamp to plus or minus 1e9.
TEST(ContextBounds, WidenedAndExclusive) {
  const jsfx::CacheRect r = jsfx::callBounds(10.5, 20, 5, 2.2, 1);
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 13);
  EXPECT_EQ(r.bottom, 22);
  const jsfx::CacheRect all = jsfx::callBounds(NAN, 0, 0, 0, 0);
  EXPECT_EQ(all.left, -1073741824);
  EXPECT_EQ(all.bottom, 1073741824);
  const jsfx::CacheRect huge = jsfx::callBounds(-1e300, 0, 1e300, 0, 0);
  EXPECT_EQ(huge.left, -1000000000);
  EXPECT_EQ(huge.right, 1000000000);
}

// Reading index 1 succeeds, while indices 2 and -1 fail; by the end of these reads the list is
// empty.
TEST(ContextInput, DroppedFilesAndWindowState) {
  GfxContext context;
  context.droppedFiles = {"/a.wav", "/b.wav"};
  std::string out;
  EXPECT_TRUE(context.droppedFile(1, &out));
  EXPECT_EQ(out, "/b.wav");
  EXPECT_FALSE(context.droppedFile(2, &out));
  EXPECT_FALSE(context.droppedFile(-1, &out));
  EXPECT_TRUE(context.droppedFiles.empty());
  // getChar with 65536 answers the window state instead of a key: 7 at first, then the bits set by
  // setWindowState.
  double state = 65536;
  EXPECT_EQ(context.getChar(&state), 7);
  context.setWindowState(true, false, true);
  EXPECT_EQ(context.getChar(&state), 1 | 2 | 8);
  double w = -1, h = -1;
  // An empty slot reports width 0; once the slot is sized 5x6, imageSize returns those dimensions.
  context.imageSize(3, &w, &h);
  EXPECT_EQ(w, 0);
  context.images[3] = std::make_unique<draw::Bitmap>();
  context.images[3]->resize(5, 6);
  context.imageSize(3, &w, &h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 6);
}

}  // namespace
