#pragma once
// Writes 0xAARRGGBB pixels as an opaque RGB PNG file.

#include <cstdint>
#include <string>

namespace gfxshot {

// rowSpan counts pixels. False when the file could not be written.
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int rowSpan);

}  // namespace gfxshot
