// The PNG decoder: our signature check in front of stb_image's decoder.
#include "jsfx/gfx/png_decoder.h"

#include <climits>
#include <cstring>

#include "jsfx/gfx/stb_png_decoder.h"

namespace jsfx {

bool hasPngSignature(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return data && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

DecodedPng::DecodedPng(const uint8_t* data, size_t size) {
  // The decoder takes an int length.
  if (!hasPngSignature(data, size) || size > size_t(INT_MAX)) return;
  int w = 0, h = 0;
  uint8_t* rgba = jsfx_png_decode_rgba(data, int(size), &w, &h);
  if (rgba && (w <= 0 || h <= 0)) {
    jsfx_png_free(rgba);
    rgba = nullptr;
  }
  if (!rgba) return;
  rgba_ = rgba;
  width_ = w;
  height_ = h;
}

DecodedPng::~DecodedPng() {
  if (rgba_) jsfx_png_free(rgba_);
}

}  // namespace jsfx
