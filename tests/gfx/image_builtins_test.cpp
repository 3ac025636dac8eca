// The image built-ins on a program carrying the PNG fixtures: decoding every PNG kind, the
// embedded-file lookup, slot sizing, pixel reads, blits and their overlap guard, and running
// out of memory.

#include "jsfx/gfx/image_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "draw/blend.h"
#include "image_test_program.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "recording_canvas.h"
#include "tests/support/allocation_counter.h"

namespace {

using gfxtest::fixtureValue;
using gfxtest::ImageTestProgram;

// args() refills values and pointers on every call, so the returned pointers stay valid only until
// the next args() call.
struct ImageFixture : ::testing::Test {
  ImageTestProgram program;
  jsfx::GfxContext& context = program.context;
  std::vector<double> values;
  std::vector<double*> pointers;

  double** args(std::initializer_list<double> list) {
    values.assign(list);
    pointers.clear();
    for (double& v : values) pointers.push_back(&v);
    return pointers.data();
  }
  double blit(std::initializer_list<double> list) {
    return jsfx::gfx_blit(&program, int(list.size()), args(list));
  }
  double setimgdim(double image, double w, double h) {
    return jsfx::gfx_setimgdim(&program, &image, &w, &h);
  }
  double loadimg(double image, double file) { return jsfx::gfx_loadimg(&program, &image, &file); }
  // Dereferences the slot, so it must already have been made by setimgdim or loadimg.
  draw::Bitmap& image(int slot) { return *context.images[size_t(slot)]; }
  static uint32_t at(draw::Bitmap& b, int x, int y) { return b.pixels()[y * b.rowSpan() + x]; }
  uint32_t fb(int x, int y) { return at(context.framebuffer, x, y); }
  // Fills a slot (made w x h) with distinct opaque pixels.
  void pattern(int slot, int w, int h) {
    setimgdim(slot, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        image(slot).pixels()[y * image(slot).rowSpan() + x] = 0xFF000000u | uint32_t(x * 9) << 16 | uint32_t(y * 13) << 8 | uint32_t(x + y);
  }
};

// Packs four bytes into 0xAARRGGBB.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Fixtures 1..7 each load into slot 4. Grey kinds repeat channel 0 across red, green and blue, the
// palette kind cycles four entries by (x + y) % 4, and opaque kinds force alpha 255. Slot 4's
// bitmap is counted once per load.
TEST_F(ImageFixture, DecodesEveryPngKindToStraightRgba) {
  const uint32_t palette[4] = {argb(0, 255, 0, 0), argb(128, 0, 255, 0), argb(255, 0, 0, 255),
                               argb(255, 10, 20, 30)};
  auto v = fixtureValue;
  struct Case {
    double number;
    int width, height;
    std::function<uint32_t(int, int)> pixel;
  };
  const Case cases[] = {
      {1, 5, 3, [&](int x, int y) { return argb(v(x, y, 3), v(x, y, 0), v(x, y, 1), v(x, y, 2)); }},
      {2, 4, 3, [&](int x, int y) { return argb(255, v(x, y, 0), v(x, y, 1), v(x, y, 2)); }},
      {3, 4, 2, [&](int x, int y) { return argb(255, v(x, y, 0), v(x, y, 0), v(x, y, 0)); }},
      {4, 3, 2, [&](int x, int y) { return argb(v(x, y, 3), v(x, y, 0), v(x, y, 0), v(x, y, 0)); }},
      {5, 4, 2, [&](int x, int y) { return palette[(x + y) % 4]; }},
      {6, 3, 2, [&](int x, int y) { return argb(v(x, y, 3), v(x, y, 0), v(x, y, 1), v(x, y, 2)); }},
      {7, 9, 9, [&](int x, int y) { return argb(v(x, y, 3), v(x, y, 0), v(x, y, 1), v(x, y, 2)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gfxtest::kPngFixtures[int(c.number) - 1]);
    ASSERT_EQ(loadimg(4, c.number), 4);
    double w = 0, h = 0, slot = 4;
    jsfx::gfx_getimgdim(&program, &slot, &w, &h);
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(at(image(4), x, y), c.pixel(x, y)) << x << "," << y;
  }
  EXPECT_EQ(context.drawCounts[&image(4)], std::size(cases));
}

// Slot 2 first holds rgb.png. The corrupt inputs (wrong signature byte, only 40 bytes, scrambled
// image data, signature only), null or empty data, and slots 1024 and -1 each answer -1. Slot 2
// keeps its 4x3 pixels throughout.
TEST_F(ImageFixture, RefusesWhatDoesNotDecodeAndKeepsTheSlot) {
  ASSERT_EQ(loadimg(2, 2), 2);  // rgb.png, 4 x 3
  const std::vector<unsigned char> png = gfxtest::readFixture("rgb.png");
  std::vector<unsigned char> badSignature = png, truncated(png.begin(), png.begin() + 40),
                             badData = png;
  badSignature[1] = 'p';
  for (size_t i = 41; i < badData.size() - 12; ++i) badData[i] ^= 0x5A;  // inside IDAT
  const std::vector<unsigned char> signatureOnly(png.begin(), png.begin() + 8);
  const std::vector<unsigned char> cases[] = {badSignature, truncated, badData, signatureOnly};
  for (const auto& bytes : cases) EXPECT_EQ(context.loadPngImage(2, bytes.data(), bytes.size()), -1);
  EXPECT_EQ(context.loadPngImage(2, nullptr, 10), -1);
  EXPECT_EQ(context.loadPngImage(2, png.data(), 0), -1);
  EXPECT_EQ(context.loadPngImage(1024, png.data(), png.size()), -1);
  EXPECT_EQ(context.loadPngImage(-1, png.data(), png.size()), -1);
  EXPECT_EQ(image(2).width(), 4);
  EXPECT_EQ(at(image(2), 1, 1), argb(255, fixtureValue(1, 1, 0), fixtureValue(1, 1, 1), fixtureValue(1, 1, 2)));
}

TEST_F(ImageFixture, FindsEmbeddedFilesByNumberNameOrAnyPathEndingInTheName) {
  struct Case {
    double file;
    int expectedNumber;  // 0: none
  };
  // A string handle resolves to file 100 by its bare name, a Windows path, a folder path or the
  // full name, but not by the stem alone. Numbers must be exact entries, so 8 and 1.5 find
  // nothing.
  const Case cases[] = {
      {1, 1},           {7, 7},           {gfxtest::kKnobNumber, gfxtest::kKnobNumber},
      {8, 0},           {1.5, 0},         {-1, 0},  // -1 ends the table, it names nothing
      {gfxtest::kKnobName, 100},          {gfxtest::kKnobWindowsPath, 100},
      {gfxtest::kKnobFolders, 100},       {gfxtest::kKnobFullName, 100},
      {gfxtest::kKnobStem, 0},            {gfxtest::kEmptyName, 0},
      {gfxtest::kRgbName, 2},             {5000, 0},  // a handle that names no string
  };
  for (const Case& c : cases) {
    const jsfx::EmbeddedFile* found = program.findEmbeddedFile(c.file);
    EXPECT_EQ(found ? found->number : 0, c.expectedNumber) << c.file;
  }
  // loadimg uses the same lookup, and with no file table set every load answers -1.
  EXPECT_EQ(loadimg(0, gfxtest::kKnobWindowsPath), 0);
  EXPECT_EQ(loadimg(0, gfxtest::kKnobStem), -1);
  program.embeddedFiles = nullptr;
  EXPECT_EQ(loadimg(0, 1), -1);
}

TEST_F(ImageFixture, SetImgDimMakesResizesAndLimitsSlots) {
  struct Step {
    double image, w, h;
    double result;
    int width, height;
  };
  // The steps run in order on one slot. Making 100x50 answers 1 and the same size again answers 0,
  // while 3.9 truncates to slot 3. A width of 10000 clamps to 8192, and a negative width empties
  // the slot yet answers 1.
  const Step steps[] = {
      {3, 100, 50, 1, 100, 50},  {3, 100, 50, 0, 100, 50},  {3.9, 100, 51, 1, 100, 51},
      {3, 10000, 10, 1, 8192, 10}, {3, -5, 10, 1, 0, 0},    {3, 10, NAN, 0, 0, 0},
      {3, 0.5, 2, 0, 0, 0},      {1024, 10, 10, 0, 0, 0},   {-1, 10, 10, 0, 0, 0},
      {NAN, 10, 10, 0, 0, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(setimgdim(s.image, s.w, s.h), s.result) << s.image << " " << s.w << " " << s.h;
    double slot = s.image, w = -1, h = -1;
    jsfx::gfx_getimgdim(&program, &slot, &w, &h);
    EXPECT_EQ(w, s.width);
    EXPECT_EQ(h, s.height);
  }
  // Slot 1024 is rejected rather than clamped, so slot 1023 is never made.
  EXPECT_EQ(context.images[1023], nullptr);
}

TEST_F(ImageFixture, GetPixelReadsTheTargetAsFractions) {
  // gfx_x 3.7 truncates to column 3. 0x33, 0x66 and 0x99 over 255 give 0.2, 0.4 and 0.6, and the
  // result is the pointer to r.
  program.gfx_x = 3.7;
  program.gfx_y = 2;
  context.framebuffer.pixels()[2 * context.framebufferRowSpan() + 3] = 0xFF336699;
  double r = -1, g = -1, b = -1;
  EXPECT_EQ(jsfx::gfx_getpixel(&program, &r, &g, &b), &r);
  EXPECT_DOUBLE_EQ(r, 0.2);
  EXPECT_DOUBLE_EQ(g, 0.4);
  EXPECT_DOUBLE_EQ(b, 0.6);
  // A column outside the buffer writes zeros, while an empty dest slot leaves the outputs
  // untouched.
  program.gfx_x = 16;  // outside
  jsfx::gfx_getpixel(&program, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0.0);
  r = g = b = -1;
  program.gfx_dest = 9;  // an empty slot: nothing written
  jsfx::gfx_getpixel(&program, &r, &g, &b);
  EXPECT_EQ(r, -1);
}

TEST_F(ImageFixture, BlitDefaultsAndRotationThreshold) {
  gfxtest::RecordingCanvas canvas;
  context.canvas = &canvas;
  pattern(0, 4, 3);
  program.gfx_x = 2;
  program.gfx_y = 1;
  // Each blit answers its first argument as given, so 0.5 comes back as 0.5. A rotation of 1e-10
  // still records a scaledBlit, while 1e-8 records a rotatedBlit. Mode 6 removes both source alpha
  // and filtering, so the last call's flags are 0.
  EXPECT_EQ(blit({0, 2, 0}), 0);
  EXPECT_EQ(blit({0, 1, 1e-10, 1, 1, 2}), 0);  // srcw given: destw defaults to it
  EXPECT_EQ(blit({0, 1, 1e-8}), 0);
  program.gfx_mode = 6;  // ignore the source's alpha, no filtering
  EXPECT_EQ(blit({0.5, 1, 0, 0, 0, 4, 3, 5, 6, 7, 8}), 0.5);
  const int filteredAlpha = draw::kUseSourceAlpha | draw::kFilteredScaling;
  EXPECT_EQ(canvas.takeDrawCalls(),
            (std::vector<std::string>{
                "scaledBlit 2 1 8 6 0 0 4 3 1 " + std::to_string(filteredAlpha),
                "scaledBlit 2 1 2 3 1 1 2 3 1 " + std::to_string(filteredAlpha),
                "rotatedBlit 2 1 4 3 0 0 4 3 1e-08 1 " + std::to_string(filteredAlpha) + " 0 0",
                "scaledBlit 5 6 7 8 0 0 4 3 1 0"}));
  // No source, no destination, too few arguments: nothing drawn, the first argument back.
  EXPECT_EQ(blit({9, 1, 0}), 9);
  program.gfx_dest = 9;
  EXPECT_EQ(blit({0, 1, 0}), 0);
  EXPECT_EQ(jsfx::gfx_blit(&program, 2, args({3, 1})), 0);
  EXPECT_TRUE(canvas.takeDrawCalls().empty());
  // Restores the shared software canvas, since the local recording canvas goes out of scope with
  // the test.
  context.canvas = &draw::softwareCanvas();
}

TEST_F(ImageFixture, BlitScalesAndHonoursTheModeBits) {
  pattern(0, 2, 2);
  image(0).pixels()[1] = 0x00FFFFFF;  // (1, 0): transparent white
  program.gfx_x = 4;
  program.gfx_y = 3;
  // The blit lands at gfx_x, gfx_y (4,3). The transparent pixel (1,0) contributes nothing under
  // source alpha, so its block stays 0.
  program.gfx_mode = 4;  // unfiltered: each pixel becomes a 2 x 2 block
  blit({0, 2, 0});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t source = at(image(0), x / 2, y / 2);
      EXPECT_EQ(fb(4 + x, 3 + y), x / 2 == 1 && y / 2 == 0 ? 0u : source) << x << "," << y;
    }
  program.gfx_mode = 6;  // and ignoring the source's alpha copies the transparent pixel too
  blit({0, 2, 0});
  EXPECT_EQ(fb(6, 3), 0x00FFFFFFu);
}

// Every blit within one bitmap equals the same blit from an unchanged copy of the source.
TEST_F(ImageFixture, BlitWithinOneBitmapReadsAnUnchangedSource) {
  struct Case {
    const char* what;
    double dest;  // gfx_dest: an image slot or the frame buffer
    std::vector<double> args;  // the first argument is replaced by the source
  };
  const Case cases[] = {
      {"short form into itself", 0, {0, 2, 0}},
      {"overlapping rectangles", -1, {0, 1, 0, 0, 0, 10, 8, 3, 2}},
      {"fractional source offset", -1, {0, 1, 0, 2.5, 1.5, 9, 7, 4, 3}},
      {"scaled down", 0, {0, 0.5, 0, 0, 0, 12, 10, 1, 1}},
      {"turned", -1, {0, 1, 0.6, 0, 0, 12, 10, 2, 1}},
      // Rectangles apart, but the upright 2 x 12 destination turned flat covers the source.
      {"turned beyond its rectangle", -1, {0, 1, 1.5707963, 0, 0, 4, 4, 7, -2, 2, 12}},
  };
  // Runs the case's blit from source after putting the same pixels into the frame buffer and
  // slots 0 and 5; gives the destination's pixels.
  auto run = [&](const Case& c, double source) {
    // Both runs start from identical pixels in the frame buffer and slots 0 and 5, so slot 5
    // serves as an unchanged copy of the target.
    pattern(0, 16, 12);
    pattern(5, 16, 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x)
        context.framebuffer.pixels()[y * context.framebufferRowSpan() + x] = at(image(0), x, y);
    program.gfx_dest = c.dest;
    program.gfx_mode = 2;  // the frame buffer as source never uses alpha: match it
    program.gfx_x = 1;
    program.gfx_y = 2;
    std::vector<double> values = c.args;
    values[0] = source;
    std::vector<double*> argv;
    for (double& a : values) argv.push_back(&a);
    jsfx::gfx_blit(&program, int(argv.size()), argv.data());
    draw::Bitmap& target = c.dest < 0 ? context.framebuffer : image(0);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) pixels.push_back(at(target, x, y));
    return pixels;
  };
  // Blitting a bitmap onto itself must match blitting from its copy in slot 5.
  for (const Case& c : cases) EXPECT_EQ(run(c, c.dest), run(c, 5)) << c.what;
}

// While FailAllocations is in scope, making slot 6 answers 0 and loading slot 7 answers -1. Once
// slot 6 exists at 8x8, a failed grow or load leaves it 0 wide rather than keeping the old pixels.
TEST_F(ImageFixture, SlotsThatCannotGetMemoryAnswerFailure) {
  double made, loaded;
  {
    testing_support::FailAllocations fail;
    made = setimgdim(6, 64, 64);
    loaded = loadimg(7, 1);
  }
  EXPECT_EQ(made, 0);
  EXPECT_EQ(loaded, -1);
  ASSERT_EQ(setimgdim(6, 8, 8), 1);  // made now; growing it fails and leaves it empty
  {
    testing_support::FailAllocations fail;
    made = setimgdim(6, 64, 64);
    loaded = loadimg(6, 1);
  }
  EXPECT_EQ(made, 0);
  EXPECT_EQ(loaded, -1);
  EXPECT_EQ(image(6).width(), 0);
  EXPECT_EQ(loadimg(6, 1), 6);  // and works again once memory is back
}

// A bare program has no gfx context: setimgdim answers 0, loadimg -1 and blit 0. getimgdim returns
// the image pointer with zero sizes, and getpixel writes nothing.
TEST(ImageBuiltins, WithoutAContextNothingHappens) {
  testing_support::BareProgram program;
  double image = 0, w = 5, h = 5, file = 1, r = -1, g = -1, b = -1;
  EXPECT_EQ(jsfx::gfx_setimgdim(&program, &image, &w, &h), 0);
  EXPECT_EQ(jsfx::gfx_loadimg(&program, &image, &file), -1);
  EXPECT_EQ(jsfx::gfx_getimgdim(&program, &image, &w, &h), &image);
  EXPECT_EQ(w + h, 0);
  jsfx::gfx_getpixel(&program, &r, &g, &b);
  EXPECT_EQ(r, -1);
  double* argv[3] = {&image, &w, &h};
  EXPECT_EQ(jsfx::gfx_blit(&program, 3, argv), 0);
}

}  // namespace
