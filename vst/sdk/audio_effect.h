#pragma once
// AudioEffect: a VST3 audio processor component over the SDK's Component: bus creation, bus
// arrangements, the processing set-up, latency and tail, and the process-context requirements.
// Derived classes override what they need; the defaults are those of a plain stereo effect.
//
// Host calls arrive on the user-interface (set-up) thread except process, which runs on the
// audio thread.

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vstcomponent.h"

namespace jsfx::vst3 {

class AudioEffect : public Steinberg::Vst::Component,
                    public Steinberg::Vst::IAudioProcessor,
                    public Steinberg::Vst::IProcessContextRequirements {
 public:
  AudioEffect();

  // Bus creation (before or during initialize); the component owns the buses.
  Steinberg::Vst::AudioBus* addAudioInput(const Steinberg::Vst::TChar* name,
                                          Steinberg::Vst::SpeakerArrangement arrangement,
                                          Steinberg::Vst::BusType type, Steinberg::int32 flags);
  Steinberg::Vst::AudioBus* addAudioOutput(const Steinberg::Vst::TChar* name,
                                           Steinberg::Vst::SpeakerArrangement arrangement,
                                           Steinberg::Vst::BusType type, Steinberg::int32 flags);
  Steinberg::Vst::EventBus* addEventInput(const Steinberg::Vst::TChar* name,
                                          Steinberg::int32 channels, Steinberg::Vst::BusType type,
                                          Steinberg::int32 flags);
  Steinberg::Vst::EventBus* addEventOutput(const Steinberg::Vst::TChar* name,
                                           Steinberg::int32 channels,
                                           Steinberg::Vst::BusType type, Steinberg::int32 flags);
  Steinberg::Vst::AudioBus* audioInput(Steinberg::int32 index) const;
  Steinberg::Vst::AudioBus* audioOutput(Steinberg::int32 index) const;

  // The set-up the host gave last (zero before the first setupProcessing).
  const Steinberg::Vst::ProcessSetup& processSetup() const { return processSetup_; }

  // IAudioProcessor
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                   Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir,
                                                  Steinberg::int32 index,
                                                  Steinberg::Vst::SpeakerArrangement& arr) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override;
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override;

  // IProcessContextRequirements
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

  OBJ_METHODS(AudioEffect, Component)
  DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IAudioProcessor)
    DEF_INTERFACE(Steinberg::Vst::IProcessContextRequirements)
  END_DEFINE_INTERFACES(Component)
  REFCOUNT_METHODS(Component)

 private:
  static Steinberg::Vst::AudioBus* addAudioBus(Steinberg::Vst::BusList& list,
                                               const Steinberg::Vst::TChar* name,
                                               Steinberg::Vst::SpeakerArrangement arrangement,
                                               Steinberg::Vst::BusType type, Steinberg::int32 flags);
  static Steinberg::Vst::EventBus* addEventBus(Steinberg::Vst::BusList& list,
                                               const Steinberg::Vst::TChar* name,
                                               Steinberg::int32 channels,
                                               Steinberg::Vst::BusType type, Steinberg::int32 flags);

  Steinberg::Vst::ProcessSetup processSetup_{};
};

}  // namespace jsfx::vst3
