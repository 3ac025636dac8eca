/*
 * Wraps the shared software canvas so that each drawing call is first written to a list of strings
 * and then forwarded unchanged, letting a test compare both the sequence of calls and the
 * resulting pixels. Each override passes its name and a chosen subset of its arguments to record,
 * then hands the full argument list to kit(). Colour is recorded only by clear, so draws that
 * differ only in colour record the same text. getPixel is forwarded without being recorded.
 * takeDrawCalls drains the list, so a test can check one batch of drawing at a time.
 */
#pragma once
// A canvas that records each call as text ("fillRect 10 5 2 1") and then draws it with the
// software canvas, so tests can check both the call and the pixels.

#include <sstream>
#include <string>
#include <vector>

#include "draw/canvas.h"

namespace gfxtest {

class RecordingCanvas : public draw::Canvas {
 public:
  // One entry per call, a name followed by space-separated arguments; it grows until takeDrawCalls
  // or a direct clear() of the vector.
  std::vector<std::string> calls;

  void clear(draw::BitmapView t, uint32_t c) override {
    record("clear", c);
    kit().clear(t, c);
  }
  void fillRect(draw::BitmapView t, int x, int y, int w, int h, uint32_t c, float a,
                int m) override {
    record("fillRect", x, y, w, h);
    kit().fillRect(t, x, y, w, h, c, a, m);
  }
  void drawRect(draw::BitmapView t, int x, int y, int w, int h, uint32_t c, float a,
                int m) override {
    record("drawRect", x, y, w, h);
    kit().drawRect(t, x, y, w, h, c, a, m);
  }
  void line(draw::BitmapView t, int x1, int y1, int x2, int y2, uint32_t c, float a, int m,
            bool aa) override {
    record("line", x1, y1, x2, y2, aa);
    kit().line(t, x1, y1, x2, y2, c, a, m, aa);
  }
  void arc(draw::BitmapView t, float cx, float cy, float r, float a1, float a2, uint32_t c,
           float a, int m, bool aa) override {
    record("arc", cx, cy, r, a1, a2, aa);
    kit().arc(t, cx, cy, r, a1, a2, c, a, m, aa);
  }
  void circle(draw::BitmapView t, float cx, float cy, float r, uint32_t c, float a, int m,
              bool aa) override {
    record("circle", cx, cy, r, aa);
    kit().circle(t, cx, cy, r, c, a, m, aa);
  }
  void fillCircle(draw::BitmapView t, float cx, float cy, float r, uint32_t c, float a, int m,
                  bool aa) override {
    record("fillCircle", cx, cy, r, aa);
    kit().fillCircle(t, cx, cy, r, c, a, m, aa);
  }
  void roundRect(draw::BitmapView t, float x, float y, float w, float h, int radius, uint32_t c,
                 float a, int m, bool aa) override {
    record("roundRect", x, y, w, h, radius, aa);
    kit().roundRect(t, x, y, w, h, radius, c, a, m, aa);
  }
  void fillTriangle(draw::BitmapView t, int x1, int y1, int x2, int y2, int x3, int y3,
                    uint32_t c, float a, int m) override {
    record("fillTriangle", x1, y1, x2, y2, x3, y3);
    kit().fillTriangle(t, x1, y1, x2, y2, x3, y3, c, a, m);
  }
  void fillConvexPolygon(draw::BitmapView t, const int* xs, const int* ys, int n, uint32_t c,
                         float a, int m) override {
    // Only the vertex count is recorded, not the coordinate arrays, so two polygons with the same
    // count record the same line.
    record("fillConvexPolygon", n);
    kit().fillConvexPolygon(t, xs, ys, n, c, a, m);
  }
  void gradRect(draw::BitmapView t, int x, int y, int w, int h, float r, float g, float b,
                float a, float drdx, float dgdx, float dbdx, float dadx, float drdy, float dgdy,
                float dbdy, float dady, int m) override {
    // Every argument but the mode m is recorded.
    record("gradRect", x, y, w, h, r, g, b, a, drdx, dgdx, dbdx, dadx, drdy, dgdy, dbdy, dady);
    kit().gradRect(t, x, y, w, h, r, g, b, a, drdx, dgdx, dbdx, dadx, drdy, dgdy, dbdy, dady, m);
  }
  void putPixel(draw::BitmapView t, int x, int y, uint32_t c, float a, int m) override {
    record("putPixel", x, y);
    kit().putPixel(t, x, y, c, a, m);
  }
  // Reads are not recorded, so probing pixels in a test leaves the call list unchanged.
  uint32_t getPixel(draw::BitmapView t, int x, int y) override { return kit().getPixel(t, x, y); }
  void scaledBlit(draw::BitmapView t, draw::BitmapView s, int x, int y, int w, int h, float sx,
                  float sy, float sw, float sh, float a, int m) override {
    record("scaledBlit", x, y, w, h, sx, sy, sw, sh, a, m);
    kit().scaledBlit(t, s, x, y, w, h, sx, sy, sw, sh, a, m);
  }
  void rotatedBlit(draw::BitmapView t, draw::BitmapView s, int x, int y, int w, int h, float sx,
                   float sy, float sw, float sh, float angle, float a, int m, float ox,
                   float oy) override {
    record("rotatedBlit", x, y, w, h, sx, sy, sw, sh, angle, a, m, ox, oy);
    kit().rotatedBlit(t, s, x, y, w, h, sx, sy, sw, sh, angle, a, m, ox, oy);
  }

  // The calls made so far other than clears, then forgotten.
  std::vector<std::string> takeDrawCalls() {
    std::vector<std::string> out;
    // rfind with position 0 tests only for the prefix "clear", so "clear 0" is dropped while
    // "fillRect 10 5 2 1" is kept; any name starting with "clear" would be dropped too.
    for (const std::string& c : calls)
      if (c.rfind("clear", 0) != 0) out.push_back(c);
    // Every call is forgotten here, clears included, not just the ones returned.
    calls.clear();
    return out;
  }

 private:
  // Every override forwards here, so the pixels drawn are exactly those of the software canvas.
  static draw::Canvas& kit() { return draw::softwareCanvas(); }
  template <typename... Args>
  void record(const char* name, Args... args) {
    std::ostringstream text;
    text << name;
    ((text << ' ' << args), ...);
    calls.push_back(text.str());
  }
};

}  // namespace gfxtest
