/* The one translation unit that holds stb_image's decoder, built for PNG from memory only.
   Its functions stay private to this file (STB_IMAGE_STATIC); png_decoder.cpp reaches them
   through the two functions below. The global vertical-flip setting is never touched. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

#include "jsfx/gfx/stb_png_decoder.h"

unsigned char* jsfx_png_decode_rgba(const unsigned char* data, int size, int* width,
                                    int* height) {
  int channels = 0;
  return stbi_load_from_memory(data, size, width, height, &channels, 4);
}

void jsfx_png_free(void* pixels) { stbi_image_free(pixels); }
