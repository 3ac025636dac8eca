#pragma once
// jsfx::vst3::Processor: the VST3 audio processor of the plug-in. initialize creates the
// instance's Shared object and registers it; setupProcessing sizes every buffer the audio
// callback uses; process runs the effect program over the host's buffers with parameter
// changes at their offsets, transport, MIDI and the bypass crossfade.
//
// Threads: process runs on the host's audio thread and only tries the instance lock (it waits
// while a QuickSaveLock holder asks it to); everything else runs on the user-interface or set-up
// thread. `bypass` is atomic because a state load on another thread writes it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jsfx/descriptor.h"
#include "vst/held_changes.h"
#include "vst/param_changes.h"
#include "vst/sdk/audio_effect.h"
#include "vst/slider_param.h"
#include "vst/state_chunk.h"

namespace jsfx::vst3 {

class Shared;

class Processor : public AudioEffect {
 public:
  // Highest set-up the processor accepts; anything above is refused as invalid.
  static constexpr double kMaxSampleRate = 1536000.0;
  static constexpr int32_t kMaxBlockSize = 1 << 20;
  static constexpr size_t kListCapacity = 4096;

  Processor();

  static Steinberg::FUnknown* createInstance(void* context);

  // IPluginBase
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;
  // IConnectionPoint
  Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
  // IComponent
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  // The "JSFXVST3" chunk (processor_state.cpp).
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
  // IAudioProcessor
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                   Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override;
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override;
  // IProcessContextRequirements: tempo, time signature, musical position and transport.
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

  // Applies one parameter point outside the sample loop (audio thread, lock held).
  void applyParameterChange(const QueuedParamChange& change);
  void processSubBlock32(Steinberg::Vst::ProcessData& data, int32_t start, int32_t end);
  void processSubBlock64(Steinberg::Vst::ProcessData& data, int32_t start, int32_t end);
  // With the instance lock held: the serialized state and every slider in table order.
  void captureProjectState(std::string& serialized, std::vector<SliderValue>& sliders);

  // ---- members ----
  std::shared_ptr<Shared> shared;
  std::vector<SliderParam> sliderParams;
  double sampleRate = 0.0;
  int32_t maxBlock = 0;
  std::vector<std::vector<double>> inBuffers;
  std::vector<std::vector<double>> outBuffers;
  std::vector<QueuedParamChange> paramChanges;
  std::vector<double*> inPtrs;
  std::vector<double*> outPtrs;
  std::vector<MidiEvent> midiIn;
  std::vector<MidiEvent> midiOut;
  std::atomic<bool> bypass{false};
  double fadeGain = 0.0;
  std::vector<std::vector<double>> dryRing;
  int32_t ringPos = 0;

 protected:
  ~Processor() override;

 private:
  template <typename Sample>
  void processSubBlock(Steinberg::Vst::ProcessData& data, int32_t start, int32_t end);
  void processBlock(Steinberg::Vst::ProcessData& data);
  // A block that cannot run: its bypass takes effect now, every other parameter's newest
  // point waits in heldChanges_ for the next block that runs.
  void holdChangesOfDroppedBlock(Steinberg::Vst::ProcessData& data);
  bool buffersReady() const;
  void reinitialize(double rate, int32_t block);

  std::vector<QueuedParamChange> paramScratch_;  // merge space for the stable sort
  std::vector<int32_t> queuePointCounts_;        // per queue, when a block's points are thinned
  HeldChanges heldChanges_;  // sliders and "Edit state"; sized in initialize
  bool active_ = false;
  bool resetOnActivation_ = false;  // deactivated after being active: the next activation resets
};

}  // namespace jsfx::vst3
