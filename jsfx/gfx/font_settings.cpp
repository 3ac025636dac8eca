// Font settings from the environment and the size rule they feed.
#include "jsfx/gfx/font_settings.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "sys/environment.h"

namespace jsfx {

FontSettings fontSettingsFrom(const char* quality, const char* k) {
  FontSettings settings;
  if (quality) settings.quality = std::atoi(quality);
  if (k) {
    const double value = std::atof(k);
    if (std::isfinite(value)) settings.k = value;
  }
  return settings;
}

const FontSettings& fontSettings() {
  static const FontSettings settings = [] {
    const bool hasQuality = sys::environmentVariableSet("JSFX_WIN_FONT_QUALITY");
    const bool hasK = sys::environmentVariableSet("JSFX_WIN_FONT_K");
    const std::string quality = sys::environmentVariable("JSFX_WIN_FONT_QUALITY");
    const std::string k = sys::environmentVariable("JSFX_WIN_FONT_K");
    return fontSettingsFrom(hasQuality ? quality.c_str() : nullptr, hasK ? k.c_str() : nullptr);
  }();
  return settings;
}

int fontRequestHeight(int size, double k) {
  if (!(k > 0.0)) return size;
  // Kept inside long's range before rounding; the font layer caps the size far below this.
  double scaled = double(size) * k;
  if (!(scaled >= -1e9)) scaled = -1e9;  // NaN too
  if (scaled > 1e9) scaled = 1e9;
  const long rounded = std::lround(scaled);
  return -int(rounded > 1 ? rounded : 1);
}

}  // namespace jsfx
