// GfxContext::setFont: defining and selecting the 128 font slots of gfx_setfont.
#include <algorithm>
#include <cmath>

#include "font/font.h"
#include "jsfx/gfx/font_settings.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"

namespace jsfx {

namespace {

constexpr int32_t kFontBold = 0x1000000;
constexpr int32_t kFontItalic = 0x2000000;
constexpr int32_t kFontUnderline = 0x4000000;
constexpr int32_t kFontMono = 0x40;
constexpr size_t kMaxFaceLength = 127;
constexpr int kNonAntialiasedQuality = 3;

// The flag letters of gfx_setfont's fourth argument (a JSFX multi-character constant).
struct FlagLetter {
  char letter;
  int32_t bits;
};
constexpr FlagLetter kFlagLetters[] = {
    {'B', kFontBold}, {'I', kFontItalic}, {'U', kFontUnderline}, {'R', 0x10},  {'V', 0x20},
    {'M', kFontMono}, {'S', 0x80},        {'O', 0x100},          {'Z', 0x1},   {'Y', 0x3},
};

// Unsigned 32-bit: not above 0 (NaN too) gives 0, 4294967295 or more all ones.
uint32_t toFlagWord(double x) {
  if (!(x > 0.0)) return 0;
  if (x >= 4294967295.0) return 0xFFFFFFFFu;
  return uint32_t(x);
}

// Bytes from the lowest up to the highest non-zero one, each upper-cased.
int32_t parseFontFlags(uint32_t word) {
  int32_t flags = 0;
  for (; word != 0; word >>= 8) {
    char c = char(word & 0xFF);
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const FlagLetter& f : kFlagLetters)
      if (f.letter == c) flags |= f.bits;
  }
  return flags;
}

// Makes the slot's font from its face, size and flags; false (nothing changed) on failure.
// The context's FreeType state is made with its first font.
bool makeSlotFont(std::shared_ptr<font::FontEngine>& engine, FontSlot& slot) {
  try {
    if (!engine) engine = font::FontEngine::create();
    if (!engine) return false;
    const FontSettings& settings = fontSettings();
    font::FontSpec spec;
    spec.face = slot.face;
    spec.height = fontRequestHeight(slot.size, settings.k);
    spec.bold = slot.flags & kFontBold;
    spec.italic = slot.flags & kFontItalic;
    spec.underline = slot.flags & kFontUnderline;
    spec.antialias = settings.quality != kNonAntialiasedQuality && !(slot.flags & kFontMono);
    std::shared_ptr<font::Font> made = engine->createFont(spec);
    if (!made) return false;
    slot.font = std::move(made);
    return true;
  } catch (...) {  // out of memory: the definition fails like a font that cannot be made
    return false;
  }
}

}  // namespace

double GfxContext::setFont(Program& program, int argc, double** args) {
  int32_t index = -1;
  if (argc > 0) {
    const double first = std::floor(*args[0]);
    if (first >= 1.0 && first <= double(kFontSlotCount)) index = int32_t(first) - 1;
  }
  if (index >= 0) {
    FontSlot& slot = *fonts[size_t(index)];
    if (argc >= 2) {
      const int32_t size = argc >= 3 ? toIntSaturated(*args[2]) : 10;
      const int32_t flags = argc >= 4 ? parseFontFlags(toFlagWord(*args[3])) : 0;
      char face[kMaxFaceLength + 1] = "Arial";
      {
        StringAccess access(&program);
        const std::string* text = program.readString(*args[1]);
        if (text && !text->empty() && (*text)[0] != '\0') {
          const size_t n = std::min(text->size(), kMaxFaceLength);
          text->copy(face, n);
          face[n] = '\0';
        }
      }
      if (slot.face != face || slot.size != size || slot.flags != flags) {
        if (openCache) cacheGoLive(program, "font defined", 0);
        ++fontGeneration;
        try {
          slot.face = face;
        } catch (...) {
          slot.face.clear();
        }
        slot.size = size;
        slot.flags = flags;
        const bool made = !slot.face.empty() && makeSlotFont(fontEngine, slot);
        slot.height = made ? std::max(1, size) : 0;
        if (!made) slot.font.reset();
      }
    }
    // A slot that was defined has a face; one whose last definition failed has height 0.
    if (!slot.face.empty()) {
      if (slot.height == 0) return 0;
      currentFontIndex = index;
      program.gfx_texth = slot.height;
      return 1;
    }
  }
  currentFontIndex = -1;
  program.gfx_texth = 8;
  return 1;
}

}  // namespace jsfx
