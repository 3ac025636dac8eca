#pragma once
// A translated program whose @gfx runs a scene written in C++, frame after frame, and the
// calls a scene makes. Used by the drawing-cache tests: one player with the cache and one
// with JSFX_GFX_CACHE=0 run the same scene and must give the same frame buffers.

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "jsfx/gfx/cache_builtins.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/gfx/image_builtins.h"
#include "jsfx/gfx/text_builtins.h"
#include "tests/support/bare_program.h"

namespace gfxtest {

class ScenePlayer;
// Draws one frame; frame counts from 0.
using Scene = std::function<void(ScenePlayer& g, int frame)>;

class ScenePlayer : public testing_support::BareProgram {
 public:
  // The cache is switched off through the environment, the way a user does it.
  explicit ScenePlayer(bool cache) : BareProgram(1 << 16) {
    if (!cache) setenv("JSFX_GFX_CACHE", "0", 1);
    context = std::make_unique<jsfx::GfxContext>();
    unsetenv("JSFX_GFX_CACHE");
    gfxContext = context.get();
    gfx_hq = 1;
  }
  ~ScenePlayer() override { gfxContext = nullptr; }

  // One view tick: begin the frame, run the scene as @gfx, end the frame.
  void frame(const Scene& scene, int number, int width, int height) {
    context->beginFrame(*this, width, height, 1.0);
    scene(*this, number);
    context->endFrame();
  }

  // ---- the calls of a scene ----
  using Variadic = double (*)(jsfx::Program*, int, double**);
  double call(Variadic f, std::initializer_list<double> args) {
    std::vector<double> values(args);
    std::vector<double*> pointers;
    for (double& v : values) pointers.push_back(&v);
    return f(this, int(pointers.size()), pointers.data());
  }
  void lineto(double x, double y) {
    double* args[2] = {&x, &y};
    jsfx::gfx_lineto(this, 2, args);
  }
  void set(double r, double g, double b, double a = 1, double mode = 0) {
    call(jsfx::gfx_set, {r, g, b, a, mode});
  }
  // Puts text into string slot `slot` and gives its handle.
  double text(int slot, const std::string& value) {
    jsfx::StringAccess access(this);
    *writableString(slot) = value;
    return slot;
  }
  void font(double size, double flags = 0) {
    call(jsfx::gfx_setfont, {1, text(1000, "Arial"), size, flags});
  }
  double begin(double id) { return call(jsfx::gfx_hq_cache_begin, {id}); }
  double end(std::initializer_list<double> args) {
    const double pasted = call(jsfx::gfx_hq_cache_end, args);
    hits += pasted > 0.5;
    return pasted;
  }
  void setimgdim(double image, double w, double h) { jsfx::gfx_setimgdim(this, &image, &w, &h); }
  double getpixelRed() {
    double r = -1, g = -1, b = -1;
    jsfx::gfx_getpixel(this, &r, &g, &b);
    return r;
  }

  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < context->framebufferHeight(); ++y)
      for (int x = 0; x < context->framebufferWidth(); ++x)
        out.push_back(context->framebufferBits()[y * context->framebufferRowSpan() + x]);
    return out;
  }

  std::unique_ptr<jsfx::GfxContext> context;
  int hits = 0;  // gfx_hq_cache_end calls that pasted the kept pixels
};

}  // namespace gfxtest
