// Text layout with arbitrary boxes, flags and bytes: never writes outside the target.
// fuzz-libs: jsfx_gfx font
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "font_configuration.h"
#include "draw/bitmap.h"
#include "font/font.h"
#include "jsfx/gfx/text_lines.h"

namespace {

constexpr int kWidth = 48, kHeight = 24, kSpan = kWidth + 5;
constexpr uint32_t kCanary = 0x5A5A5A5A;

std::unique_ptr<font::Font> makeFont(int height, bool underline) {
  static std::unique_ptr<font::FontEngine> engine = font::FontEngine::create();
  font::FontSpec spec;
  spec.face = "Arial";
  spec.height = height;
  spec.underline = underline;
  return engine ? engine->createFont(spec) : nullptr;
}

// An interface size, and one so large that a few dozen glyph images fill the cache, so that
// runs over many characters keep evicting (the fonts live across runs, as in an editor).
font::Font* sharedFont(bool large) {
  static std::unique_ptr<font::Font> small = makeFont(-11, true);
  static std::unique_ptr<font::Font> huge = makeFont(-400, false);
  return large ? huge.get() : small.get();
}

int32_t readInt(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return int32_t(v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  loadFontConfiguration();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 18) return 0;
  font::Rect box{readInt(data), readInt(data + 4), readInt(data + 8), readInt(data + 12)};
  // Small coordinates most of the time, so that text lands on the target.
  if (data[16] & 0x80) box = {box.left % 64, box.top % 40, box.right % 96, box.bottom % 64};
  const unsigned flags = data[16] & jsfx::kTextPlacementMask;
  font::Font* f = (data[17] & 1) ? sharedFont(data[17] & 0x10) : nullptr;
  const char* text = reinterpret_cast<const char*>(data + 18);
  const size_t length = size - 18;

  for (size_t pos = 0; pos < length;) font::decodeUtf8(text, length, &pos);

  draw::Bitmap target;
  target.resize(kWidth, kHeight, kSpan);
  draw::BitmapView view = target.view();
  for (int y = 0; y < kHeight; ++y)
    for (int x = kWidth; x < kSpan; ++x) view.row(y)[x] = kCanary;
  double outY = 0, w = 0, h = 0;
  jsfx::drawTextLines(view, box, f, text, length, 0xFFFFFFFF, data[17] >> 1 & 7, 0.8f, flags,
                      &outY, nullptr, nullptr);
  jsfx::drawTextLines(view, {0, 0, 0, 0}, f, text, length, 0, 0, 0, 0, nullptr, &w, &h);
  for (int y = 0; y < kHeight; ++y)
    for (int x = kWidth; x < kSpan; ++x)
      if (view.row(y)[x] != kCanary) std::abort();
  if (w < 0 || h < 0) std::abort();
  return 0;
}
