// FreeType backend of the font layer: GDI-style sizing, a glyph cache and one-line layout.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "font/face_lookup.h"
#include "font/font.h"

namespace font {

// ---- engine -------------------------------------------------------------------------------

struct FontEngine::Impl {
  FT_Library library = nullptr;
  ~Impl() {
    if (library) FT_Done_FreeType(library);
  }
};

FontEngine::FontEngine(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontEngine::~FontEngine() = default;

std::unique_ptr<FontEngine> FontEngine::create(std::string* error) {
  std::shared_ptr<Impl> impl(new (std::nothrow) Impl, [](Impl* p) { delete p; });
  if (!impl || FT_Init_FreeType(&impl->library) != 0) {
    if (error) *error = "FreeType: cannot start the library";
    return nullptr;
  }
  std::unique_ptr<FontEngine> engine(new (std::nothrow) FontEngine(std::move(impl)));
  if (!engine && error) *error = "FreeType: out of memory";
  return engine;
}

// ---- glyph cache --------------------------------------------------------------------------

namespace {

// What the cache knows of one character. The advance comes from loading the glyph's outline
// and stays once known; the coverage image costs rendering and memory, so it is made only
// when the glyph reaches the clip and is evicted, least recently used first, when the images
// pass the budget.
struct Glyph {
  bool advanceKnown = false;
  bool imageKnown = false;
  int advance = 0;  // whole pixels
  int left = 0;     // bitmap offset from the pen, x right
  int top = 0;      // bitmap offset from the baseline, y up
  int width = 0;
  int rows = 0;
  uint64_t lastUse = 0;           // the cache's use count when the image was last drawn
  std::vector<uint8_t> coverage;  // width x rows, may be empty
};

// Eviction frees images until they take at most this share of the budget, so a text that
// overflows the cache evicts in batches rather than one glyph per new glyph.
constexpr size_t kEvictedDownToBytes = kGlyphCacheBytes / 4 * 3;
// Characters outside Latin-1 kept at most (their advances); past it they are all forgotten.
constexpr size_t kMaxOtherGlyphs = 1u << 16;
constexpr FT_Fixed kItalicShear = 0x0366A;  // about 12 degrees, as a 16.16 fraction

int roundDiv(int64_t numerator, int64_t denominator) {
  return int((numerator * 2 + denominator) / (denominator * 2));
}

int clampToInt(int64_t v) {
  return int(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

}  // namespace

struct Font::Impl {
  std::shared_ptr<FontEngine::Impl> engine;  // declared first: outlives face
  FT_Face face = nullptr;
  Metrics metrics;
  std::string family;
  bool antialias = true;
  bool bold = false;    // synthesised
  bool italic = false;  // synthesised
  bool underline = false;
  int underlineOffset = 0;  // below the baseline, pixels
  int underlineThickness = 1;
  Glyph latin[256];
  std::unordered_map<uint32_t, Glyph> others;
  GlyphCacheStats stats;
  uint64_t useCount = 0;

  ~Impl() {
    if (face) FT_Done_Face(face);
  }

  // Loads the glyph's outline into the face's slot; the advance as a side result.
  bool load(uint32_t c, Glyph& g) {
    g.advanceKnown = true;
    const FT_Int32 loadFlags = antialias ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), loadFlags) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    g.advance = int((slot->advance.x + 32) >> 6);
    // A synthesised bold face is one pixel wider per glyph.
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) g.advance += 1;
    return true;
  }

  void dropImage(Glyph& g) {
    stats.imageBytes -= g.coverage.size();
    std::vector<uint8_t>().swap(g.coverage);
    g.imageKnown = false;
  }

  template <typename Visit>
  void forEachGlyph(Visit visit) {
    for (Glyph& g : latin) visit(g);
    for (auto& entry : others) visit(entry.second);
  }

  // Frees the least recently used images until there is room for bytes more.
  void makeRoom(size_t bytes) {
    if (stats.imageBytes + bytes <= kGlyphCacheBytes) return;
    try {
      std::vector<Glyph*> cached;
      forEachGlyph([&](Glyph& g) {
        if (g.imageKnown) cached.push_back(&g);
      });
      std::sort(cached.begin(), cached.end(),
                [](const Glyph* a, const Glyph* b) { return a->lastUse < b->lastUse; });
      for (Glyph* g : cached) {
        if (stats.imageBytes + bytes <= kEvictedDownToBytes) break;
        dropImage(*g);
        ++stats.evicted;
      }
    } catch (...) {  // no memory to sort by age: every image goes
      forEachGlyph([&](Glyph& g) {
        if (g.imageKnown) dropImage(g), ++stats.evicted;
      });
    }
  }

  void render(uint32_t c, Glyph& g) {
    g.imageKnown = true;
    if (!load(c, g)) return;
    FT_GlyphSlot slot = face->glyph;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
      return;
    ++stats.rendered;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0) return;
    const size_t bytes = size_t(bitmap.width) * bitmap.rows;
    makeRoom(bytes);
    try {
      g.coverage.resize(bytes);
    } catch (...) {
      return;  // no memory: the glyph keeps its advance and draws nothing
    }
    stats.imageBytes += bytes;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      const unsigned char* src = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
      uint8_t* dst = g.coverage.data() + size_t(y) * bitmap.width;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (unsigned x = 0; x < bitmap.width; ++x)
          dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        std::memcpy(dst, src, bitmap.width);
      } else {
        std::memset(dst, 0, bitmap.width);
      }
    }
    g.width = int(bitmap.width);
    g.rows = int(bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
  }

  // The record of a character, or null for control characters and when no memory is left.
  Glyph* entry(uint32_t c) {
    if (isControl(c)) return nullptr;
    if (c < 256) return &latin[c];
    auto found = others.find(c);
    if (found != others.end()) return &found->second;
    try {
      // A text of endless distinct characters could grow the records without end.
      if (others.size() >= kMaxOtherGlyphs) {
        for (auto& e : others)
          if (e.second.imageKnown) dropImage(e.second);
        others.clear();
      }
      return &others[c];
    } catch (...) {
      return nullptr;
    }
  }

  // The advance of a character, without rendering it.
  int advance(uint32_t c) {
    Glyph* g = entry(c);
    if (!g) return 0;
    if (!g->advanceKnown) load(c, *g);
    return g->advance;
  }

  // A glyph with its image, for drawing; null as for entry.
  const Glyph* image(uint32_t c) {
    Glyph* g = entry(c);
    if (!g) return nullptr;
    if (!g->imageKnown) render(c, *g);
    g->lastUse = ++useCount;
    return g;
  }

  int width(const char* text, size_t length) {
    int64_t w = 0;
    for (size_t pos = 0; pos < length;) w += advance(decodeUtf8(text, length, &pos));
    return clampToInt(w);
  }
};

