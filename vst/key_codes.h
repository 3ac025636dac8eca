#pragma once
// The key codes the effect reads with gfx_getchar: named keys as their letters packed
// big-endian into one number ('up' is 0x7570), a few as their control characters, every other
// key as its Unicode character when that is printable.

#include <cstdint>

#include "window/window.h"

namespace jsfx::vst3 {

// The letters of a multi-character key code, first letter in the highest byte.
constexpr int32_t packedKeyCode(const char* letters) {
  int32_t code = 0;
  for (; *letters != '\0'; ++letters) code = code * 256 + *letters;
  return code;
}

// The code of a key event: its named key's code, else its character when 32..0x10FFFF, else 0
// (which is never delivered).
int32_t gfxKeyCode(window::Key key, uint32_t character);

}  // namespace jsfx::vst3
