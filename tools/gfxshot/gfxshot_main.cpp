// jsfx-gfxshot: runs a scripted @gfx for a few frames and writes the frame buffer as a PNG.
//
//   jsfx-gfxshot [--size WxH] [--frames N] [--scale S] [--script FILE] out.png
//
// Without --script it draws a built-in scene with every kind of shape.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_program.h"
#include "gfx_script.h"
#include "jsfx/gfx/gfx_context.h"
#include "png_writer.h"

namespace {

// The demonstration program with the script as its @gfx.
class ScriptProgram : public demo::DemoGain_Program {
 public:
  explicit ScriptProgram(std::vector<gfxshot::ScriptLine> lines) : lines_(std::move(lines)) {}
  void onGfx() override { gfxshot::runScript(lines_, *this); }

 private:
  std::vector<gfxshot::ScriptLine> lines_;
};

int usage() {
  std::fprintf(stderr,
               "usage: jsfx-gfxshot [--size WxH] [--frames N] [--scale S] [--script FILE] out.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 640, height = 360, frames = 3;
  double scale = 1.0;
  std::string scriptPath, outPath;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 ||
          width > 16384 || height > 16384)
        return usage();
    } else if (a == "--frames" && hasValue) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--scale" && hasValue) {
      scale = std::atof(argv[++i]);
    } else if (a == "--script" && hasValue) {
      scriptPath = argv[++i];
    } else if (!a.empty() && a[0] != '-' && outPath.empty()) {
      outPath = a;
    } else {
      return usage();
    }
  }
  if (outPath.empty()) return usage();

  std::string text = gfxshot::defaultScript();
  if (!scriptPath.empty()) {
    std::ifstream in(scriptPath);
    if (!in) {
      std::fprintf(stderr, "jsfx-gfxshot: cannot read %s\n", scriptPath.c_str());
      return 1;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  std::vector<gfxshot::ScriptLine> lines;
  std::string error;
  if (!gfxshot::parseScript(text, &lines, &error)) {
    std::fprintf(stderr, "jsfx-gfxshot: %s\n", error.c_str());
    return 1;
  }

  ScriptProgram program(std::move(lines));
  jsfx::GfxContext context;
  program.gfxContext = &context;
  for (int f = 0; f < (frames > 0 ? frames : 1); ++f) {
    context.beginFrame(program, width, height, scale);
    program.onGfx();
    context.endFrame();
  }
  if (!gfxshot::writePng(outPath, context.framebufferBits(), context.framebufferWidth(),
                         context.framebufferHeight(), context.framebufferRowSpan())) {
    std::fprintf(stderr, "jsfx-gfxshot: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}
