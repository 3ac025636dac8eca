// PNG images held in memory, decoded to 8-bit RGBA for the image slots.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jsfx {

// One decoded image: every format becomes 8-bit RGBA with straight alpha (16-bit channels
// keep their high byte; grey and RGB get alpha 255), rows top first. Any thread.
class DecodedPng {
 public:
  // Decodes data; ok() is false when the bytes do not start with the PNG signature, are
  // longer than the decoder can take or do not decode.
  DecodedPng(const uint8_t* data, size_t size);
  ~DecodedPng();
  DecodedPng(const DecodedPng&) = delete;
  DecodedPng& operator=(const DecodedPng&) = delete;

  bool ok() const { return rgba_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Pixel (x, y) of a decoded image as 0xAARRGGBB.
  uint32_t pixel(int x, int y) const {
    const uint8_t* p = rgba_ + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }

 private:
  uint8_t* rgba_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// True when data starts with the 8-byte PNG signature.
bool hasPngSignature(const uint8_t* data, size_t size);

}  // namespace jsfx
