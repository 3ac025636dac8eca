// jsfx-gfxshot: runs a scripted @gfx for a few frames and writes the frame buffer as a PNG.
//
//   jsfx-gfxshot [--size WxH] [--frames N] [--scale S] [--script FILE] out.png
//   jsfx-gfxshot --effect [--zoom Z] [--density D] [--mouse X,Y] [--slider N=V]...
//                [--var NAME=V]... [--type TEXT] out.png
//
// Without --script it draws a built-in scene with every kind of shape. With --effect it
// draws the compressor's interface: sliders set first (--slider 21=0 is the Graphite
// theme), the mouse at X,Y in frame-buffer pixels, and effect variables set before the
// last frame (--var e0=-20 shows the low band at -20 dB, --var show_about=1 opens the
// About box, --var pm_open=1 the preset menu, --var name_edit_slot=0 the name dialog), and
// TEXT typed as keys into that frame (the name in the dialog).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_program.h"
#include "effect_shot.h"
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
               "usage: jsfx-gfxshot [--size WxH] [--frames N] [--scale S] [--script FILE] out.png\n"
               "       jsfx-gfxshot --effect [--zoom Z] [--density D] [--mouse X,Y] "
               "[--slider N=V]... [--var NAME=V]... [--type TEXT] out.png\n");
  return 2;
}

// jsfx-gfxshot --effect ...
int effectMain(int argc, char** argv) {
  gfxshot::EffectShot shot;
  std::string outPath;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--zoom" && hasValue) {
      shot.zoom = std::atof(argv[++i]);
    } else if (a == "--density" && hasValue) {
      shot.density = std::atof(argv[++i]);
    } else if (a == "--mouse" && hasValue) {
      if (std::sscanf(argv[++i], "%lf,%lf", &shot.mouseX, &shot.mouseY) != 2) return usage();
    } else if (a == "--slider" && hasValue) {
      int n = 0;
      double v = 0;
      if (std::sscanf(argv[++i], "%d=%lf", &n, &v) != 2 || n < 1 || n > 256) return usage();
      shot.sliders.emplace_back(n, v);
    } else if (a == "--var" && hasValue) {
      const std::string assignment = argv[++i];
      const size_t equals = assignment.find('=');
      if (equals == std::string::npos || equals == 0) return usage();
      shot.variables.emplace_back(assignment.substr(0, equals),
                                  std::atof(assignment.c_str() + equals + 1));
    } else if (a == "--type" && hasValue) {
      shot.typed = argv[++i];
    } else if (!a.empty() && a[0] != '-' && outPath.empty()) {
      outPath = a;
    } else {
      return usage();
    }
  }
  if (outPath.empty()) return usage();
  return gfxshot::writeEffectShot(shot, outPath) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--effect") == 0) return effectMain(argc, argv);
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
