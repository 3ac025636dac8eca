// Pixel byte-order copies for the window backends.

#include "window/pixel_format.h"

namespace window {

void copyPixels(const uint32_t* in, int count, PixelOrder order, uint8_t* out) {
  for (int i = 0; i < count; ++i, out += 4) {
    const uint32_t p = in[i];
    const uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
    switch (order) {
      case PixelOrder::ARGB: out[0] = 0xFF; out[1] = r; out[2] = g; out[3] = b; break;
      case PixelOrder::RGBA: out[0] = r; out[1] = g; out[2] = b; out[3] = 0xFF; break;
      case PixelOrder::ABGR: out[0] = 0xFF; out[1] = b; out[2] = g; out[3] = r; break;
      case PixelOrder::BGRA: out[0] = b; out[1] = g; out[2] = r; out[3] = 0xFF; break;
    }
  }
}

std::optional<PixelOrder> pixelOrderFor(uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                        bool mostSignificantFirst) {
  if (greenMask != 0x00FF00u) return std::nullopt;
  // The unused byte takes the alpha place: the top byte of the 32-bit value.
  if (redMask == 0xFF0000u && blueMask == 0x0000FFu)
    return mostSignificantFirst ? PixelOrder::ARGB : PixelOrder::BGRA;
  if (redMask == 0x0000FFu && blueMask == 0xFF0000u)
    return mostSignificantFirst ? PixelOrder::ABGR : PixelOrder::RGBA;
  return std::nullopt;
}

}  // namespace window
