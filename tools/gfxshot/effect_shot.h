#pragma once
// The compressor's interface as a picture: a few frames of its @gfx with chosen sliders,
// zoom and mouse, written as a PNG.

#include <string>
#include <utility>
#include <vector>

namespace gfxshot {

struct EffectShot {
  double zoom = 1;
  double density = 1;
  double mouseX = -1, mouseY = -1;
  std::vector<std::pair<int, double>> sliders;            // slider number, value
  std::vector<std::pair<std::string, double>> variables;  // set before the last frame
  std::string typed;  // UTF-8 text typed as keys into the last frame
};

// False, with a message on stderr, when the file cannot be written.
bool writeEffectShot(const EffectShot& shot, const std::string& path);

}  // namespace gfxshot
