#pragma once
// Blend modes of the drawing kit and the per-pixel blend every primitive goes through.
//
// A mode value is the combine mode in its low byte (kModeMask) plus flag bits that only the
// image copy uses (kUseSourceAlpha, kFilteredScaling). Pixels are 0xAARRGGBB; every channel,
// alpha included, is combined the same way. With c the colour's channel, d the destination's,
// k = round(a * 256) the weight of the alpha a in 0..1 and r the mode's result, the pixel
// becomes d + (r - d) * k / 256 (truncated toward zero), except for copy and add:
//   copy     (d * (256 - k) + c * k) / 256, rounded down
//   add      d + c * k / 256 (rounded down), saturated at 255
//   dodge    r = min(255, d * 255 / (255 - c)) (255 when c is 255 and d is not 0)
//   multiply r = d * c / 255
//   overlay  r = 2 * d * c / 255 when d < 128, else 255 - 2 * (255 - d) * (255 - c) / 255
//   hsv      the destination's hue turns by R / 256 of a circle, its saturation is scaled by
//            G / 128 and its value by B / 128 (so 0x00008080 changes nothing); alpha byte kept
// The mode results themselves are truncated toward zero.

#include <cstdint>

namespace draw {

enum BlendMode : int {
  kModeCopy = 0,
  kModeAdd = 1,
  kModeDodge = 2,
  kModeMultiply = 3,
  kModeOverlay = 4,
  kModeHsvAdjust = 5,
};
constexpr int kModeMask = 0xFF;
constexpr int kUseSourceAlpha = 0x10000;
constexpr int kFilteredScaling = 0x100;

// Blends one colour into *pixel with alpha in 0..1 (values outside are clamped; NaN and
// alpha <= 0 leave the pixel unchanged). Unknown combine modes blend as copy.
void blendPixel(uint32_t* pixel, uint32_t colour, float alpha, int mode);

// Copy at weight k (1..256) in two lanes of a 32-bit word (red and blue, then alpha and
// green): (d * (256 - k) + c * k) / 256 per channel; no lane carries into the next.
inline uint32_t mixCopy(uint32_t d, uint32_t c, uint32_t k) {
  const uint32_t keep = 256 - k;
  const uint32_t rb = (((d & 0x00FF00FFu) * keep + (c & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu;
  const uint32_t ag =
      ((((d >> 8) & 0x00FF00FFu) * keep + ((c >> 8) & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu;
  return rb | (ag << 8);
}

// blendPixel256 for every mode; the inline copy path below keeps per-pixel callers cheap.
void blendPixelAnyMode(uint32_t* pixel, uint32_t colour, int weight, int mode);

// The same with an integer weight 0..256 (256 = fully opaque).
inline void blendPixel256(uint32_t* pixel, uint32_t colour, int weight, int mode) {
  if ((mode & kModeMask) == kModeCopy && weight > 0) {
    *pixel = weight >= 256 ? colour : mixCopy(*pixel, colour, uint32_t(weight));
    return;
  }
  blendPixelAnyMode(pixel, colour, weight, mode);
}

// Sets count pixels to colour.
void fillPixels(uint32_t* pixels, int count, uint32_t colour);

// Blends a run of count pixels with one weight.
void blendSpan256(uint32_t* pixels, int count, uint32_t colour, int weight, int mode);

// The weight of a pixel covered coverage/255 by a shape drawn at weight: coverage 0..255 is
// taken as 0..256, so full coverage keeps the whole weight.
inline int coverageWeight256(int weight, uint8_t coverage) {
  return (weight * (coverage + (coverage >> 7)) + 128) >> 8;
}

// Blends count pixels, pixel i at coverageWeight256(weight, coverage[i]) (weight 0..256):
// the same pixels as blendPixel256 one by one, four at a time for copy. Glyph rows go here.
void blendCoverageRow(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t colour,
                      int weight, int mode);

// Integer weight 0..256 of an alpha: trunc(alpha * 256 + 0.5), 0 for NaN and alpha <= 0.
int alphaWeight(float alpha);

}  // namespace draw
