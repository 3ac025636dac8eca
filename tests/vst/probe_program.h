#pragma once
// A program for the processor tests that records what the shell makes it do: how often @init
// and @slider ran, and the length and slider values of every chunk. It inverts its stereo input
// (so processed audio is told from the dry signal), echoes MIDI, and reports the latency and
// tail set in `latency` and `tail` by the test.

#include <array>
#include <cstddef>

#include "jsfx/descriptor.h"
#include "jsfx/program.h"

namespace testing_vst {

// Slider 1: 0..100 continuous; slider 2: a list Off/On; four inputs, MIDI in and out.
extern const jsfx::EffectDescriptor kProbeDescriptor;

class ProbeProgram : public jsfx::Program {
 public:
  struct Chunk {
    double length, slider1, slider2;
  };
  static constexpr size_t kMaxChunks = 256;

  ProbeProgram();
  void onInit() override;
  void onSlider() override { ++sliderRuns; }
  void onBlock() override;
  void onSample() override;
  void onGfx() override {}
  void onSerialize() override {}
  void resetVariables() override {}
  void enumerateVariables(void (*)(const char*, double*, void*), void*) override {}

  // Set by the test before @init runs.
  static double latency;
  static double tail;
  // When set, @block also emits events with offsets outside the chunk.
  static bool strayMidi;

  int inits = 0;
  int sliderRuns = 0;
  std::array<Chunk, kMaxChunks> chunks{};
  size_t chunkCount = 0;
};

}  // namespace testing_vst
