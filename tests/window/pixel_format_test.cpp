// Our pixels in the layouts displays want.

#include "window/pixel_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using window::PixelOrder;

// Only the first pixel's four bytes are compared; its top byte is 0x00, yet the alpha position
// comes out 0xFF in every order.
TEST(PixelFormat, CopiesIntoEachByteOrderWithOpaqueAlpha) {
  struct Case {
    PixelOrder order;
    std::vector<uint8_t> bytes;  // of the pixel 0x00112233
  };
  const Case cases[] = {
      {PixelOrder::ARGB, {0xFF, 0x11, 0x22, 0x33}},
      {PixelOrder::RGBA, {0x11, 0x22, 0x33, 0xFF}},
      {PixelOrder::ABGR, {0xFF, 0x33, 0x22, 0x11}},
      {PixelOrder::BGRA, {0x33, 0x22, 0x11, 0xFF}},
  };
  const uint32_t pixels[] = {0x00112233u, 0x80445566u};
  for (const Case& c : cases) {
    std::vector<uint8_t> out(8, 0);
    window::copyPixels(pixels, 2, c.order, out.data());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), c.bytes) << int(c.order);
    // The alpha byte sits first when the expected bytes begin with 0xFF and last otherwise.
    EXPECT_EQ(out[c.bytes[0] == 0xFF ? 0 : 3], 0xFF) << "the frame buffer's alpha never shows";
  }
}

// Masks of whole bytes in either position, combined with the byte order, pick one of the four
// orders; masks that are not whole bytes give nullopt.
TEST(PixelFormat, FindsTheOrderOfATrueColourVisual) {
  struct Case {
    uint32_t red, green, blue;
    bool msbFirst;
    std::optional<PixelOrder> order;
  };
  const Case cases[] = {
      {0xFF0000, 0x00FF00, 0x0000FF, false, PixelOrder::BGRA},  // the usual little-endian X
      {0xFF0000, 0x00FF00, 0x0000FF, true, PixelOrder::ARGB},
      {0x0000FF, 0x00FF00, 0xFF0000, false, PixelOrder::RGBA},
      {0x0000FF, 0x00FF00, 0xFF0000, true, PixelOrder::ABGR},
      {0xF800, 0x07E0, 0x001F, false, std::nullopt},  // 16-bit colour
  };
  for (const Case& c : cases)
    EXPECT_EQ(window::pixelOrderFor(c.red, c.green, c.blue, c.msbFirst), c.order) << c.red;
}

// Each channel scaled to its bits with rounding, the bits around them set, bytes in order.
TEST(PixelFormat, WritesEveryTrueColourLayout) {
  struct Case {
    const char* name;
    window::PixelFormat format;
    std::vector<uint8_t> bytes;  // of the pixels 0x00FF8001 and 0x00000000
  };
  const Case cases[] = {
      // 5-6-5: 0xFF -> 31, 0x80 -> 32 (of 63), 0x01 -> 0.
      {"16-bit", {16, 0xF800, 0x07E0, 0x001F, false, 32}, {0x00, 0xFC, 0x00, 0x00}},
      {"16-bit, most significant first", {16, 0xF800, 0x07E0, 0x001F, true, 32},
       {0xFC, 0x00, 0x00, 0x00}},
      // 5-5-5 in 16 bits: the top bit is outside the masks.
      {"15-bit", {16, 0x7C00, 0x03E0, 0x001F, false, 32}, {0x00, 0xFE, 0x00, 0x80}},
      // 10-bit channels: 0xFF -> 1023, 0x80 -> 514, 0x01 -> 4; the top two bits set.
      {"30-bit", {32, 0x3FF00000, 0x000FFC00, 0x000003FF, false, 32},
       {0x04, 0x08, 0xF8, 0xFF, 0x00, 0x00, 0x00, 0xC0}},
      {"24 bits a pixel", {24, 0xFF0000, 0x00FF00, 0x0000FF, false, 32},
       {0x01, 0x80, 0xFF, 0x00, 0x00, 0x00}},
      {"the usual 32-bit layout", {}, {0x01, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF}},
  };
  const uint32_t pixels[] = {0x80FF8001u, 0x00000000u};
  for (const Case& c : cases) {
    // ASSERT stops the test at once, so a writer is only built for a format that canWrite accepts.
    ASSERT_TRUE(window::canWrite(c.format)) << c.name;
    const window::PixelWriter writer(c.format);
    // Bytes a pixel times two pixels: 24 bits give 6 bytes, packed with no padding between pixels.
    const size_t bytes = size_t(c.format.bitsPerPixel / 8) * 2;
    // Filled with 0x55 so that any byte the writer skips shows up in the comparison.
    std::vector<uint8_t> out(bytes, 0x55);
    writer.write(pixels, 2, out.data());
    EXPECT_EQ(out, c.bytes) << c.name;
  }
}

TEST(PixelFormat, RowsArePaddedAndOnlyTrueColourLayoutsAreWritten) {
  const window::PixelFormat f16{16, 0xF800, 0x07E0, 0x001F, false, 32};
  // Rows are padded to a multiple of four bytes: 3 pixels of 2 bytes are 6, padded to 8, and 4
  // pixels are exactly 8.
  EXPECT_EQ(f16.rowBytes(3), 8u);
  EXPECT_EQ(f16.rowBytes(4), 8u);
  const window::PixelFormat f24{24, 0xFF0000, 0x00FF00, 0x0000FF, false, 32};
  // 5 pixels of 3 bytes are 15, padded to 16; the default 32-bit format needs no padding, so 5
  // pixels give 20.
  EXPECT_EQ(f24.rowBytes(5), 16u);
  EXPECT_EQ(window::PixelFormat{}.rowBytes(5), 20u);

  struct Case {
    const char* name;
    window::PixelFormat format;
  };
  // The refused cases are no masks at all, a mask whose bits are not contiguous, masks sharing bit
  // 0x0400, a mask above bit 15 of a 16-bit pixel, and a size that is not a whole number of bytes.
  const Case refused[] = {
      {"no masks (a palette)", {8, 0, 0, 0, false, 32}},
      {"a mask with a gap", {16, 0xF801, 0x07E0, 0x001E, false, 32}},
      {"overlapping masks", {16, 0xFC00, 0x07E0, 0x001F, false, 32}},
      {"a mask outside the pixel", {16, 0x1F0000, 0x07E0, 0x001F, false, 32}},
      {"an odd pixel size", {12, 0xF00, 0x0F0, 0x00F, false, 32}},
  };
  for (const Case& c : refused) EXPECT_FALSE(window::canWrite(c.format)) << c.name;
}

}  // namespace
