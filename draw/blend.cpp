// The per-pixel blend of the drawing kit (formulas in blend.h).

#include "draw/blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace draw {

namespace {

int channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFFu); }

// Mixes the result r into the destination d by weight 1..256 (k = 256 gives r).
int mix(int d, int r, int k) { return d + (r - d) * k / 256; }

template <typename Combine>
uint32_t perChannel(uint32_t dst, uint32_t colour, int weight, Combine combine) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = channel(dst, shift);
    out |= uint32_t(mix(d, combine(d, channel(colour, shift)), weight)) << shift;
  }
  return out;
}

int dodge(int d, int c) {
  if (c >= 255) return d ? 255 : 0;
  return std::min(255, d * 255 / (255 - c));
}

int overlay(int d, int c) {
  return d < 128 ? 2 * d * c / 255 : 255 - 2 * (255 - d) * (255 - c) / 255;
}

// Turns the destination's hue by R / 256 of a circle and scales its saturation by G / 128
// and its value by B / 128; the alpha byte is kept.
uint32_t hsvAdjusted(uint32_t dst, uint32_t colour) {
  const float r = float(channel(dst, 16)) / 255.0f, g = float(channel(dst, 8)) / 255.0f,
              b = float(channel(dst, 0)) / 255.0f;
  const float maxc = std::max({r, g, b}), minc = std::min({r, g, b});
  float v = maxc, s = maxc > 0 ? (maxc - minc) / maxc : 0.0f, h = 0.0f;
  if (maxc > minc) {
    const float delta = maxc - minc;
    if (maxc == r) h = (g - b) / delta;
    else if (maxc == g) h = 2.0f + (b - r) / delta;
    else h = 4.0f + (r - g) / delta;
    h /= 6.0f;
  }
  h += float(channel(colour, 16)) / 256.0f;
  h -= std::floor(h);
  s = std::min(1.0f, s * float(channel(colour, 8)) / 128.0f);
  v = std::min(1.0f, v * float(channel(colour, 0)) / 128.0f);
  const float h6 = h * 6.0f;
  const int sector = std::min(5, int(h6));
  const float f = h6 - float(sector);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  float rr = v, gg = t, bb = p;
  switch (sector) {
    case 0: rr = v; gg = t; bb = p; break;
    case 1: rr = q; gg = v; bb = p; break;
    case 2: rr = p; gg = v; bb = t; break;
    case 3: rr = p; gg = q; bb = v; break;
    case 4: rr = t; gg = p; bb = v; break;
    default: rr = v; gg = p; bb = q; break;
  }
  auto byte = [](float x) { return uint32_t(std::min(255.0f, std::max(0.0f, x * 255.0f))); };
  return (dst & 0xFF000000u) | byte(rr) << 16 | byte(gg) << 8 | byte(bb);
}

}  // namespace

int alphaWeight(float alpha) {
  if (!(alpha > 0)) return 0;
  if (alpha >= 1) return 256;
  return int(alpha * 256.0f + 0.5f);
}

void blendPixelAnyMode(uint32_t* pixel, uint32_t colour, int weight, int mode) {
  if (weight <= 0) return;
  if (weight > 256) weight = 256;
  const uint32_t d = *pixel;
  switch (mode & kModeMask) {
    case kModeAdd: {
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8)
        out |= uint32_t(std::min(255, channel(d, shift) + weight * channel(colour, shift) / 256))
               << shift;
      *pixel = out;
      return;
    }
    case kModeDodge: *pixel = perChannel(d, colour, weight, dodge); return;
    case kModeMultiply:
      *pixel = perChannel(d, colour, weight, [](int a, int c) { return a * c / 255; });
      return;
    case kModeOverlay: *pixel = perChannel(d, colour, weight, overlay); return;
    case kModeHsvAdjust: {
      const uint32_t r = hsvAdjusted(d, colour);
      *pixel = perChannel(d, r, weight, [](int, int c) { return c; });
      return;
    }
    default: {
      if (weight >= 256) {
        *pixel = colour;
        return;
      }
      *pixel = mixCopy(d, colour, uint32_t(weight));
      return;
    }
  }
}

void blendPixel(uint32_t* pixel, uint32_t colour, float alpha, int mode) {
  blendPixel256(pixel, colour, alphaWeight(alpha), mode);
}

void fillPixels(uint32_t* pixels, int count, uint32_t colour) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i c = _mm_set1_epi32(int(colour));
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), c);
#endif
  for (; i < count; ++i) pixels[i] = colour;
}

