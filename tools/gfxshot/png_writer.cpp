// PNG output through stb_image_write.

#include "png_writer.h"

#include <vector>

#include <stb/stb_image_write.h>

namespace gfxshot {

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int rowSpan) {
  // A null buffer or a non-positive size fails before any file is opened.
  if (!pixels || width <= 0 || height <= 0) return false;
  std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Source rows are stepped by rowSpan, which may exceed width, while the packed output rows
      // are exactly width pixels.
      const uint32_t p = pixels[size_t(y) * size_t(rowSpan) + size_t(x)];
      unsigned char* out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      // The top (alpha) byte is dropped and the other three bytes become red, green and blue.
      out[0] = (p >> 16) & 0xFF;
      out[1] = (p >> 8) & 0xFF;
      out[2] = p & 0xFF;
    }
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace gfxshot
