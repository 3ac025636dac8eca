// Renders the compressor's interface through the shared headless interface harness.

#include "effect_shot.h"

#include <cstdio>

#include "png_writer.h"
#include "tests/support/ui_harness.h"

namespace gfxshot {

// Builds a headless harness at the shot's zoom and density, sets the sliders and mouse, and asks
// for three frames. Only after that does it apply the variables and typed text, so those reach the
// one extra frame and not the first three.
bool writeEffectShot(const EffectShot& shot, const std::string& path) {
  testing_support::UiSettings settings;
  settings.zoom = shot.zoom;
  settings.density = shot.density;
  testing_support::UiHarness ui(settings);
  for (const auto& s : shot.sliders) ui.setSlider(s.first, s.second);
  ui.mouseX = shot.mouseX;
  ui.mouseY = shot.mouseY;
  ui.frames(3);
  bool changed = false;
  // An unknown variable name stops the shot with false before any file is written, even when
  // earlier names matched.
  for (const auto& v : shot.variables) {
    if (double* variable = ui.program.findVariable(v.first.c_str())) {
      *variable = v.second;
      changed = true;
    } else {
      std::fprintf(stderr, "jsfx-gfxshot: the effect has no variable %s\n", v.first.c_str());
      return false;
    }
  }
  ui.queueText(shot.typed);
  // The extra frame is drawn only when a variable or typed text was applied. Otherwise the file
  // holds the picture left by the first three frames.
  if (changed || !shot.typed.empty()) {
    ui.clockSeconds += 1;  // a pause: the next frame redraws everything
    ui.frame();
  }
  if (!writePng(path, ui.context.framebufferBits(), ui.context.framebufferWidth(),
                ui.context.framebufferHeight(), ui.context.framebufferRowSpan())) {
    std::fprintf(stderr, "jsfx-gfxshot: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace gfxshot
