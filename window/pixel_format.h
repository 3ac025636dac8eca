#pragma once
// The pixel layouts a true-colour display may want, and the conversion of our 0xAARRGGBB
// pixels into them. The frame buffer's alpha never reaches the screen: every bit of a pixel
// outside its colour masks is written as 1 (an alpha byte reads opaque).

#include <cstddef>
#include <cstdint>
#include <optional>

namespace window {

// Byte order in memory of a 32-bit pixel with 8-bit channels, first byte first.
enum class PixelOrder { ARGB, RGBA, ABGR, BGRA };

// Copies count pixels into out (4 bytes each) in order, alpha replaced by 0xFF.
void copyPixels(const uint32_t* in, int count, PixelOrder order, uint8_t* out);

// The order of a 32-bit true-colour format with 8-bit channels, from its red and blue masks
// and whether the display stores the most significant byte first; none for anything else.
std::optional<PixelOrder> pixelOrderFor(uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                        bool mostSignificantFirst);

// One pixel of a true-colour display: its size, where red, green and blue lie in it, the
// byte order in memory and how rows are padded.
struct PixelFormat {
  int bitsPerPixel = 32;
  uint32_t redMask = 0xFF0000u, greenMask = 0x00FF00u, blueMask = 0x0000FFu;
  bool mostSignificantFirst = false;
  int scanlinePad = 32;  // each row takes a whole number of this many bits

  // Bytes of a row of width pixels, padding included.
  size_t rowBytes(int width) const;
};

// Whether PixelWriter can write format: 8, 16, 24 or 32 bits per pixel, a pad of 8, 16 or 32
// bits, and three disjoint runs of 1 to 16 bits inside the pixel.
bool canWrite(const PixelFormat& format);

// Writes pixels in one format, each channel rounded to the bits of its mask.
class PixelWriter {
 public:
  // format must pass canWrite.
  explicit PixelWriter(const PixelFormat& format);
  const PixelFormat& format() const { return format_; }
  // Writes count pixels into out, format().bitsPerPixel / 8 bytes each.
  void write(const uint32_t* in, int count, uint8_t* out) const;

 private:
  PixelFormat format_;
  std::optional<PixelOrder> order_;  // 8-bit channels of 32-bit pixels: bytes copied as they are
  int bytesPerPixel_;
  uint32_t unused_;  // the bits outside the colour masks
  uint32_t red_[256], green_[256], blue_[256];  // each 8-bit value, scaled and in place
};

}  // namespace window
