// AudioEffect: buses, arrangements and the processing set-up of a VST3 audio component.

#include "vst/sdk/audio_effect.h"

namespace jsfx::vst3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

AudioEffect::AudioEffect() = default;

AudioBus* AudioEffect::addAudioBus(BusList& list, const TChar* name, SpeakerArrangement arr,
                                   BusType type, int32 flags) {
  // Passing false makes IPtr adopt the reference from new; after push_back the list's copy holds
  // the only one once the local goes.
  IPtr<Bus> bus(new AudioBus(name, type, flags, arr), false);
  list.push_back(bus);
  // The raw pointer stays valid as long as the bus remains in the list.
  return static_cast<AudioBus*>(bus.get());
}

EventBus* AudioEffect::addEventBus(BusList& list, const TChar* name, int32 channels, BusType type,
                                   int32 flags) {
  IPtr<Bus> bus(new EventBus(name, type, flags, channels), false);
  list.push_back(bus);
  return static_cast<EventBus*>(bus.get());
}

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType type,
                                     int32 flags) {
  return addAudioBus(audioInputs, name, arr, type, flags);
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType type,
                                      int32 flags) {
  return addAudioBus(audioOutputs, name, arr, type, flags);
}

EventBus* AudioEffect::addEventInput(const TChar* name, int32 channels, BusType type,
                                     int32 flags) {
  return addEventBus(eventInputs, name, channels, type, flags);
}

EventBus* AudioEffect::addEventOutput(const TChar* name, int32 channels, BusType type,
                                      int32 flags) {
  return addEventBus(eventOutputs, name, channels, type, flags);
}

static AudioBus* audioBusAt(const BusList& list, int32 index) {
  // Negative and past-the-end indexes give null instead of reaching the vector.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return static_cast<AudioBus*>(list[static_cast<size_t>(index)].get());
}

AudioBus* AudioEffect::audioInput(int32 index) const { return audioBusAt(audioInputs, index); }
AudioBus* AudioEffect::audioOutput(int32 index) const { return audioBusAt(audioOutputs, index); }

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) {
  // Counts are checked before pointers and sizes, so a negative count is invalid even with null
  // arrays.
  if (numIns < 0 || numOuts < 0) return kInvalidArgument;
  if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
    return kInvalidArgument;
  // More arrangements than buses is refused with kResultFalse; fewer arrangements leave the
  // remaining buses as they were.
  if (static_cast<size_t>(numIns) > audioInputs.size() ||
      static_cast<size_t>(numOuts) > audioOutputs.size())
    return kResultFalse;
  // The size check above makes audioInput(i) and audioOutput(i) non-null here; arrangements are
  // applied as given.
  for (int32 i = 0; i < numIns; ++i) audioInput(i)->setArrangement(inputs[i]);
  for (int32 i = 0; i < numOuts; ++i) audioOutput(i)->setArrangement(outputs[i]);
  return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index,
                                                  SpeakerArrangement& arr) {
  // Any direction other than kInput is read as output; an index without a bus gives
  // kInvalidArgument.
  AudioBus* bus = dir == kInput ? audioInput(index) : audioOutput(index);
  if (bus == nullptr) return kInvalidArgument;
  arr = bus->getArrangement();
  return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize) {
  // setupProcessing asks through this virtual, so an override that accepts kSample64 also widens
  // what setupProcessing accepts.
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

// Defaults: no latency here, no tail, and no process-context fields requested.
uint32 PLUGIN_API AudioEffect::getLatencySamples() { return 0; }

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup) {
  // A refused sample size leaves the previous set-up in place.
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
  processSetup_ = setup;
  return kResultOk;
}

tresult PLUGIN_API AudioEffect::setProcessing(TBool) { return kResultOk; }

tresult PLUGIN_API AudioEffect::process(ProcessData&) { return kResultOk; }

uint32 PLUGIN_API AudioEffect::getTailSamples() { return kNoTail; }

uint32 PLUGIN_API AudioEffect::getProcessContextRequirements() { return 0; }

}  // namespace jsfx::vst3
