// Drives the drawing built-ins with arbitrary arguments (NaN, infinities, huge values) into
// a small frame buffer, in plain and high-quality frames, and checks that no pixel of the
// row padding beyond the frame's width was written.
// fuzz-libs: jsfx_gfx demo_program

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo_program.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/gfx_context.h"

namespace {

using Variadic = double (*)(jsfx::Program*, int, double**);

double lineto(jsfx::Program* p, int argc, double** argv) {
  jsfx::gfx_lineto(p, argc, argv);
  return 0;
}

const Variadic kCalls[] = {
    jsfx::gfx_set,       jsfx::gfx_rect,    jsfx::gfx_line,      lineto,
    jsfx::gfx_circle,    jsfx::gfx_arc,     jsfx::gfx_triangle,  jsfx::gfx_roundrect,
    jsfx::gfx_gradrect,  jsfx::gfx_hq_line, jsfx::gfx_hq_arc,    jsfx::gfx_hq_rrect,
    jsfx::gfx_hq_disc,   jsfx::gfx_hq_area,
};
constexpr int kCallCount = int(sizeof(kCalls) / sizeof(kCalls[0]));

// One argument from the input: mostly small coordinates, sometimes a special value.
double takeValue(const uint8_t*& data, size_t& size) {
  if (size < 2) return 0;
  const uint8_t kind = data[0];
  const int8_t small = int8_t(data[1]);
  data += 2;
  size -= 2;
  switch (kind % 8) {
    case 0: return NAN;
    case 1: return kind & 8 ? INFINITY : -INFINITY;
    case 2: return small * 1e300;
    case 3: return small * 1e9;
    case 4: return small * 0.37;
    default: return small;
  }
}

bool paddingUntouched(const jsfx::GfxContext& c) {
  for (int y = 0; y < c.framebufferHeight(); ++y)
    for (int x = c.framebufferWidth(); x < c.framebufferRowSpan(); ++x)
      if (c.framebufferBits()[size_t(y) * size_t(c.framebufferRowSpan()) + size_t(x)] != 0)
        return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static demo::DemoGain_Program* program = new demo::DemoGain_Program();
  jsfx::GfxContext context;
  program->gfxContext = &context;
  program->gfx_hq = size > 0 && (data[0] & 1);
  program->gfx_clear = 0;
  context.beginFrame(*program, 37, 23, 1.0);  // row span 40: three padding pixels per row
  std::vector<double> values(20);
  std::vector<double*> pointers(20);
  for (int i = 0; i < 20; ++i) pointers[size_t(i)] = &values[size_t(i)];
  int calls = 0;
  while (size >= 2 && calls++ < 64) {
    const int which = data[0] % kCallCount;
    const int argc = data[1] % 17;
    data += 2;
    size -= 2;
    for (int i = 0; i < argc; ++i) values[size_t(i)] = takeValue(data, size);
    kCalls[which](program, argc, pointers.data());
  }
  context.endFrame();
  if (!paddingUntouched(context)) std::abort();
  program->gfxContext = nullptr;
  return 0;
}
