// Processor set-up: construction, initialize, buses, connection, set-up, activation, latency
// and tail. The audio callback is in processor_process.cpp.

#include "vst/processor.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <string>

#include "jsfx/builtins/presets.h"
#include "jsfx/gmem.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "sys/environment.h"
#include "vst/folders.h"
#include "vst/instance_registry.h"
#include "vst/plugin_definition.h"
#include "vst/sdk/utf.h"
#include "vst/shared.h"

namespace jsfx::vst3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr double kInitialRate = 48000.0;
constexpr int32_t kInitialBlock = 1024;
constexpr int kMaxAuxInputPairs = 7;  // "Input 3-4" .. "Input 15-16"

// Smallest power of two >= want (1 for want <= 1).
size_t ringLengthFor(int64_t want) {
  size_t n = 1;
  while (static_cast<int64_t>(n) < want) n <<= 1;
  return n;
}

void addInputBuses(AudioEffect& effect, int32_t numInputs) {
  effect.addAudioInput(u"Stereo In", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
  if (numInputs == 3 || numInputs == 4) {
    effect.addAudioInput(u"Sidechain", SpeakerArr::kStereo, kAux, 0);
  } else if (numInputs >= 5) {
    int pairs = (numInputs + 1) / 2 - 1;
    if (pairs > kMaxAuxInputPairs) pairs = kMaxAuxInputPairs;
    for (int k = 1; k <= pairs; ++k) {
      const std::string name =
          "Input " + std::to_string(2 * k + 1) + "-" + std::to_string(2 * k + 2);
      effect.addAudioInput(utf8ToUtf16(name).c_str(), SpeakerArr::kStereo, kAux, 0);
    }
  }
}

}  // namespace

Processor::Processor() {
  setControllerClass(pluginDefinition().controllerClassId);
  paramChanges.reserve(kListCapacity);
  paramScratch_.resize(kListCapacity);
  queuePointCounts_.resize(kListCapacity);
  midiIn.reserve(kListCapacity);
  midiOut.reserve(kListCapacity);
  dryRing.resize(2);
}

Processor::~Processor() {
  if (shared) InstanceRegistry::remove(shared->registryId);
}

FUnknown* Processor::createInstance(void*) {
  return static_cast<IAudioProcessor*>(new Processor());
}

