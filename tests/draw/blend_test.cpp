// The blend modes of the drawing kit: one table of colour, destination, weight and result.

#include "draw/blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// One row of the table: destination is the pixel before the blend, colour the source, alpha the
// float weight, and expected the pixel afterwards.
struct BlendCase {
  const char* name;
  int mode;
  uint32_t destination;
  uint32_t colour;
  float alpha;
  uint32_t expected;
};

// Worked rows: "add half" adds half of 0x80, which is 0x40, to each 0x10 byte, giving 0x50;
// "multiply" scales the destination's 0x80 bytes by the colour's 0xFF, 0x00 and 0x80 over 255,
// giving 0x80, 0x00 and 0x40; "copy half" mixes 0 and 0xFF at weight 128 of 256 and comes out at
// 0x7F, not 0x80.
const BlendCase kBlendCases[] = {
    {"copy opaque", draw::kModeCopy, 0xFF102030, 0x80405060, 1.0f, 0x80405060},
    {"copy half mixes every byte", draw::kModeCopy, 0x00000000, 0xFFFFFFFF, 0.5f, 0x7F7F7F7F},
    {"copy above one is opaque", draw::kModeCopy, 0x00000000, 0x11223344, 7.0f, 0x11223344},
    {"copy zero alpha keeps", draw::kModeCopy, 0x12345678, 0xFFFFFFFF, 0.0f, 0x12345678},
    {"copy NaN alpha keeps", draw::kModeCopy, 0x12345678, 0xFFFFFFFF, NAN, 0x12345678},
    {"unknown mode blends as copy", 0x7F, 0x00000000, 0x11223344, 1.0f, 0x11223344},
    {"add saturates", draw::kModeAdd, 0xFFF0F0F0, 0xFF202020, 1.0f, 0xFFFFFFFF},
    {"add half", draw::kModeAdd, 0x00101010, 0x00808080, 0.5f, 0x00505050},
    {"add over white stays white", draw::kModeAdd, 0xFFFFFFFF, 0xFF808080, 1.0f, 0xFFFFFFFF},
    {"multiply", draw::kModeMultiply, 0xFF808080, 0xFFFF0080, 1.0f, 0xFF800040},
    {"dodge brightens", draw::kModeDodge, 0xFF404040, 0xFF808080, 1.0f, 0xFF808080},
    {"dodge full colour", draw::kModeDodge, 0xFF010000, 0xFFFF0000, 1.0f, 0xFFFF0000},
    {"overlay dark and light", draw::kModeOverlay, 0xFF40C000, 0xFF808080, 1.0f, 0xFF40C100},
    {"hsv neutral keeps", draw::kModeHsvAdjust, 0x80C08040, 0x00008080, 1.0f, 0x80C08040},
    {"hsv zero saturation greys", draw::kModeHsvAdjust, 0x80FF0000, 0x00000080, 1.0f, 0x80FFFFFF},
    {"hsv half turn", draw::kModeHsvAdjust, 0xFFFF0000, 0x00808080, 1.0f, 0xFF00FFFF},
};

class BlendTable : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendTable, GivesTheExpectedPixel) {
  const BlendCase& c = GetParam();
  uint32_t pixel = c.destination;
  draw::blendPixel(&pixel, c.colour, c.alpha, c.mode);
  EXPECT_EQ(pixel, c.expected) << std::hex << pixel;
  // A span of one gives the same pixel as the single blend.
  uint32_t spanPixel = c.destination;
  // The span form takes an integer weight from alphaWeight, so every row, including NaN and 7.0,
  // also checks that alphaWeight agrees with blendPixel's own handling of alpha.
  draw::blendSpan256(&spanPixel, 1, c.colour, draw::alphaWeight(c.alpha), c.mode);
  EXPECT_EQ(spanPixel, c.expected) << std::hex << spanPixel;
}

INSTANTIATE_TEST_SUITE_P(Modes, BlendTable, ::testing::ValuesIn(kBlendCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Weights run from 0 to 256, with 256 fully opaque: infinity clamps to 256, while NaN and anything
// at or below zero give 0.
TEST(AlphaWeight, RoundsAndDropsNonPositiveAndNaN) {
  EXPECT_EQ(draw::alphaWeight(1.0f), 256);
  EXPECT_EQ(draw::alphaWeight(0.5f), 128);
  EXPECT_EQ(draw::alphaWeight(0.0f), 0);
  EXPECT_EQ(draw::alphaWeight(-1.0f), 0);
  EXPECT_EQ(draw::alphaWeight(NAN), 0);
  EXPECT_EQ(draw::alphaWeight(INFINITY), 256);
}

// The row fast path against blending pixel by pixel, the way glyphs were composited one
// pixel at a time: bit-identical for every mode and weight text is drawn with, for rows of
// every length around the four-pixel steps and coverage with gaps, partial and full pixels.
TEST(CoverageRow, MatchesBlendingPixelByPixel) {
  // A fixed seed makes every run draw the same rows, so a failure reproduces.
  std::mt19937 random(11);
  const int modes[] = {draw::kModeCopy, draw::kModeAdd, draw::kModeDodge, draw::kModeMultiply,
                       draw::kModeOverlay, draw::kModeHsvAdjust, 0x7F,
                       draw::kModeCopy | draw::kUseSourceAlpha};
  const int weights[] = {0, 1, 2, 77, 128, 129, 230, 255, 256};
  for (int mode : modes)
    for (int weight : weights)
      for (int length = 0; length <= 37; ++length)
        for (int round = 0; round < 4; ++round) {
          std::vector<uint8_t> coverage(static_cast<size_t>(length));
          for (uint8_t& c : coverage) {
            const uint32_t r = random();
            // A quarter of the pixels get no coverage, a quarter get full coverage, and the rest
            // get a value taken from bits 8 to 15.
            c = r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : uint8_t(r >> 8);  // gaps, solid, edges
          }
          // One extra pixel on each side: the row is written from offset one, so a write past
          // either end changes a neighbour and fails the comparison.
          std::vector<uint32_t> pixels(static_cast<size_t>(length) + 2);
          for (uint32_t& p : pixels) p = random();
          const uint32_t colour = random();
          std::vector<uint32_t> expected = pixels;
          for (int i = 0; i < length; ++i) {
            if (!coverage[size_t(i)]) continue;
            // The reference weight: adding the top bit stretches coverage 0..255 to 0..256 (255
            // becomes 256 and 128 becomes 129), then the weight scales it with rounding; weight 77
            // at coverage 128 gives (77 * 129 + 128) >> 8 = 39, and weight 256 at coverage 255
            // gives 256.
            const int w = (weight * (coverage[size_t(i)] + (coverage[size_t(i)] >> 7)) + 128) >> 8;
            if (w > 0) draw::blendPixel256(&expected[size_t(i) + 1], colour, w, mode);
          }
          draw::blendCoverageRow(pixels.data() + 1, coverage.data(), length, colour, weight, mode);
          ASSERT_EQ(pixels, expected) << "mode " << mode << " weight " << weight << " length "
                                      << length;  // the pixels on either side included
        }
}

}  // namespace