void blendSpan256(uint32_t* pixels, int count, uint32_t colour, int weight, int mode) {
  if (weight <= 0 || count <= 0) return;
  if (weight > 256) weight = 256;
  const int combine = mode & kModeMask;
  const bool copy = combine == kModeCopy || combine > kModeHsvAdjust;
  if (copy && weight >= 256) {
    fillPixels(pixels, count, colour);
    return;
  }
  int i = 0;
  if (copy) {
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: c * k + d * (256 - k) is a weighted mean of two
    // bytes times 256, so it never exceeds 65280 and fits its lane.
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(short(256 - weight));
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
    const __m128i ck = _mm_mullo_epi16(c16, _mm_set1_epi16(short(weight)));
    for (; i + 4 <= count; i += 4) {
      __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
      const __m128i d = _mm_loadu_si128(at);
      const __m128i lo = _mm_srli_epi16(
          _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), ck), 8);
      const __m128i hi = _mm_srli_epi16(
          _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), ck), 8);
      _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) pixels[i] = mixCopy(pixels[i], colour, uint32_t(weight));
    return;
  }
  if (combine == kModeAdd) {
    // Each channel adds c * k / 256, saturating.
    uint32_t addend = 0;
    for (int shift = 0; shift < 32; shift += 8)
      addend |= uint32_t(weight * channel(colour, shift) / 256) << shift;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi32(int(addend));
    for (; i + 4 <= count; i += 4) {
      __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
      _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), a));
    }
#endif
    for (; i < count; ++i) blendPixel256(&pixels[i], colour, weight, mode);
    return;
  }
  for (; i < count; ++i) blendPixel256(&pixels[i], colour, weight, mode);
}

#if defined(__SSE2__)
namespace {

// Copy of one colour into four pixels at four coverages: (d * (256 - w) + c * w) / 256 per
// channel, in 16-bit lanes. That is mixCopy's result for every w, 0 (the pixel kept) and 256
// (the colour) included, so no pixel needs a branch.
class CopyFour {
 public:
  CopyFour(uint32_t colour, int weight)
      : c16_(_mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), _mm_setzero_si128())),
        k_(_mm_set1_epi16(short(weight))),
        opaque_(weight >= 256) {}

  void blend(uint32_t* pixels, uint32_t coverage4) const {
    const __m128i zero = _mm_setzero_si128();
    // Coverage to 0..256, then coverageWeight256: at weight 256 that is the coverage itself;
    // below it the product stays under 65408 and fits its lane.
    __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(coverage4)), zero);
    w = _mm_add_epi16(w, _mm_srli_epi16(w, 7));
    if (!opaque_) w = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(w, k_), _mm_set1_epi16(128)), 8);
    const __m128i pairs = _mm_unpacklo_epi16(w, w);        // w0 w0 w1 w1 w2 w2 w3 w3
    const __m128i wLo = _mm_unpacklo_epi32(pairs, pairs);  // w0 x4, w1 x4
    const __m128i wHi = _mm_unpackhi_epi32(pairs, pairs);  // w2 x4, w3 x4
    __m128i* at = reinterpret_cast<__m128i*>(pixels);
    const __m128i d = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_packus_epi16(mix(_mm_unpacklo_epi8(d, zero), wLo),
                                          mix(_mm_unpackhi_epi8(d, zero), wHi)));
  }

 private:
  // A weighted mean of two bytes times 256 is at most 65280: it fits its lane.
  __m128i mix(__m128i d16, __m128i w) const {
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, keep), _mm_mullo_epi16(c16_, w)), 8);
  }
  __m128i c16_, k_;
  bool opaque_;
};

}  // namespace
#endif

void blendCoverageRow(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t colour,
                      int weight, int mode) {
  if (weight <= 0 || count <= 0) return;
  if (weight > 256) weight = 256;
  const int combine = mode & kModeMask;
  int i = 0;
  if (combine == kModeCopy || combine > kModeHsvAdjust) {
#if defined(__SSE2__)
    const CopyFour copy(colour, weight);
    for (; i + 4 <= count; i += 4) {
      uint32_t four;
      std::memcpy(&four, coverage + i, 4);
      if (four != 0) copy.blend(pixels + i, four);  // zero: a gap between glyph strokes
    }
#endif
    for (; i < count; ++i) {
      const int w = coverageWeight256(weight, coverage[i]);
      if (w > 0) pixels[i] = w >= 256 ? colour : mixCopy(pixels[i], colour, uint32_t(w));
    }
    return;
  }
  for (; i < count; ++i) {
    const int w = coverageWeight256(weight, coverage[i]);
    if (w > 0) blendPixelAnyMode(&pixels[i], colour, w, mode);
  }
}

}  // namespace draw
