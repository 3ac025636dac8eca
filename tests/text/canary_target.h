// A bitmap for text tests whose rows carry canaries past the width, so an out-of-bounds
// write shows up, plus helpers to compare drawn regions.
#pragma once

#include <cstdint>

#include "draw/bitmap.h"
#include "font/font.h"

class CanaryTarget {
 public:
  static constexpr uint32_t kCanary = 0xC0FFEE11;
  static constexpr int kPadding = 7;
  CanaryTarget(int width, int height) {
    bitmap.resize(width, height, width + kPadding);
    auto v = bitmap.view();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < v.rowSpan; ++x) v.row(y)[x] = x < width ? 0u : kCanary;
  }
  draw::BitmapView view() { return bitmap.view(); }
  uint32_t at(int x, int y) { return bitmap.view().row(y)[x]; }
  bool canariesIntact() {
    auto v = bitmap.view();
    for (int y = 0; y < v.height; ++y)
      for (int x = v.width; x < v.rowSpan; ++x)
        if (v.row(y)[x] != kCanary) return false;
    return true;
  }
  // The box around every non-zero pixel; right <= left when nothing was drawn.
  font::Rect ink() {
    auto v = bitmap.view();
    font::Rect r{v.width, v.height, 0, 0};
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x)
        if (v.row(y)[x]) {
          if (x < r.left) r.left = x;
          if (y < r.top) r.top = y;
          if (x + 1 > r.right) r.right = x + 1;
          if (y + 1 > r.bottom) r.bottom = y + 1;
        }
    return r;
  }
  int inkCount() {
    int n = 0;
    auto v = bitmap.view();
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) n += v.row(y)[x] != 0;
    return n;
  }
  // True when every pixel of this target equals the pixel (x + dx, y + dy) of other, for the
  // pixels of this target inside region.
  bool matches(CanaryTarget& other, int dx, int dy, font::Rect region) {
    auto v = bitmap.view();
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) {
        const bool inside = x >= region.left && x < region.right && y >= region.top && y < region.bottom;
        const uint32_t expected = inside ? other.at(x + dx, y + dy) : 0u;
        if (v.row(y)[x] != expected) return false;
      }
    return true;
  }

  draw::Bitmap bitmap;
};
