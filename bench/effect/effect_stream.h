#pragma once
// Stereo noise streamed through the compressor in 128-frame blocks, as a host would, for
// the benchmark and the instruction count.

#include <memory>
#include <random>
#include <vector>

#include "effect/effect_entry.h"
#include "jsfx/effect_instance.h"

namespace effect_bench {

constexpr int kBlock = 128;

class EffectStream {
 public:
  EffectStream(double rate, double seconds)
      : instance(createEffectProgram(), &effectDescriptor()),
        frames(size_t(rate * seconds)),
        left(frames),
        right(frames),
        outLeft(kBlock),
        outRight(kBlock) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (size_t i = 0; i < frames; ++i) {
      left[i] = u(rng);
      right[i] = u(rng);
    }
    instance.setRate(rate, kBlock);
    runBlock(0);  // the first block runs @init
  }

  void runBlock(size_t start) {
    const double* in[2] = {left.data() + start, right.data() + start};
    double* out[2] = {outLeft.data(), outRight.data()};
    instance.runBlock(in, 2, out, 2, kBlock, nullptr, nullptr);
  }

  // All frames once; with automate, Low Split moves every block (60..130 Hz and back).
  void processAll(bool automate) {
    double split = 88.3, step = 0.7;
    for (size_t start = 0; start + kBlock <= frames; start += kBlock) {
      if (automate) {
        split += step;
        if (split > 130 || split < 60) step = -step;
        instance.setSlider(22, split, true);
      }
      runBlock(start);
    }
  }

  jsfx::EffectInstance instance;
  size_t frames;
  std::vector<double> left, right, outLeft, outRight;
};

}  // namespace effect_bench
