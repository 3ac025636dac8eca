// Drives drawing, image, pixel-read and drawing-cache calls over several frames, once with the
// cache and once with it switched off: the two frame buffers must be identical after every
// frame, and no pixel of the row padding may change. Each call names the frames it runs in,
// so regions change, stay the same, or are left open between frames.
// fuzz-libs: jsfx_gfx

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "font_configuration.h"
#include "gfx_fuzz_input.h"
#include "jsfx/gfx/cache_builtins.h"
#include "jsfx/gfx/image_builtins.h"
#include "jsfx/gfx/text_builtins.h"
#include "tests/support/bare_program.h"

namespace {

using gfxfuzz::Variadic;

double arg(int argc, double** argv, int i) { return i < argc ? *argv[i] : 0.0; }

// Image sizes are kept small so that many slots fit in memory.
double setimgdim(jsfx::Program* p, int argc, double** argv) {
  double image = arg(argc, argv, 0), w = arg(argc, argv, 1), h = arg(argc, argv, 2);
  if (w > 40) w = 40;
  if (h > 40) h = 40;
  return jsfx::gfx_setimgdim(p, &image, &w, &h);
}
// The colour read steers later drawing, so a wrong answer shows in the pixels.
double getpixel(jsfx::Program* p, int, double**) {
  double r = 0, g = 0, b = 0;
  jsfx::gfx_getpixel(p, &r, &g, &b);
  p->gfx_g = r + b;
  return 0;
}
double dest(jsfx::Program* p, int argc, double** argv) {
  p->gfx_dest = arg(argc, argv, 0);
  return 0;
}
double pen(jsfx::Program* p, int argc, double** argv) {
  p->gfx_x = arg(argc, argv, 0);
  p->gfx_y = arg(argc, argv, 1);
  return 0;
}
double drawstr(jsfx::Program* p, int argc, double** argv) {
  if (argc > 0) *argv[0] = 0;  // string slot 0
  return jsfx::gfx_drawstr(p, argc, argv);
}
double drawnumber(jsfx::Program* p, int argc, double** argv) {
  double n = arg(argc, argv, 0), digits = arg(argc, argv, 1);
  jsfx::gfx_drawnumber(p, &n, &digits);
  return 0;
}

struct Call {
  Variadic f;
  std::vector<double> args;
  uint8_t frames;  // bit f: runs in frame f; the high bit: in every frame
};

constexpr int kFrames = 5;

struct Run {
  testing_support::BareProgram program{4096};
  jsfx::GfxContext context;
  explicit Run(bool cache) {
    context.cacheDisabled = !cache;
    program.gfxContext = &context;
    program.gfx_clear = 0;
    jsfx::StringAccess access(&program);
    *program.writableString(0) = "Ab\ncd";
  }
  ~Run() { program.gfxContext = nullptr; }
  void frame(const std::vector<Call>& calls, int f, bool hq) {
    program.gfx_hq = hq;
    context.beginFrame(program, f == kFrames - 1 ? 29 : 37, 23, 1.0);  // row span 40 or 32
    for (const Call& call : calls) {
      if (!(call.frames >> f & 1)) continue;
      std::vector<double> values = call.args;
      std::vector<double*> argv;
      for (double& v : values) argv.push_back(&v);
      call.f(&program, int(argv.size()), argv.data());
    }
    context.endFrame();
  }
  std::vector<uint32_t> pixels() const {
    const size_t n = size_t(context.framebufferHeight()) * size_t(context.framebufferRowSpan());
    return std::vector<uint32_t>(context.framebufferBits(), context.framebufferBits() + n);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  loadFontConfiguration();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Variadic> table(std::begin(gfxfuzz::kDrawCalls), std::end(gfxfuzz::kDrawCalls));
  const Variadic more[] = {setimgdim, getpixel, jsfx::gfx_blit, dest, pen, drawstr, drawnumber,
                           jsfx::gfx_hq_cache_begin, jsfx::gfx_hq_cache_end,
                           jsfx::gfx_hq_cache_begin, jsfx::gfx_hq_cache_end};
  table.insert(table.end(), std::begin(more), std::end(more));
  gfxfuzz::Input in{data, size};
  const bool hq = (in.byte() & 7) != 0;
  std::vector<Call> calls;
  gfxfuzz::Arguments args;
  while (in.has(3) && calls.size() < 48) {
    Call call;
    call.f = table[in.byte() % table.size()];
    const uint8_t frames = in.byte();
    call.frames = frames & 0x80 ? 0xFF : frames;
    const int argc = args.read(in);
    call.args.assign(args.values.begin(), args.values.begin() + argc);
    calls.push_back(call);
  }
  Run cached(true), plain(false);
  for (int f = 0; f < kFrames; ++f) {
    cached.frame(calls, f, hq);
    plain.frame(calls, f, hq);
    if (cached.pixels() != plain.pixels() || !gfxfuzz::paddingUntouched(cached.context) ||
        !gfxfuzz::paddingUntouched(plain.context))
      std::abort();
  }
  return 0;
}
