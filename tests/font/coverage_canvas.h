// Test sink that writes glyph coverage into a bitmap and fails the test on any write outside it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "draw/bitmap.h"
#include "font/font.h"

// Coverage lands in the low byte (max of overlapping glyphs). The row span is wider than the
// width so that a write past a row's end hits a canary instead of the next row.
class CoverageCanvas : public font::CoverageSink {
 public:
  static constexpr uint32_t kCanary = 0xDEADBEEF;
  CoverageCanvas(int width, int height) {
    bitmap_.resize(width, height, width + 8);
    auto v = bitmap_.view();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < v.rowSpan; ++x) v.row(y)[x] = x < width ? 0u : kCanary;
  }
  font::Rect bounds() const { return {0, 0, bitmap_.width(), bitmap_.height()}; }

  void blendCoverage(int x, int y, const uint8_t* coverage, int width, int height,
                     int stride) override {
    ++calls;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > bitmap_.width() ||
        y + height > bitmap_.height()) {
      ADD_FAILURE() << "coverage outside the bitmap at " << x << "," << y << " " << width << "x"
                    << height;
      return;
    }
    auto v = bitmap_.view();
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        uint32_t& p = v.row(y + r)[x + c];
        p = std::max<uint32_t>(p, coverage[r * stride + c]);
      }
  }

  uint32_t at(int x, int y) { return bitmap_.view().row(y)[x]; }

  // The box around every covered pixel; empty (right <= left) when nothing was drawn.
  font::Rect ink() {
    font::Rect r{bitmap_.width(), bitmap_.height(), 0, 0};
    auto v = bitmap_.view();
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x)
        if (v.row(y)[x] != 0) {
          r.left = std::min(r.left, x), r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
        }
    return r;
  }

  bool canariesIntact() {
    auto v = bitmap_.view();
    for (int y = 0; y < v.height; ++y)
      for (int x = v.width; x < v.rowSpan; ++x)
        if (v.row(y)[x] != kCanary) return false;
    return true;
  }

  bool sameInk(CoverageCanvas& other) {
    auto a = bitmap_.view(), b = other.bitmap_.view();
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if (a.row(y)[x] != b.row(y)[x]) return false;
    return true;
  }

  int calls = 0;

 private:
  draw::Bitmap bitmap_;
};
