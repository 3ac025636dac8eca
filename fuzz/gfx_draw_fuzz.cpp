// Drives the drawing built-ins with arbitrary arguments (NaN, infinities, huge values) into
// a small frame buffer, in plain and high-quality frames, and checks that no pixel of the
// row padding beyond the frame's width was written.
// fuzz-libs: jsfx_gfx demo_program

#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "demo_program.h"
#include "font_configuration.h"
#include "gfx_fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  loadFontConfiguration();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static demo::DemoGain_Program* program = new demo::DemoGain_Program();
  jsfx::GfxContext context;
  program->gfxContext = &context;
  program->gfx_hq = size > 0 && (data[0] & 1);
  program->gfx_clear = 0;
  context.beginFrame(*program, 37, 23, 1.0);  // row span 40: three padding pixels per row
  gfxfuzz::Input in{data, size};
  gfxfuzz::Arguments args;
  const int callCount = int(std::size(gfxfuzz::kDrawCalls));
  for (int calls = 0; in.has(2) && calls < 64; ++calls) {
    const int which = in.byte() % callCount;
    const int argc = args.read(in);
    gfxfuzz::kDrawCalls[which](program, argc, args.argv());
  }
  context.endFrame();
  if (!gfxfuzz::paddingUntouched(context)) std::abort();
  program->gfxContext = nullptr;
  return 0;
}
