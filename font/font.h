// Outline fonts for the gfx runtime: family lookup, GDI-style sizes and metrics, single-line
// DrawText layout and glyph coverage handed to a caller-supplied sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace font {

// DrawText placement flags (the Windows values, so callers can pass them through unchanged).
enum TextFlags : unsigned {
  kCenter = 0x1,          // centre horizontally in the box
  kRight = 0x2,           // right-align in the box
  kVerticalCenter = 0x4,  // centre vertically in the box
  kBottom = 0x8,          // bottom-align in the box
  kSingleLine = 0x20,     // always implied: the layout never breaks lines
  kNoClip = 0x100,        // draw outside the box (still clipped to the target)
  kCalcRect = 0x400,      // measure only: the box gets the text's size, nothing is drawn
  kNoPrefix = 0x800,      // always implied: '&' is an ordinary character
};

// Integer rectangle, right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// What a caller asks for. height follows the GDI rule: negative asks for a character (em)
// height of -height pixels, positive for a cell height (ascent + descent) of height pixels,
// 0 for the default size. Magnitudes above kMaxPixelHeight are capped.
struct FontSpec {
  std::string face;  // family name; "Arial" resolves to a metric-compatible family
  int height = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool antialias = true;  // false renders one-bit glyphs (coverage 0 or 255)
};

constexpr int kMaxPixelHeight = 512;
constexpr int kDefaultCellHeight = 16;

// Line metrics in whole pixels, from the face's Windows ascent and descent.
struct Metrics {
  int ascent = 0;
  int descent = 0;
  int lineHeight = 0;  // ascent + descent: the height of every laid-out line
  int emPixels = 0;    // the pixel size the glyphs are rendered at
};

// Receives glyph coverage already clipped to the clip rectangle: width x height values
// 0..255 starting at (x, y) in target pixels, rows stride bytes apart (stride 0 repeats the
// first row). The sink blends them with its own colour and mode.
class CoverageSink {
 public:
  virtual ~CoverageSink() = default;
  virtual void blendCoverage(int x, int y, const uint8_t* coverage, int width, int height,
                             int stride) = 0;
};

// Memory for cached glyph images per font; past it the least recently drawn ones go.
constexpr size_t kGlyphCacheBytes = 8u << 20;

// What a font's glyph cache has done so far, for diagnostics and tests.
struct GlyphCacheStats {
  size_t rendered = 0;    // glyph images rendered (again, after an eviction)
  size_t evicted = 0;     // images dropped to stay within kGlyphCacheBytes
  size_t imageBytes = 0;  // coverage bytes cached now
};

class FontEngine;

// One family at one size and style. Not thread-safe: use it from one thread at a time, the
// same rule as its engine. Text is UTF-8; a byte that does not start a valid sequence stands
// for its Latin-1 character. Control characters have no width and draw nothing. Nothing here
// throws: a glyph that cannot be loaded or cached is skipped.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const Metrics& metrics() const;
  // The family fontconfig resolved the face to, and whether bold or italic are synthesised.
  const std::string& resolvedFamily() const;
  bool synthesizedBold() const;
  bool synthesizedItalic() const;

  // Sum of the integer hinted advances, no kerning. Renders nothing.
  int textWidth(const char* text, size_t length);
  GlyphCacheStats glyphCacheStats() const;

  // Lays out one line in box with the TextFlags above. With kCalcRect the box becomes
  // {left, top, left + width, top + lineHeight} and nothing is drawn or rendered. Otherwise
  // the glyphs go to sink (may be null), clipped to clip and, without kNoClip, to the box;
  // only glyphs that can reach that area are rendered. Returns the line
  // height; with kVerticalCenter or kBottom the distance from the box's top to the bottom of
  // the placed line, as DrawText does.
  int drawText(const char* text, size_t length, Rect& box, unsigned flags, const Rect& clip,
               CoverageSink* sink);

  struct Impl;

 private:
  friend class FontEngine;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The FreeType state that fonts are made from. Each gfx context owns one, so contexts on
// different threads share nothing but the fontconfig lookup (which is locked). Fonts keep
// their engine's state alive, so they may outlive the engine object.
class FontEngine {
 public:
  // Null with a message when FreeType cannot start.
  static std::unique_ptr<FontEngine> create(std::string* error = nullptr);
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // Null with a message when no usable face is found or the file cannot be read.
  std::unique_ptr<Font> createFont(const FontSpec& spec, std::string* error = nullptr);

  struct Impl;

 private:
  explicit FontEngine(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

// Decodes one character at text[*pos] and advances *pos (at least one byte). Invalid,
// overlong and surrogate sequences give the first byte as a Latin-1 character.
uint32_t decodeUtf8(const char* text, size_t length, size_t* pos);

// Control characters (C0, DEL, C1): no width, no glyph.
inline bool isControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace font
