#pragma once
// What the gfx fuzzers read from their input: calls of drawing built-ins with arguments that
// are mostly small coordinates and sometimes NaN, infinities or huge values, and the check
// that no pixel of the frame buffer's row padding was written.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/gfx_context.h"

namespace gfxfuzz {

using Variadic = double (*)(jsfx::Program*, int, double**);

inline double lineto(jsfx::Program* p, int argc, double** argv) {
  jsfx::gfx_lineto(p, argc, argv);
  return 0;
}

// The drawing built-ins with the variadic signature.
inline const Variadic kDrawCalls[] = {
    jsfx::gfx_set,       jsfx::gfx_rect,    jsfx::gfx_line,      lineto,
    jsfx::gfx_circle,    jsfx::gfx_arc,     jsfx::gfx_triangle,  jsfx::gfx_roundrect,
    jsfx::gfx_gradrect,  jsfx::gfx_hq_line, jsfx::gfx_hq_arc,    jsfx::gfx_hq_rrect,
    jsfx::gfx_hq_disc,   jsfx::gfx_hq_area,
};

// The input as a stream of bytes.
struct Input {
  const uint8_t* data;
  size_t size;

  bool has(size_t n) const { return size >= n; }
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // One argument: mostly small coordinates, sometimes a special value.
  double value() {
    if (size < 2) return 0;
    const uint8_t kind = byte();
    const int8_t small = int8_t(byte());
    switch (kind % 8) {
      case 0: return NAN;
      case 1: return kind & 8 ? INFINITY : -INFINITY;
      case 2: return small * 1e300;
      case 3: return small * 1e9;
      case 4: return small * 0.37;
      default: return small;
    }
  }
};

// Argument storage for one call: up to 16 values and their addresses.
struct Arguments {
  std::vector<double> values = std::vector<double>(20);
  std::vector<double*> pointers;
  Arguments() {
    for (double& v : values) pointers.push_back(&v);
  }
  // Reads argc (0..16) and that many values.
  int read(Input& in) {
    const int argc = in.byte() % 17;
    for (int i = 0; i < argc; ++i) values[size_t(i)] = in.value();
    return argc;
  }
  double** argv() { return pointers.data(); }
};

inline bool paddingUntouched(const jsfx::GfxContext& c) {
  for (int y = 0; y < c.framebufferHeight(); ++y)
    for (int x = c.framebufferWidth(); x < c.framebufferRowSpan(); ++x)
      if (c.framebufferBits()[size_t(y) * size_t(c.framebufferRowSpan()) + size_t(x)] != 0)
        return false;
  return true;
}

}  // namespace gfxfuzz
