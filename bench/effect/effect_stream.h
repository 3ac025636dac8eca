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

  enum Automation { kSteady = 0, kLowSplit = 1, kHighSplit = 2 };

  // All frames once; automated, Low Split (60..130 Hz) or High Split (1600..4000 Hz) sweeps
  // back and forth with a new value every block.
  void processAll(int automation) {
    const bool low = automation == kLowSplit;
    const int slider = low ? 22 : 23;
    const double lo = low ? 60 : 1600, hi = low ? 130 : 4000;
    double split = low ? 88.3 : 2500, step = low ? 0.7 : 10;
    for (size_t start = 0; start + kBlock <= frames; start += kBlock) {
      if (automation != kSteady) {
        split += step;
        if (split > hi || split < lo) step = -step;
        instance.setSlider(slider, split, true);
      }
      runBlock(start);
    }
  }

  jsfx::EffectInstance instance;
  size_t frames;
  std::vector<double> left, right, outLeft, outRight;
};

}  // namespace effect_bench
