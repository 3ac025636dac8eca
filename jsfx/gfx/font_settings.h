// Process-wide settings of font creation: quality and size factor from the environment.
#pragma once

namespace jsfx {

struct FontSettings {
  int quality = 4;  // the GDI quality value; 3 (non-antialiased) renders one-bit glyphs
  double k = 0.95;  // size factor: a font of size s asks for a character height of s * k
};

// JSFX_WIN_FONT_QUALITY and JSFX_WIN_FONT_K, read once per process (thread-safe).
const FontSettings& fontSettings();

// The settings for the two values (null when unset): quality by atoi, K by atof; a K that is
// not finite falls back to the default.
FontSettings fontSettingsFrom(const char* quality, const char* k);

// The GDI height a slot of size asks for: size itself when k <= 0 (a cell height), else
// -max(1, lround(size * k)) (a character height).
int fontRequestHeight(int size, double k);

}  // namespace jsfx
