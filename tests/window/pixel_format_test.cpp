// Copies of our pixels into the byte orders displays want.

#include "window/pixel_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using window::PixelOrder;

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
    EXPECT_EQ(out[c.bytes[0] == 0xFF ? 0 : 3], 0xFF) << "the frame buffer's alpha never shows";
  }
}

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

}  // namespace