// 256 bytes of full coverage, for underlines.
static const uint8_t* solidRow() {
  static const std::vector<uint8_t> row(256, 255);
  return row.data();
}

// Copies the part of one coverage block that lies inside clip to the sink.
static void emitClipped(CoverageSink& sink, const Rect& clip, int64_t x, int64_t y,
                        const uint8_t* coverage, int width, int height, int stride) {
  const int64_t x0 = std::max<int64_t>(x, clip.left), y0 = std::max<int64_t>(y, clip.top);
  const int64_t x1 = std::min<int64_t>(x + width, clip.right);
  const int64_t y1 = std::min<int64_t>(y + height, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t* first = coverage + (y0 - y) * stride + (x0 - x);
  sink.blendCoverage(int(x0), int(y0), first, int(x1 - x0), int(y1 - y0), stride);
}

// ---- font ---------------------------------------------------------------------------------

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

const Metrics& Font::metrics() const { return impl_->metrics; }
const std::string& Font::resolvedFamily() const { return impl_->family; }
bool Font::synthesizedBold() const { return impl_->bold; }
bool Font::synthesizedItalic() const { return impl_->italic; }
GlyphCacheStats Font::glyphCacheStats() const { return impl_->stats; }

int Font::textWidth(const char* text, size_t length) {
  return text ? impl_->width(text, length) : 0;
}

int Font::drawText(const char* text, size_t length, Rect& box, unsigned flags, const Rect& clip,
                   CoverageSink* sink) {
  if (!text) length = 0;
  const int lineHeight = impl_->metrics.lineHeight;
  const int width = impl_->width(text, length);
  if (flags & kCalcRect) {
    box.right = clampToInt(int64_t(box.left) + width);
    box.bottom = clampToInt(int64_t(box.top) + lineHeight);
    return lineHeight;
  }
  int64_t x = box.left, y = box.top;
  if (flags & kRight)
    x = int64_t(box.right) - width;
  else if (flags & kCenter)
    x = box.left + (int64_t(box.right) - box.left - width) / 2;
  if (flags & kBottom)
    y = int64_t(box.bottom) - lineHeight;
  else if (flags & kVerticalCenter)
    y = box.top + (int64_t(box.bottom) - box.top - lineHeight) / 2;
  const int result =
      (flags & (kBottom | kVerticalCenter)) ? clampToInt(y + lineHeight - box.top) : lineHeight;

  Rect area = clip;
  if (!(flags & kNoClip)) {
    area.left = std::max(area.left, box.left);
    area.top = std::max(area.top, box.top);
    area.right = std::min(area.right, box.right);
    area.bottom = std::min(area.bottom, box.bottom);
  }
  if (!sink || area.left >= area.right || area.top >= area.bottom) return result;

  const int64_t baseline = y + impl_->metrics.ascent;
  const int64_t start = x;
  // No glyph reaches further from its pen position and baseline than this, so glyphs
  // farther from the area need only their advance, and a line that far above or below it
  // needs nothing at all.
  const int64_t reach = 2 * int64_t(impl_->metrics.emPixels) + 2;
  if (baseline + reach <= area.top || baseline - reach >= area.bottom) return result;
  for (size_t pos = 0; pos < length && x - reach < area.right;) {
    const uint32_t c = decodeUtf8(text, length, &pos);
    if (x + reach <= area.left) {
      x += impl_->advance(c);
      continue;
    }
    const Glyph* g = impl_->image(c);
    if (!g) continue;
    if (!g->coverage.empty() && x + g->left + g->width > area.left)
      emitClipped(*sink, area, x + g->left, baseline - g->top, g->coverage.data(), g->width,
                  g->rows, g->width);
    x += g->advance;
  }
  if (impl_->underline && x > start) {
    const uint8_t* solid = solidRow();
    const int64_t top = baseline + impl_->underlineOffset;
    for (int64_t ux = std::max<int64_t>(start, area.left); ux < std::min<int64_t>(x, area.right);
         ux += 256) {
      const int run = int(std::min<int64_t>(256, std::min<int64_t>(x, area.right) - ux));
      emitClipped(*sink, area, ux, top, solid, run, impl_->underlineThickness, 0);
    }
  }
  return result;
}

// ---- creation -----------------------------------------------------------------------------

namespace {

// The Windows ascent and descent in font units; hhea values when the face has no OS/2 table.
void windowsExtent(FT_Face face, int* ascent, int* descent) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    *ascent = os2->usWinAscent;
    *descent = os2->usWinDescent;
  } else {
    *ascent = face->ascender;
    *descent = -face->descender;
  }
  if (*ascent + *descent <= 0) *ascent = face->units_per_EM, *descent = 0;
}

