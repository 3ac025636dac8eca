// Multi-line text layout for the gfx text built-ins, with an outline font or the 8 x 8 font.
#include "jsfx/gfx/text_lines.h"

#include <algorithm>
#include <cstring>

#include "draw/blend.h"
#include "jsfx/gfx/font8x8.h"

namespace jsfx {

namespace {

// Saturates a 64-bit coordinate to the int range, so running line tops and pen positions that
// outgrow int stop at the limit instead of wrapping: 3,000,000,000 gives 2,147,483,647.
int clampToInt(int64_t v) {
  return int(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

// An empty view yields a zero rectangle, which leaves no pixel inside the clip.
font::Rect targetBounds(const draw::BitmapView& target) {
  if (target.empty()) return {0, 0, 0, 0};
  return {0, 0, target.width, target.height};
}

// Blends glyph coverage with one colour, alpha and mode.
class GlyphBlender : public font::CoverageSink {
 public:
  GlyphBlender(draw::BitmapView target, uint32_t colour, int weight, int mode)
      : target_(target), colour_(colour), weight_(weight), mode_(mode) {}
  // Blends height rows of coverage, row r at y + r from column x; it checks no bounds of its own,
  // since the rectangles come from font drawing that was given the target's bounds as its clip.
  void blendCoverage(int x, int y, const uint8_t* coverage, int width, int height,
                     int stride) override {
    for (int r = 0; r < height; ++r)
      draw::blendCoverageRow(target_.row(y + r) + x, coverage + ptrdiff_t(r) * stride, width,
                             colour_, weight_, mode_);
  }

 private:
  draw::BitmapView target_;
  uint32_t colour_;
  int weight_;
  int mode_;
};

// Each line is first measured with kCalcRect to get its width. When drawing, the line is then
// drawn into r with its top at the running sum of earlier line heights. Returns the right edge of
// the last drawn line, or box.left when nothing is drawn or when measuring.
int outlineLines(draw::BitmapView target, font::Rect box, font::Font& font, const char* text,
                 size_t length, uint32_t colour, int mode, float alpha, unsigned flags,
                 double* outY, double* outW, double* outH) {
  // Measuring needs both outputs; with only one of them given, the text is drawn.
  const bool measuring = outW && outH;
  const font::Rect clip = targetBounds(target);
  GlyphBlender blender(target, colour, draw::alphaWeight(alpha), mode);
  // With no target, the draw calls still lay out each line and report its height, but blend
  // nothing.
  font::CoverageSink* sink = target.empty() ? nullptr : &blender;
  font::Rect r = box;
  // Kept at 64 bits so that summing many line heights cannot overflow before clampToInt.
  int64_t top = box.top;
  int result = box.left;
  int maxWidth = 0;
  for (size_t start = 0; start < length;) {
    const char* nl = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
    const size_t end = nl ? size_t(nl - text) : length;
    // An empty line is laid out as its '\n', which has no width but a line's height.
    const size_t count = end > start ? end - start : 1;
    font::Rect extent{0, 0, 0, 0};
    int h = font.drawText(text + start, count, extent,
                          font::kCalcRect | font::kNoPrefix | font::kSingleLine, clip, nullptr);
    const int width = extent.right;
    r.top = clampToInt(top);
    if (measuring) {
      maxWidth = std::max(maxWidth, width);
    } else {
      result = clampToInt(int64_t(r.left) + width);
      h = font.drawText(text + start, count, r, flags | font::kNoPrefix | font::kSingleLine, clip,
                        sink);
      if (outY) *outY = r.top;
    }
    top += h;
    // Steps past the '\n'. A final '\n' leaves start at length, so no further line follows:
    // "ab\n\ncd" lays out three lines and "ab\n" one.
    start = end + 1;
  }
  if (measuring) {
    *outW = maxWidth;
    *outH = double(top - box.top);
  }
  return result;
}

// Draws or measures with the 8 x 8 font; unlike outlineLines, it applies the box's alignment and
// clipping itself.
int bitmapLines(draw::BitmapView target, font::Rect box, const char* text, size_t length,
                uint32_t colour, int mode, float alpha, unsigned flags, double* outY,
                double* outW, double* outH) {
  const bool measuring = outW && outH;
  const bool clipping = !(flags & font::kNoClip);
  font::Rect clip = targetBounds(target);
  int64_t x = box.left, y = box.top;
  if (!measuring) {
    if (clipping) {
      // A clipped draw into an empty or inverted box draws nothing, returns box.left and leaves
      // *outY unset.
      if (box.right <= box.left || box.bottom <= box.top) return box.left;
      clip.left = std::max(clip.left, box.left);
      clip.top = std::max(clip.top, box.top);
      clip.right = std::min(clip.right, box.right);
      clip.bottom = std::min(clip.bottom, box.bottom);
    }
    if (flags & (font::kCenter | font::kRight | font::kVerticalCenter | font::kBottom)) {
      // The text's own size, measured from the origin, places it inside the box; the glyphs
      // are placed from the box's true corner even when it lies off the target.
      double w = 0, h = 0;
      // A measuring call skips this block, so the recursion is one level deep.
      bitmapLines({}, {0, 0, 0, 0}, text, length, 0, 0, 0, 0, nullptr, &w, &h);
      const int64_t boxWidth = int64_t(box.right) - box.left;
      const int64_t boxHeight = int64_t(box.bottom) - box.top;
      // For a box 100 wide and text measuring 24 wide, right alignment adds 76 and centring adds
      // 50 - 12 = 38.
      if (flags & font::kRight)
        x += boxWidth - int64_t(w);
      else if (flags & font::kCenter)
        x += boxWidth / 2 - int64_t(w) / 2;
      if (flags & font::kBottom)
        y += boxHeight - int64_t(h);
      else if (flags & font::kVerticalCenter)
        y += boxHeight / 2 - int64_t(h) / 2;
    }
  }
  const bool visible = !measuring && clip.left < clip.right && clip.top < clip.bottom;
  const int weight = draw::alphaWeight(alpha);
  const int64_t lineStart = x;
  // Counted from the origin, not from box.left: *outW and *outH are a width and a height only when
  // box's corner is 0,0, as in the alignment pass.
  int64_t maxRight = 0, lastBottom = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      // Tabs and spaces move the pen without updating maxRight or lastBottom, so trailing blanks
      // add no measured size.
      case '\t': x += 40; break;
      // Each new line starts again at the aligned x, not at box.left.
      case '\n': x = lineStart, y += kFont8x8Cell; break;
      case '\r': x = lineStart; break;
      case ' ': x += kFont8x8Cell; break;
      default:
        if (visible) drawChar8x8(target, x, y, c, colour, weight, mode, clip);
        x += kFont8x8Cell;
        maxRight = std::max(maxRight, x);
        lastBottom = y + kFont8x8Cell;
    }
  }
  if (measuring) {
    *outW = double(maxRight);
    *outH = double(lastBottom);
  } else if (outY) {
    *outY = double(y);
  }
  return clampToInt(x);
}

}  // namespace

// A null text is treated as empty, so the pointer is never read; a null font picks the 8 x 8 path.
int drawTextLines(draw::BitmapView target, font::Rect box, font::Font* font, const char* text,
                  size_t length, uint32_t colour, int mode, float alpha, unsigned flags,
                  double* outY, double* outW, double* outH) {
  if (!text) length = 0;
  if (font)
    return outlineLines(target, box, *font, text, length, colour, mode, alpha, flags, outY, outW,
                        outH);
  return bitmapLines(target, box, text, length, colour, mode, alpha, flags, outY, outW, outH);
}

}  // namespace jsfx
