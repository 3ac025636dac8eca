// UTF-8 decoding for text drawing, with the Latin-1 reading of stray bytes.
#include "font/font.h"

namespace font {

namespace {
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

uint32_t decodeUtf8(const char* text, size_t length, size_t* pos) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const size_t i = *pos;
  const unsigned char b0 = bytes[i];
  *pos = i + 1;
  if (b0 < 0x80) return b0;

  // Sequence length and the allowed range of the second byte, which excludes overlong forms,
  // surrogates and code points above U+10FFFF.
  size_t count = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    count = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    count = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    count = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return b0;  // stray continuation byte or an invalid lead: Latin-1
  }
  if (length - i < count) return b0;
  if (bytes[i + 1] < low || bytes[i + 1] > high) return b0;
  for (size_t k = 2; k < count; ++k)
    if (!isContinuation(bytes[i + k])) return b0;

  uint32_t c = b0 & (0xFF >> (count + 1));
  for (size_t k = 1; k < count; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
  *pos = i + count;
  return c;
}

}  // namespace font
