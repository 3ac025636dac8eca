#pragma once
// Drives the compressor through jsfx::EffectInstance the way the shell does: a rate, slider
// values, and stereo audio in blocks.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "effect/effect_entry.h"
#include "effect/linear_vxr_program.h"
#include "jsfx/effect_instance.h"
#include "tests/support/state_load.h"

namespace effect_test {

using SliderValues = std::initializer_list<std::pair<int32_t, double>>;

struct Stereo {
  std::vector<double> left, right;
  explicit Stereo(size_t n = 0) : left(n, 0.0), right(n, 0.0) {}
  size_t size() const { return left.size(); }
};

// Settings under which every band gain is exactly 1: the output is the input delayed.
constexpr std::pair<int32_t, double> kTransparent[] = {{1, 0}, {9, 0},  {10, 0},   {11, 0}, {3, 0},
                                                       {4, 0}, {20, 0}, {30, 100}, {31, 1}};

class EffectRunner {
 public:
  explicit EffectRunner(double rate = 48000, SliderValues sliders = {},
                        bool transparentBands = false)
      : instance(createEffectProgram(), &effectDescriptor()),
        program(static_cast<LinearVXR_Program&>(*instance.program)) {
    // The effect tests run twice: on the frame loop the processor chooses, and with
    // JSFX_TEST_VECTOR_PATH=SSE2 on the baseline loop.
    const char* loop = std::getenv("JSFX_TEST_VECTOR_PATH");
    if (loop != nullptr && std::strcmp(loop, "SSE2") == 0)
      program.vectorPath = &linear_vxr::kVectorPathSse2;
    instance.setRate(rate, 128);
    if (transparentBands)
      for (const auto& s : kTransparent) instance.setSlider(s.first, s.second, true);
    set(sliders);
  }

  void loadState(const std::string& bytes) {
    testing_support::loadStateAsTheShellDoes(instance, program, bytes);
  }

  void set(SliderValues sliders) {
    for (const auto& s : sliders) instance.setSlider(s.first, s.second, true);
  }

  // Runs the input through in blocks of blockSize frames and returns the output.
  Stereo process(const Stereo& in, int32_t blockSize = 128) {
    Stereo out(in.size());
    for (size_t start = 0; start < in.size(); start += size_t(blockSize)) {
      const int32_t n = int32_t(std::min(size_t(blockSize), in.size() - start));
      const double* ins[2] = {in.left.data() + start, in.right.data() + start};
      double* outs[2] = {out.left.data() + start, out.right.data() + start};
      instance.runBlock(ins, 2, outs, 2, n, nullptr, nullptr);
    }
    return out;
  }

  Stereo silence(size_t frames) { return process(Stereo(frames)); }

  // A block without frames: @slider (when pending) and @block run, @sample does not.
  void emptyBlock() {
    const double* ins[2] = {nullptr, nullptr};
    double* outs[2] = {nullptr, nullptr};
    instance.runBlock(ins, 2, outs, 2, 0, nullptr, nullptr);
  }

  jsfx::EffectInstance instance;
  LinearVXR_Program& program;
};

inline Stereo noise(size_t frames, double amplitude, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-amplitude, amplitude);
  Stereo s(frames);
  for (size_t i = 0; i < frames; ++i) {
    s.left[i] = u(rng);
    s.right[i] = u(rng);
  }
  return s;
}

}  // namespace effect_test