bool faceIsBold(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  return (face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600);
}

}  // namespace

std::unique_ptr<Font> FontEngine::createFont(const FontSpec& spec, std::string* error) {
  const std::string family = spec.face.empty() ? std::string("Arial") : spec.face;
  std::optional<FaceFile> file = findFace(family, spec.bold, spec.italic, error);
  if (!file) return nullptr;

  std::unique_ptr<Font::Impl> impl(new (std::nothrow) Font::Impl);
  if (!impl) {
    if (error) *error = "FreeType: out of memory";
    return nullptr;
  }
  impl->engine = impl_;
  if (FT_New_Face(impl_->library, file->path.c_str(), file->index, &impl->face) != 0 ||
      !FT_IS_SCALABLE(impl->face) || impl->face->units_per_EM == 0) {
    if (error) *error = "FreeType: cannot read \"" + file->path + "\"";
    return nullptr;
  }
  FT_Face face = impl->face;
  int winAscent = 0, winDescent = 0;
  windowsExtent(face, &winAscent, &winDescent);
  const int64_t upem = face->units_per_EM, cellUnits = winAscent + winDescent;

  Metrics& m = impl->metrics;
  if (spec.height < 0) {
    m.emPixels = int(std::min<int64_t>(-int64_t(spec.height), kMaxPixelHeight));
    m.ascent = roundDiv(int64_t(winAscent) * m.emPixels, upem);
    m.descent = roundDiv(int64_t(winDescent) * m.emPixels, upem);
  } else {
    const int cell = spec.height == 0 ? kDefaultCellHeight : std::min(spec.height, kMaxPixelHeight);
    m.emPixels = std::max(1, roundDiv(int64_t(cell) * upem, cellUnits));
    m.ascent = roundDiv(int64_t(cell) * winAscent, cellUnits);
    m.descent = cell - m.ascent;
  }
  m.lineHeight = m.ascent + m.descent;
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(m.emPixels)) != 0) {
    if (error) *error = "FreeType: cannot size \"" + file->path + "\"";
    return nullptr;
  }
  impl->family = file->family;
  impl->antialias = spec.antialias;
  // The face file decides what has to be synthesised (fontconfig's answer reports the
  // requested style even for a face that lacks it).
  impl->bold = spec.bold && !faceIsBold(face);
  impl->italic = spec.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  impl->underline = spec.underline;
  impl->underlineThickness =
      std::max(1, roundDiv(int64_t(face->underline_thickness) * m.emPixels, upem));
  impl->underlineOffset =
      roundDiv(-int64_t(face->underline_position) * m.emPixels, upem) - impl->underlineThickness / 2;
  if (impl->italic) {
    FT_Matrix shear = {0x10000, kItalicShear, 0, 0x10000};
    FT_Set_Transform(face, &shear, nullptr);
  }
  std::unique_ptr<Font> font(new (std::nothrow) Font(std::move(impl)));
  if (!font && error) *error = "FreeType: out of memory";
  return font;
}

}  // namespace font
