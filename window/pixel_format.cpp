// Pixel conversions for the window backends.

#include "window/pixel_format.h"

namespace window {
namespace {

// Returns 32 for an empty mask. Example: 0xF800 gives 11.
int lowestBit(uint32_t mask) {
  int shift = 0;
  while (shift < 32 && (mask & (1u << shift)) == 0) ++shift;
  return shift;
}

int bitCount(uint32_t mask) {
  int count = 0;
  // Each step clears the lowest set bit, so the loop runs once per set bit.
  for (; mask != 0; mask &= mask - 1) ++count;
  return count;
}

// A run of 1 to 16 set bits with nothing set around it.
bool isChannelMask(uint32_t mask) {
  if (mask == 0) return false;
  // Shifted down, a contiguous run is all ones from bit 0, and adding 1 then shares no bit with
  // it. Example: 0x07E0 gives 0x3F, and 0x3F & 0x40 is 0, so it passes; 0x0500 gives 5, and 5 & 6
  // is 4, so it fails.
  const uint32_t run = mask >> lowestBit(mask);
  return (run & (run + 1)) == 0 && bitCount(mask) <= 16;
}

// The 256 values of an 8-bit channel rounded to the bits of mask and shifted into it.
void fillChannel(uint32_t mask, uint32_t* table) {
  const int shift = lowestBit(mask);
  const uint32_t top = mask >> shift;
  // Rounds to the nearest level. Example: mask 0xF800 has top 31 and shift 11; v = 128 gives (3968
  // + 127) / 255 = 16, and v = 255 gives 31.
  for (uint32_t v = 0; v < 256; ++v) table[v] = ((v * top + 127) / 255) << shift;
}

}  // namespace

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
  // Only 8-bit masks with green in the middle byte can be copied byte for byte.
  if (greenMask != 0x00FF00u) return std::nullopt;
  // The unused byte takes the alpha place: the top byte of the 32-bit value.
  if (redMask == 0xFF0000u && blueMask == 0x0000FFu)
    return mostSignificantFirst ? PixelOrder::ARGB : PixelOrder::BGRA;
  if (redMask == 0x0000FFu && blueMask == 0xFF0000u)
    return mostSignificantFirst ? PixelOrder::ABGR : PixelOrder::RGBA;
  return std::nullopt;
}

size_t PixelFormat::rowBytes(int width) const {
  // A pad of zero or less counts as whole bytes. Example: width 3 at 24 bits with a pad of 32
  // gives 72 bits, rounded up to 96, which is 12 bytes.
  const size_t padBits = size_t(scanlinePad > 0 ? scanlinePad : 8);
  const size_t bits = size_t(width > 0 ? width : 0) * size_t(bitsPerPixel);
  return (bits + padBits - 1) / padBits * padBits / 8;
}

bool canWrite(const PixelFormat& f) {
  const int bpp = f.bitsPerPixel;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (f.scanlinePad != 8 && f.scanlinePad != 16 && f.scanlinePad != 32) return false;
  // The shift is done in 64 bits so that 32 bits per pixel does not shift a 32-bit value by its
  // full width.
  const uint64_t pixel = (uint64_t(1) << bpp) - 1;
  for (uint32_t mask : {f.redMask, f.greenMask, f.blueMask})
    if (!isChannelMask(mask) || (mask & ~pixel) != 0) return false;
  return (f.redMask & f.greenMask) == 0 && (f.redMask & f.blueMask) == 0 &&
         (f.greenMask & f.blueMask) == 0;
}

PixelWriter::PixelWriter(const PixelFormat& format)
    : format_(format), bytesPerPixel_(format.bitsPerPixel / 8) {
  // Other depths, or 32-bit masks that pixelOrderFor rejects, take the table path in write.
  if (format.bitsPerPixel == 32)
    order_ = pixelOrderFor(format.redMask, format.greenMask, format.blueMask,
                           format.mostSignificantFirst);
  const uint32_t pixel = uint32_t((uint64_t(1) << format.bitsPerPixel) - 1);
  // Bits outside all three masks are set to 1. Example: 32 bits with the default masks gives
  // 0xFF000000, which reads as opaque alpha.
  unused_ = pixel & ~(format.redMask | format.greenMask | format.blueMask);
  fillChannel(format.redMask, red_);
  fillChannel(format.greenMask, green_);
  fillChannel(format.blueMask, blue_);
}

void PixelWriter::write(const uint32_t* in, int count, uint8_t* out) const {
  if (order_) {
    copyPixels(in, count, *order_, out);
    return;
  }
  const int n = bytesPerPixel_;
  const bool msbFirst = format_.mostSignificantFirst;
  for (int i = 0; i < count; ++i, out += n) {
    const uint32_t p = in[i];
    const uint32_t v = unused_ | red_[(p >> 16) & 0xFF] | green_[(p >> 8) & 0xFF] | blue_[p & 0xFF];
    // Example: at two bytes with the most significant first, out[0] gets v >> 8 and out[1] gets
    // the low byte; otherwise the low byte comes first.
    for (int b = 0; b < n; ++b) out[b] = uint8_t(v >> (8 * (msbFirst ? n - 1 - b : b)));
  }
}

}  // namespace window
