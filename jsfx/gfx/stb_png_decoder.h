/* The C entry points of the PNG decoder compiled from stb_image (stb_png_decoder.c). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* 8-bit RGBA rows, top row first, width x height x 4 bytes; null when decoding fails. 16-bit
   channels are reduced to their high byte; grey and RGB are widened (alpha 255). */
unsigned char* jsfx_png_decode_rgba(const unsigned char* data, int size, int* width,
                                    int* height);
/* Frees what jsfx_png_decode_rgba returned. */
void jsfx_png_free(void* pixels);

#ifdef __cplusplus
}
#endif