tresult PLUGIN_API Processor::initialize(FUnknown* context) {
  const tresult base = AudioEffect::initialize(context);
  if (base != kResultOk) return base;
  try {
    const EffectDescriptor& d = pluginDefinition().descriptor();
    addInputBuses(*this, d.numInputs);
    addAudioOutput(u"Stereo Out", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    if (d.midiIn) addEventInput(u"MIDI In", 16, kMain, BusInfo::kDefaultActive);
    if (d.midiOut) addEventOutput(u"MIDI Out", 16, kMain, BusInfo::kDefaultActive);

    const std::string gmemFolder = gmemDirectory();
    if (!gmemFolder.empty() && sys::createFolders(gmemFolder)) setGmemDirectory(gmemFolder);
    // The presets folder is made by the preset store when it first writes a file.
    setPresetsDirectory(presetsDirectory());

    shared = std::make_shared<Shared>(pluginDefinition().createProgram());
    InstanceRegistry::add(shared);
    sliderParams = buildSliderParams();
    std::vector<int32_t> heldIds;
    for (const SliderParam& param : sliderParams) heldIds.push_back(param.info->number);
    heldIds.push_back(static_cast<int32_t>(kEditStateParamId));
    heldChanges_.reset(heldIds);
    sampleRate = kInitialRate;
    maxBlock = kInitialBlock;

    Program& program = shared->program();
    program.gfxContext = &shared->gfx;
    program.gfx_hq = sys::environmentVariableSet("JSFX_GFX_EXACT") ? 0.0 : 1.0;
    shared->instance.setRate(kInitialRate, kInitialBlock);
    shared->instance.init(false);
    // Effects set their latency in @slider, and a host reads it right after set-up.
    shared->instance.runPendingSlider();
    shared->latency = programLatency(program);
    shared->tail = program.ext_tail_size;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kResultOk;
}

tresult PLUGIN_API Processor::terminate() { return AudioEffect::terminate(); }

tresult PLUGIN_API Processor::connect(IConnectionPoint* other) {
  const tresult result = AudioEffect::connect(other);
  if (!shared) return result;
  // The host makes the message; a host that gives none gets no announcement.
  IMessage* message = allocateMessage();
  if (message == nullptr) return result;
  message->setMessageID("jsfx.shared");
  if (IAttributeList* attributes = message->getAttributes())
    attributes->setInt("id", shared->registryId);
  sendMessage(message);
  message->release();
  return result;
}

tresult PLUGIN_API Processor::setActive(TBool state) {
  if (state) {
    for (std::vector<double>& channel : dryRing) std::fill(channel.begin(), channel.end(), 0.0);
    fadeGain = bypass.load() ? 1.0 : 0.0;
    // Hosts reset a plug-in by deactivating and activating it (between two renders, say):
    // the effect then starts as at a playback start, its buffers, rings and delay lines
    // silent, so no audio from before the reset comes out after it.
    if (resetOnActivation_ && shared) {
      std::lock_guard<std::mutex> lock(shared->mutex);
      shared->instance.restartAtNextChunk();
    }
    resetOnActivation_ = false;
    active_ = true;
  } else {
    resetOnActivation_ = active_;
    active_ = false;
  }
  return AudioEffect::setActive(state);
}

tresult PLUGIN_API Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts) {
  const auto stereoOrMono = [](SpeakerArrangement a) {
    return a == SpeakerArr::kStereo || a == SpeakerArr::kMono;
  };
  if (numOuts != 1 || outputs == nullptr || !stereoOrMono(outputs[0])) return kResultFalse;
  if (numIns < 0 || (numIns > 0 && inputs == nullptr)) return kResultFalse;
  for (int32 i = 0; i < numIns; ++i)
    if (!stereoOrMono(inputs[i])) return kResultFalse;
  if (numIns > 0 && inputs[0] == SpeakerArr::kStereo && outputs[0] == SpeakerArr::kMono)
    return kResultFalse;
  return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API Processor::canProcessSampleSize(int32 size) {
  return size == kSample32 || size == kSample64 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API Processor::getLatencySamples() {
  if (!shared) return 0;
  const double latency = shared->latency.load();
  if (!(latency > 0.0)) return 0;
  if (latency >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32>(std::lround(latency));
}

uint32 PLUGIN_API Processor::getTailSamples() {
  if (!shared) return 0;
  const double t = shared->tail.load();
  if (t < 0.0) return kInfiniteTail;
  if (t >= 1.0) return static_cast<uint32>(std::fmin(t + 0.5, 4294967294.0));
  return 0;
}

uint32 PLUGIN_API Processor::getProcessContextRequirements() {
  // process reads tempo, time signature, musical position and the playing state.
  return IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedTimeSignature |
         IProcessContextRequirements::kNeedProjectTimeMusic |
         IProcessContextRequirements::kNeedTransportState;
}

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup) {
  const double rate = setup.sampleRate;
  if (!std::isfinite(rate) || !(rate > 0.0) || rate > kMaxSampleRate) return kInvalidArgument;
  const PluginDefinition& definition = pluginDefinition();
  if (definition.runsAtRate != nullptr && !definition.runsAtRate(rate)) return kInvalidArgument;
  if (setup.maxSamplesPerBlock > kMaxBlockSize) return kInvalidArgument;
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
  const int32_t block = setup.maxSamplesPerBlock > 1 ? setup.maxSamplesPerBlock : 1;
  const EffectDescriptor& d = pluginDefinition().descriptor();
  try {
    // Everything is built aside first, so a failed allocation leaves the old set-up whole.
    const auto channels = [block](int32_t count) {
      return std::vector<std::vector<double>>(static_cast<size_t>(count > 0 ? count : 0),
                                              std::vector<double>(static_cast<size_t>(block), 0.0));
    };
    auto newIn = channels(d.numInputs);
    auto newOut = channels(d.numOutputs);
    // Two seconds beyond one block; never less than a block and one frame, so that a chunk
    // always fits behind the delayed read position.
    const size_t ringLength = ringLengthFor(std::max(int64_t(block) + int64_t(2.0 * rate),
                                                     int64_t(block) + 1));
    std::vector<std::vector<double>> newRing(2, std::vector<double>(ringLength, 0.0));
    std::vector<double*> newInPtrs(newIn.size(), nullptr), newOutPtrs(newOut.size(), nullptr);
    paramChanges.reserve(kListCapacity);
    midiIn.reserve(kListCapacity);
    midiOut.reserve(kListCapacity);

    inBuffers.swap(newIn);
    outBuffers.swap(newOut);
    inPtrs.swap(newInPtrs);
    outPtrs.swap(newOutPtrs);
    dryRing.swap(newRing);
    ringPos = 0;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  if (shared && !(rate == sampleRate && block == maxBlock)) reinitialize(rate, block);
  return AudioEffect::setupProcessing(setup);
}

void Processor::reinitialize(double rate, int32_t block) {
  std::lock_guard<std::mutex> lock(shared->mutex);
  const bool rateChanged = rate != sampleRate;
  sampleRate = rate;
  maxBlock = block;
  shared->instance.setRate(rate, block);
  if (rateChanged) {
    // A new rate re-runs @init even for effects that asked not to be re-initialised.
    shared->rateChangeInit = 1;
    shared->instance.init(true);
    shared->rateChangeInit = 0;
  } else {
    shared->instance.init(false);
  }
  // Published without a restart request: the host reads the latency after set-up.
  shared->instance.runPendingSlider();
  shared->latency = programLatency(shared->program());
  resetOnActivation_ = false;  // the effect started afresh here already
}

}  // namespace jsfx::vst3
