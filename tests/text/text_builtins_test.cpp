// The text built-ins on a program with a gfx context: fonts, drawing, measuring, numbers.
#include "jsfx/gfx/text_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo_program.h"
#include "font/font.h"
#include "jsfx/gfx/font_settings.h"
#include "jsfx/gfx/gfx_context.h"
#include "tests/support/comma_locale.h"

namespace {

using jsfx::GfxContext;

struct TextFixture : ::testing::Test {
  demo::DemoGain_Program program;
  GfxContext context;
  TextFixture() {
    program.gfxContext = &context;
    // The second frame keeps the size, so the frame buffer is cleared lazily by a draw.
    context.beginFrame(program, 320, 120, 1.0);
    context.beginFrame(program, 320, 120, 1.0);
  }
  // A string slot holding text; returns its handle.
  double str(const std::string& text) {
    const double handle = double(nextSlot++);
    *program.writableString(handle) = text;
    return handle;
  }
  double setfont(std::vector<double> args) {
    std::vector<double*> refs;
    for (double& a : args) refs.push_back(&a);
    return jsfx::gfx_setfont(&program, int(refs.size()), refs.data());
  }
  double drawstr(std::vector<double> args) {
    std::vector<double*> refs;
    for (double& a : args) refs.push_back(&a);
    return jsfx::gfx_drawstr(&program, int(refs.size()), refs.data());
  }
  std::pair<double, double> measurestr(double handle, double w = -1, double h = -1) {
    jsfx::gfx_measurestr(&program, &handle, &w, &h);
    return {w, h};
  }
  const jsfx::FontSlot& slot(int index) { return *context.fonts[size_t(index)]; }
  int nextSlot = 0;
};

TEST(FontSettings, ReadsQualityAndKWithSafeFallbacks) {
  const struct {
    const char* quality;
    const char* k;
    int expectedQuality;
    double expectedK;
  } cases[] = {
      {nullptr, nullptr, 4, 0.95}, {"3", "0", 3, 0.0},       {"5", "1.25", 5, 1.25},
      {"x", "abc", 0, 0.0},        {nullptr, "nan", 4, 0.95}, {nullptr, "inf", 4, 0.95},
      {nullptr, "-inf", 4, 0.95},  {nullptr, "1e999", 4, 0.95},
  };
  for (const auto& c : cases) {
    const jsfx::FontSettings s = jsfx::fontSettingsFrom(c.quality, c.k);
    EXPECT_EQ(s.quality, c.expectedQuality) << (c.quality ? c.quality : "unset");
    EXPECT_EQ(s.k, c.expectedK) << (c.k ? c.k : "unset");
  }
}

TEST(FontSettings, RequestHeightFollowsK) {
  const struct {
    int size;
    double k;
    int height;
  } cases[] = {
      {14, 0.95, -13},  // lround(13.3)
      {10, 0.95, -10},  // lround(9.5)
      {14, 0.0, 14},    // K = 0: the size is a cell height
      {14, -1.0, 14},
      {0, 0.95, -1},    // at least one pixel
      {-20, 0.95, -1},
      {2147483647, 0.95, -1000000000},  // kept in range; the font layer caps it further
      {2147483647, 1e300, -1000000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jsfx::fontRequestHeight(c.size, c.k), c.height) << c.size << " " << c.k;
}

TEST_F(TextFixture, SetFontDefinesAndSelectsASlot) {
  EXPECT_EQ(setfont({1, str("Arial"), 14}), 1);
  EXPECT_EQ(context.currentFontIndex, 0);
  EXPECT_EQ(program.gfx_texth, 14);
  ASSERT_NE(context.currentFont(), nullptr);
  EXPECT_EQ(context.currentFont()->metrics().emPixels, 13);  // -lround(14 * 0.95)
  EXPECT_EQ(slot(0).face, "Arial");
  EXPECT_EQ(slot(0).height, 14);

  // Selecting by index alone keeps the definition; the 8 x 8 font for 0, 129 and unused slots.
  EXPECT_EQ(setfont({0}), 1);
  EXPECT_EQ(context.currentFontIndex, -1);
  EXPECT_EQ(program.gfx_texth, 8);
  EXPECT_EQ(setfont({1.9}), 1);
  EXPECT_EQ(context.currentFontIndex, 0);
  EXPECT_EQ(program.gfx_texth, 14);
  for (double index : {129.0, 5.0, -3.0, std::nan("")}) {
    EXPECT_EQ(setfont({index}), 1) << index;
    EXPECT_EQ(context.currentFontIndex, -1) << index;
    EXPECT_EQ(program.gfx_texth, 8) << index;
  }
  EXPECT_EQ(setfont({}), 1);
  EXPECT_EQ(context.currentFont(), nullptr);
}

TEST_F(TextFixture, SetFontDefaultsFaceAndSize) {
  EXPECT_EQ(setfont({2, str("")}), 1);
  EXPECT_EQ(slot(1).face, "Arial");
  EXPECT_EQ(slot(1).size, 10);
  EXPECT_EQ(setfont({3, 5000, 12}), 1);  // a handle that names no string
  EXPECT_EQ(slot(2).face, "Arial");
  EXPECT_EQ(setfont({4, str(std::string(300, 'x')), 12}), 1);
  EXPECT_EQ(slot(3).face.size(), 127u);
  EXPECT_EQ(setfont({5, str("Arial"), 0}), 1);  // size 0 still gives a one-pixel height
  EXPECT_EQ(slot(4).height, 1);
}

TEST_F(TextFixture, SetFontReadsFlagLetters) {
  constexpr int32_t kBold = 0x1000000, kItalic = 0x2000000, kUnderline = 0x4000000;
  const struct {
    double value;
    int32_t flags;
  } cases[] = {
      {'B' * 256.0 + 'I', kBold | kItalic},  // 'BI'
      {'b' * 256.0 + 'i', kBold | kItalic},  // 'bi'
      {66, kBold},                           // 'B'
      {0x4200, kBold},                       // 'B' above a zero byte
      {'U', kUnderline},
      {'M', 0x40},
      {'Y', 0x3},
      {'q', 0},
      {-5, 0},
      {std::nan(""), 0},
      {1e20, 0},  // all ones: no byte is a letter
  };
  int index = 10;
  for (const auto& c : cases) {
    EXPECT_EQ(setfont({double(index), str("Arial"), 12, c.value}), 1) << c.value;
    EXPECT_EQ(slot(index - 1).flags, c.flags) << c.value;
    ++index;
  }
  ASSERT_NE(context.currentFont(), nullptr);
}

TEST_F(TextFixture, SetFontRecreatesOnlyWhenTheDefinitionChanges) {
  const double arial = str("Arial");
  setfont({1, arial, 14});
  const font::Font* first = slot(0).font.get();
  const uint64_t generation = context.fontGeneration;
  setfont({1, arial, 14});
  setfont({1, str("Arial"), 14.7});
  EXPECT_EQ(slot(0).font.get(), first);
  EXPECT_EQ(context.fontGeneration, generation);
  setfont({1, arial, 20});
  EXPECT_EQ(context.fontGeneration, generation + 1);
  EXPECT_EQ(context.currentFont()->metrics().emPixels, 19);
}

TEST_F(TextFixture, DefiningAFontMakesAnOpenRecordingLive) {
  context.openCache = std::make_unique<jsfx::GfxCache>();
  const double arial = str("Arial");
  setfont({1, arial, 14});
  EXPECT_TRUE(context.openCache->live);
  context.openCache->live = false;
  setfont({1, arial, 14});  // the same definition: nothing to make
  EXPECT_FALSE(context.openCache->live);
}

// The state a failed definition leaves: the slot keeps its face with height 0.
TEST_F(TextFixture, AFailedSlotAnswersZeroAndKeepsTheSelection) {
  setfont({2, str("Arial"), 12});
  jsfx::FontSlot& failed = *context.fonts[6];
  failed.face = "Arial";
  failed.size = 12;
  failed.height = 0;
  EXPECT_EQ(setfont({7}), 0);
  EXPECT_EQ(context.currentFontIndex, 1);
  EXPECT_EQ(program.gfx_texth, 12);
  EXPECT_EQ(setfont({7, str("Arial"), 12}), 0);  // same definition: not retried
  EXPECT_EQ(setfont({7, str("Arial"), 13}), 1);  // a new definition succeeds
  EXPECT_EQ(context.currentFontIndex, 6);
  EXPECT_EQ(program.gfx_texth, 13);
}

TEST_F(TextFixture, HugeSizesAreCapped) {
  EXPECT_EQ(setfont({1, str("Arial"), 1e12}), 1);
  ASSERT_NE(context.currentFont(), nullptr);
  EXPECT_EQ(context.currentFont()->metrics().emPixels, font::kMaxPixelHeight);
  program.gfx_x = 0, program.gfx_y = 0;
  drawstr({str("Big")});
  EXPECT_GT(program.gfx_x, 100);
}

TEST_F(TextFixture, DrawStrMovesThePenAndDrawsIntoTheFrame) {
  program.gfx_x = 10, program.gfx_y = 20;
  const double handle = str("ab");
  EXPECT_EQ(drawstr({handle}), handle);
  EXPECT_EQ(program.gfx_x, 26);
  EXPECT_EQ(program.gfx_y, 20);
  EXPECT_TRUE(context.framebufferCleared);
  bool drawn = false;
  for (int x = 10; x < 26; ++x) drawn |= context.framebuffer.view().row(22)[x] != 0;
  EXPECT_TRUE(drawn);

  // A fractional pen is floored; the last line's top becomes gfx_y.
  program.gfx_x = 5.7, program.gfx_y = 1.2;
  drawstr({str("x\nyz")});
  EXPECT_EQ(program.gfx_x, 21);
  EXPECT_EQ(program.gfx_y, 9);

  // With a font the pen ends after the last line's advance.
  setfont({1, str("Arial"), 14});
  program.gfx_x = 3, program.gfx_y = 4;
  drawstr({str("Gain")});
  EXPECT_EQ(program.gfx_x, 3 + context.currentFont()->textWidth("Gain", 4));
  EXPECT_EQ(program.gfx_y, 4);
}

TEST_F(TextFixture, DrawStrTakesTheBoxOnlyWithAllThreeExtras) {
  const double text = str("abc");
  program.gfx_x = 100, program.gfx_y = 10;
  drawstr({text, 1, 200, 50});
  EXPECT_EQ(program.gfx_x, 138 + 24);  // centred in 100..200
  program.gfx_x = 100;
  drawstr({text, 1, 200});  // two extras are ignored: drawn at the pen, unclipped
  EXPECT_EQ(program.gfx_x, 124);
  program.gfx_x = 100;
  drawstr({text, 0x1000 | 2, 200, 50});  // bits outside the placement set are dropped
  EXPECT_EQ(program.gfx_x, 176 + 24);
}

TEST_F(TextFixture, NothingHappensWithoutATargetOrText) {
  program.gfx_dest = -2;
  program.gfx_x = 7, program.gfx_y = 9;
  drawstr({str("abc")});
  EXPECT_EQ(program.gfx_x, 7);
  EXPECT_EQ(measurestr(str("abc"), 1, 2), std::make_pair(1.0, 2.0));
  program.gfx_dest = -1;
  drawstr({str("")});
  EXPECT_EQ(program.gfx_x, 7);
  EXPECT_FALSE(context.framebufferCleared);
  EXPECT_EQ(measurestr(str(""), 1, 2), std::make_pair(1.0, 2.0));

  demo::DemoGain_Program alone;  // no context at all
  double handle = 0, w = 3, h = 4;
  EXPECT_EQ(jsfx::gfx_setfont(&alone, 0, nullptr), 0);
  EXPECT_EQ(jsfx::gfx_measurestr(&alone, &handle, &w, &h), &handle);
  EXPECT_EQ(w, 3);
}

TEST_F(TextFixture, MeasureStrNeitherClearsNorMovesThePen) {
  program.gfx_x = 4, program.gfx_y = 6;
  EXPECT_EQ(measurestr(str("a\tb")), std::make_pair(56.0, 8.0));
  EXPECT_EQ(measurestr(str("\nb")), std::make_pair(8.0, 16.0));
  EXPECT_EQ(program.gfx_x, 4);
  EXPECT_FALSE(context.framebufferCleared);
  // A handle that names no string measures "<bad string>".
  EXPECT_EQ(measurestr(5000).first, 12 * 8);
}

TEST_F(TextFixture, DrawNumberFormatsWithLimitedDigits) {
  const struct {
    double n, digits;
    const char* text;
  } cases[] = {
      {3.14159, 2, "3.14"},
      {3.14159, 20, "3.1415900000000001"},  // limited to 16 decimals
      {3.14159, -1, "3"},
      {2.5, 0.4, "2"},
      {-7, 1.5, "-7.00"},
      {1, std::nan(""), "1"},
  };
  for (const auto& c : cases) {
    program.gfx_x = 0, program.gfx_y = 30;
    double n = c.n, digits = c.digits;
    EXPECT_EQ(jsfx::gfx_drawnumber(&program, &n, &digits), &n);
    EXPECT_EQ(program.gfx_x, 8.0 * std::string(c.text).size()) << c.text;
    EXPECT_EQ(program.gfx_y, 30);
  }
}

// A host may switch the process to a comma-decimal locale; the drawn number keeps its point.
TEST_F(TextFixture, DrawNumberIgnoresTheHostsLocale) {
  const auto frame = [this] {
    const draw::BitmapView v = context.framebuffer.view();
    return std::vector<uint32_t>(v.pixels, v.pixels + size_t(v.rowSpan) * size_t(v.height));
  };
  const auto drawText = [&](const char* text) {
    context.beginFrame(program, 320, 120, 1.0);
    program.gfx_x = 4, program.gfx_y = 4;
    drawstr({str(text)});
    return frame();
  };
  program.gfx_a = 1;
  const std::vector<uint32_t> point = drawText("2.5"), comma = drawText("2,5");
  ASSERT_NE(point, comma);  // the two texts are told apart by their pixels
  std::vector<uint32_t> number;
  {
    const testing_support::CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale available";
    context.beginFrame(program, 320, 120, 1.0);
    program.gfx_x = 4, program.gfx_y = 4;
    double n = 2.5, digits = 1;
    jsfx::gfx_drawnumber(&program, &n, &digits);
    number = frame();
  }
  EXPECT_EQ(number, point);
}

TEST_F(TextFixture, RussianTextDrawsRealGlyphs) {
  setfont({1, str("Arial"), 16});
  program.gfx_x = 0, program.gfx_y = 0;
  drawstr({str("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82")});  // six Cyrillic letters
  EXPECT_GT(program.gfx_x, 40);
  int covered = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) covered += context.framebuffer.view().row(y)[x] != 0;
  EXPECT_GT(covered, 30);
}

}  // namespace
