#pragma once
// The built ZAMP bundle loaded through host/ the way a DAW loads it, with stereo noise streamed
// through its process call in blocks of a fixed size, for the benchmark and the instruction
// count. The input buffers point straight into the noise, so a block costs the host nothing
// beyond the call; a Low Split sweep can add automation points to every block. With streamed
// outputs, the output buffers advance through a recording as long as the noise, as a host
// that renders from memory hands them, instead of being the same block buffer every time.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/module.h"
#include "host/plugin.h"
#include "host/process_block.h"

namespace bundle_bench {

// Measurements start after this much steady audio: the loudness estimate has then counted a
// hundred frames, so that a settings change re-estimates from a full history.
constexpr double kWarmUpSeconds = 1.0;

// The most Low Split points one block can carry (one per frame of a 128-frame block).
constexpr int kMaxPointsPerBlock = 128;

constexpr Steinberg::Vst::ParamID kCleanXovId = 5;

class BundleStream {
 public:
  // Loads the bundle, sets it up for `rate` and blocks of `block` frames of `sampleSize` and
  // makes `seconds` of noise. ok() tells whether all of it worked.
  BundleStream(double rate, int block, double seconds,
               Steinberg::int32 sampleSize = Steinberg::Vst::kSample32, bool streamOutputs = false,
               const std::string& bundle = ZAMP_BUNDLE)
      : rate_(rate), block_(block), sampleSize_(sampleSize), streamOutputs_(streamOutputs) {
    static vsthost::HostContext host("bundle_bench");
    module_ = vsthost::Module::load(bundle, &host, &error_);
    if (!module_) return;
    plugin_ = vsthost::Plugin::create(*module_, host, &error_);
    if (!plugin_) return;
    if (plugin_->setupProcessing(rate, block, sampleSize) != Steinberg::kResultOk ||
        plugin_->setActive(true) != Steinberg::kResultOk ||
        plugin_->setProcessing(true) != Steinberg::kResultOk) {
      error_ = "the plug-in refuses the set-up";
      return;
    }
    vsthost::BlockLayout layout;
    layout.sampleSize = sampleSize;
    layout.maxSamples = block;
    layout.maxPointsPerQueue = kMaxPointsPerBlock;
    layout.inputChannels = plugin_->audioChannels(Steinberg::Vst::kInput);
    layout.outputChannels = plugin_->audioChannels(Steinberg::Vst::kOutput);
    io_ = std::make_unique<vsthost::ProcessBlock>(layout);
    frames_ = size_t(rate * seconds) / size_t(block) * size_t(block);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (int c = 0; c < 2; ++c) {
      noise32_[c].resize(frames_);
      noise64_[c].resize(frames_);
      for (size_t i = 0; i < frames_; ++i) noise64_[c][i] = noise32_[c][i] = float(u(rng));
      if (!streamOutputs_) continue;
      if (sampleSize_ == Steinberg::Vst::kSample64)
        recorded64_[c].resize(frames_);
      else
        recorded32_[c].resize(frames_);
    }
    lowSplit_ = 88.3;
  }

  bool ok() const { return io_ != nullptr && frames_ > 0; }
  const std::string& error() const { return error_; }
  size_t frames() const { return frames_; }
  size_t blocks() const { return frames_ / size_t(block_); }
  int block() const { return block_; }
  size_t warmUpBlocks() const { return size_t(rate_ * kWarmUpSeconds) / size_t(block_) + 1; }
  double rate() const { return rate_; }

  // Queues a point at the start of the next call that sets parameter `id` to `plain`.
  void queueParameter(Steinberg::Vst::ParamID id, double plain) {
    io_->parameterChanges().add(id, 0, plugin_->plainToNormalized(id, plain));
  }

  // Points the input of the next call at block `index` of the noise and queues `points` Low
  // Split points (at most kMaxPointsPerBlock), evenly spaced from its start, each one step on
  // in a sweep of 60..130 Hz back and forth.
  void prepare(size_t index, int points) {
    Steinberg::Vst::AudioBusBuffers& in = io_->data().inputs[0];
    const size_t start = index * size_t(block_);
    for (int c = 0; c < 2; ++c) {
      channels32_[c] = noise32_[c].data() + start;
      channels64_[c] = noise64_[c].data() + start;
    }
    if (sampleSize_ == Steinberg::Vst::kSample64)
      in.channelBuffers64 = channels64_;
    else
      in.channelBuffers32 = channels32_;
    if (streamOutputs_) {
      Steinberg::Vst::AudioBusBuffers& out = io_->data().outputs[0];
      if (sampleSize_ == Steinberg::Vst::kSample64) {
        for (int c = 0; c < 2; ++c) recorded64Channels_[c] = recorded64_[c].data() + start;
        out.channelBuffers64 = recorded64Channels_;
      } else {
        for (int c = 0; c < 2; ++c) recorded32Channels_[c] = recorded32_[c].data() + start;
        out.channelBuffers32 = recorded32Channels_;
      }
    }
    for (int p = 0; p < points && p < kMaxPointsPerBlock; ++p) {
      lowSplit_ += lowSplitStep_;
      if (lowSplit_ > 130 || lowSplit_ < 60) lowSplitStep_ = -lowSplitStep_;
      io_->parameterChanges().add(kLowSplitId, p * block_ / points,
                                  plugin_->plainToNormalized(kLowSplitId, lowSplit_));
    }
    io_->data().numSamples = block_;
  }

  // The host's process call on what prepare() set up, and nothing else.
  void process() {
    plugin_->processor()->process(io_->data());
    io_->parameterChanges().clear();
  }

  // Runs `count` blocks from block `first` (warm-up and unmeasured work).
  void run(size_t first, size_t count, int points) {
    for (size_t b = first; b < first + count && b < blocks(); ++b) {
      prepare(b, points);
      process();
    }
  }

  Steinberg::uint32 latency() const { return plugin_->latencySamples(); }
  vsthost::Plugin& plugin() { return *plugin_; }

  // Whether the last call left both output channels at exactly 0 for the whole block, as the
  // plug-in outputs a block it cannot process.
  bool outputSilent() const {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < block_; ++i)
        if (io_->outputSample(0, c, i) != 0.0) return false;
    return true;
  }

 private:
  static constexpr Steinberg::Vst::ParamID kLowSplitId = 22;

  double rate_;
  int block_;
  Steinberg::int32 sampleSize_;
  bool streamOutputs_;
  std::string error_;
  std::unique_ptr<vsthost::Module> module_;
  std::unique_ptr<vsthost::Plugin> plugin_;
  std::unique_ptr<vsthost::ProcessBlock> io_;
  size_t frames_ = 0;
  std::vector<float> noise32_[2];
  std::vector<double> noise64_[2];
  float* channels32_[2] = {};
  double* channels64_[2] = {};
  std::vector<float> recorded32_[2];
  std::vector<double> recorded64_[2];
  float* recorded32Channels_[2] = {};
  double* recorded64Channels_[2] = {};
  double lowSplit_ = 88.3, lowSplitStep_ = 0.7;
};

}  // namespace bundle_bench
