#pragma once
// One 32-bit stereo block for Processor::process: input and output buffers and the
// ProcessData that points at them, as a host's audio thread hands them over.

#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace bench_support {

class StereoBlock {
 public:
  explicit StereoBlock(Steinberg::int32 frames)
      : in(2, std::vector<float>(size_t(frames))), out(2, std::vector<float>(size_t(frames))) {
    inBus_.numChannels = outBus_.numChannels = 2;
    inBus_.channelBuffers32 = inPointers_;
    outBus_.channelBuffers32 = outPointers_;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus_;
    data.outputs = &outBus_;
  }
  StereoBlock(const StereoBlock&) = delete;
  StereoBlock& operator=(const StereoBlock&) = delete;

  std::vector<std::vector<float>> in, out;  // per channel, frames values each
  Steinberg::Vst::ProcessData data;

 private:
  float* inPointers_[2] = {in[0].data(), in[1].data()};
  float* outPointers_[2] = {out[0].data(), out[1].data()};
  Steinberg::Vst::AudioBusBuffers inBus_, outBus_;
};

}  // namespace bench_support
