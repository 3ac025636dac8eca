#pragma once
// 32-bit memory bitmaps: pixels 0xAARRGGBB, rows top-down, a row span of at least the width.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace draw {

// A view of pixels owned elsewhere. rowSpan counts pixels, not bytes.
struct BitmapView {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int rowSpan = 0;

  uint32_t* row(int y) const { return pixels + ptrdiff_t(y) * rowSpan; }
  bool empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

// A bitmap that owns its pixels. Growing never throws: a bitmap that cannot get its memory
// stays empty and resize reports false.
class Bitmap {
 public:
  Bitmap() = default;
  bool resize(int width, int height, int rowSpan = 0) noexcept {
    if (width <= 0 || height <= 0) {
      clear();
      return width == 0 || height == 0;
    }
    if (rowSpan < width) rowSpan = width;
    const size_t count = size_t(rowSpan) * size_t(height);
    if (count / size_t(height) != size_t(rowSpan) || count > (size_t(1) << 31)) {
      clear();
      return false;
    }
    try {
      pixels_.assign(count, 0u);
    } catch (...) {  // out of memory: stay empty, report failure
      clear();
      return false;
    }
    width_ = width;
    height_ = height;
    rowSpan_ = rowSpan;
    return true;
  }
  void clear() noexcept {
    std::vector<uint32_t>().swap(pixels_);
    width_ = height_ = rowSpan_ = 0;
  }
  BitmapView view() noexcept { return {pixels_.empty() ? nullptr : pixels_.data(), width_, height_, rowSpan_}; }
  int width() const { return width_; }
  int height() const { return height_; }
  int rowSpan() const { return rowSpan_; }
  uint32_t* pixels() { return pixels_.data(); }
  const uint32_t* pixels() const { return pixels_.data(); }

 private:
  std::vector<uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  int rowSpan_ = 0;
};

}  // namespace draw
