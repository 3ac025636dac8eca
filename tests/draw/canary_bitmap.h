#pragma once
// A bitmap view inside a larger buffer filled with a canary value: a row above, a row below
// and four columns either side (a row span wider than the width), so any write outside the
// view shows up as a changed canary.

#include <cstdint>
#include <vector>

#include "draw/bitmap.h"

namespace drawtest {

class CanaryBitmap {
 public:
  static constexpr uint32_t kCanary = 0xDEADBEEF;
  static constexpr int kPad = 4;

  CanaryBitmap(int width, int height, uint32_t fill = 0)
      : width_(width), height_(height), span_(width + 2 * kPad),
        buffer_(size_t(span_) * size_t(height + 2), kCanary) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) at(x, y) = fill;
  }
  draw::BitmapView view() { return {&buffer_[size_t(span_) + kPad], width_, height_, span_}; }
  uint32_t& at(int x, int y) { return buffer_[size_t(y + 1) * size_t(span_) + size_t(x + kPad)]; }
  bool canariesIntact() const {
    for (int y = -1; y <= height_; ++y)
      for (int x = -kPad; x < width_ + kPad; ++x) {
        const bool inside = y >= 0 && y < height_ && x >= 0 && x < width_;
        if (!inside && buffer_[size_t(y + 1) * size_t(span_) + size_t(x + kPad)] != kCanary)
          return false;
      }
    return true;
  }
  // Pixels that differ from value.
  int countNot(uint32_t value) {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += at(x, y) != value;
    return n;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_, span_;
  std::vector<uint32_t> buffer_;
};

}  // namespace drawtest
