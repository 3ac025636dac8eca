#pragma once
// The byte orders a display may want 32-bit pixels in, and the copy of our 0xAARRGGBB pixels
// into one of them. The frame buffer's alpha never reaches the screen: it is written as 0xFF.

#include <cstdint>
#include <optional>

namespace window {

// Byte order in memory, first byte first.
enum class PixelOrder { ARGB, RGBA, ABGR, BGRA };

// Copies count pixels into out (4 bytes each) in order, alpha replaced by 0xFF.
void copyPixels(const uint32_t* in, int count, PixelOrder order, uint8_t* out);

// The order of a 32-bit true-colour format with 8-bit channels, from its red and blue masks
// and whether the display stores the most significant byte first; none for anything else.
std::optional<PixelOrder> pixelOrderFor(uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                        bool mostSignificantFirst);

}  // namespace window
