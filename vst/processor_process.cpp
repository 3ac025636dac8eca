// Processor::process: the audio callback. Tries the instance lock, takes the transport and the
// parameter points, splits the block at their offsets, runs the program chunk by chunk and
// crossfades bypass against the delayed dry input. Never allocates.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "vst/denormals_guard.h"
#include "vst/midi_conversion.h"
#include "vst/plugin_definition.h"
#include "vst/processor.h"
#include "vst/sample_copy.h"
#include "vst/shared.h"

namespace jsfx::vst3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int32_t kMaxInputBuses = 8;

template <typename Sample>
Sample** channelsOf(AudioBusBuffers& bus);
template <>
Sample32** channelsOf<Sample32>(AudioBusBuffers& bus) {
  return bus.channelBuffers32;
}
template <>
Sample64** channelsOf<Sample64>(AudioBusBuffers& bus) {
  return bus.channelBuffers64;
}

// Channel `channel` of input bus `index`, a mono bus feeding both channels of its pair; null
// when the host gives no such bus or no buffer for it.
template <typename Sample>
const Sample* inputChannel(ProcessData& data, int32_t index, int32_t channel) {
  if (data.inputs == nullptr || index >= data.numInputs || index >= kMaxInputBuses) return nullptr;
  AudioBusBuffers& bus = data.inputs[index];
  Sample** channels = channelsOf<Sample>(bus);
  if (bus.numChannels < 1 || channels == nullptr) return nullptr;
  return channels[std::min(bus.numChannels - 1, channel)];
}

template <typename Sample>
void silenceBus(AudioBusBuffers& bus, int32_t numSamples) {
  Sample** channels = channelsOf<Sample>(bus);
  if (channels == nullptr) return;
  for (int32_t c = 0; c < bus.numChannels; ++c)
    if (channels[c]) std::fill(channels[c], channels[c] + numSamples, Sample(0));
}

void silenceOutput(ProcessData& data) {
  if (data.outputs == nullptr || data.numOutputs < 1 || data.numSamples <= 0) return;
  if (data.symbolicSampleSize == kSample64)
    silenceBus<Sample64>(data.outputs[0], data.numSamples);
  else
    silenceBus<Sample32>(data.outputs[0], data.numSamples);
}

void takeTransport(EffectInstance& instance, const ProcessContext& c) {
  const double tempo = (c.state & ProcessContext::kTempoValid) ? c.tempo : 120.0;
  const bool playing = (c.state & ProcessContext::kPlaying) != 0;
  const double position =
      c.sampleRate > 0.0 ? static_cast<double>(c.projectTimeSamples) / c.sampleRate : 0.0;
  const double beats = (c.state & ProcessContext::kProjectTimeMusicValid) ? c.projectTimeMusic : 0.0;
  const bool signature = (c.state & ProcessContext::kTimeSigValid) != 0;
  instance.setTransport(tempo, playing, position, beats, signature ? c.timeSigNumerator : 4,
                        signature ? c.timeSigDenominator : 4);
}

}  // namespace

tresult PLUGIN_API Processor::process(ProcessData& data) {
  if (data.numSamples < 0 || !shared) return kResultOk;
  DenormalsOffGuard denormalsOff;
  // Marked once the lock is let go: the user-interface thread times its locked work by it.
  struct BlockEnd {
    Shared& shared;
    ~BlockEnd() { shared.noteBlockEnd(); }
  } blockEnd{*shared};
  try {
    std::unique_lock<std::mutex> lock(shared->mutex, std::try_to_lock);
    if (!lock.owns_lock() && !shared->waitForQuickSave(lock)) {
      // The whole block is dropped; the next one runs normally, with its automation.
      holdChangesOfDroppedBlock(data);
      silenceOutput(data);
      return kResultOk;
    }
    processBlock(data);
  } catch (...) {
    // Only a failing mutex can throw here; the host gets silence instead of an exception.
    silenceOutput(data);
  }
  return kResultOk;
}

bool Processor::buffersReady() const {
  const EffectDescriptor& d = pluginDefinition().descriptor();
  const size_t block = static_cast<size_t>(maxBlock);
  if (maxBlock < 1 || dryRing.size() != 2 || dryRing[0].size() <= block) return false;
  if (inBuffers.size() != static_cast<size_t>(std::max(d.numInputs, 0)) ||
      outBuffers.size() != static_cast<size_t>(std::max(d.numOutputs, 0)))
    return false;
  for (const auto& b : inBuffers)
    if (b.size() < block) return false;
  for (const auto& b : outBuffers)
    if (b.size() < block) return false;
  return true;
}

void Processor::processBlock(ProcessData& data) {
  EffectInstance& instance = shared->instance;
  Program& program = *instance.program;
  if (data.processContext) takeTransport(instance, *data.processContext);

  // Values held from dropped blocks are older than any point of this block.
  if (!heldChanges_.empty())
    heldChanges_.drain([this](const QueuedParamChange& change) { applyParameterChange(change); });

  const int32_t numSamples = data.numSamples;
  paramChanges.clear();
  if (IParameterChanges* changes = data.inputParameterChanges)
    collectBlockPoints(*changes, numSamples, paramChanges, queuePointCounts_);
  const size_t count = std::min(paramChanges.size(), paramScratch_.size());
  sortByOffsetStable(paramChanges.data(), count, paramScratch_.data());

  if (numSamples == 0 || data.numOutputs < 1 || data.outputs == nullptr) {
    for (size_t k = 0; k < count; ++k) applyParameterChange(paramChanges[k]);
    return;
  }
  if (!buffersReady()) {
    // Processing before setupProcessing: the automation is kept, the audio is silence.
    for (size_t k = 0; k < count; ++k) applyParameterChange(paramChanges[k]);
    silenceOutput(data);
    return;
  }

  size_t k = 0;
  int32_t start = 0;
  while (start < numSamples) {
    while (k < count && paramChanges[k].offset == start) applyParameterChange(paramChanges[k++]);
    const int32_t end = k < count ? paramChanges[k].offset : numSamples;
    if (data.symbolicSampleSize == kSample64)
      processSubBlock64(data, start, end);
    else
      processSubBlock32(data, start, end);
    start = end;
  }

  shared->tail = program.ext_tail_size;
  shared->publishLatencyChange();
}

void Processor::holdChangesOfDroppedBlock(ProcessData& data) {
  IParameterChanges* changes = data.inputParameterChanges;
  if (changes == nullptr) return;
  const int32 queues = changes->getParameterCount();
  for (int32 q = 0; q < queues; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (queue == nullptr) continue;
    // The newest point: the latest offset, the later one of equal offsets.
    bool found = false;
    int32_t newestOffset = 0;
    double newest = 0.0;
    const int32 points = queue->getPointCount();
    for (int32 p = 0; p < points; ++p) {
      int32_t offset = 0;
      double value = 0.0;
      if (!readBlockPoint(*queue, p, data.numSamples, offset, value)) continue;
      if (found && offset < newestOffset) continue;
      found = true;
      newestOffset = offset;
      newest = value;
    }
    if (!found) continue;
    const int32_t id = static_cast<int32_t>(queue->getParameterId());
    if (id == static_cast<int32_t>(kBypassParamId)) {
      bypass = newest >= 0.5;
      shared->hostValues.noteBypassPointApplied();
    } else {
      heldChanges_.hold(id, newest);
    }
  }
}

void Processor::applyParameterChange(const QueuedParamChange& change) {
  if (change.id == static_cast<int32_t>(kEditStateParamId)) {
    const double v = change.value > 0.0 ? std::min(change.value, 1.0) : 0.0;
    shared->requestedKey = static_cast<int32_t>(std::lround(v * kEditStateSteps));
    return;
  }
  if (change.id == static_cast<int32_t>(kBypassParamId)) {
    bypass = change.value >= 0.5;
    shared->hostValues.noteBypassPointApplied();
    return;
  }
  for (const SliderParam& param : sliderParams) {
    if (param.info->number != change.id) continue;
    shared->hostValues.notePointApplied(change.id);
    const double current = shared->program().sliderVariable(param.info->number);
    // A host echo of the value the program holds does not run @slider; a NaN always differs.
    if (!param.holdsHostValue(current, change.value))
      shared->instance.setSlider(param.info->number, param.normalizedToPlain(change.value), true);
    return;
  }
}

void Processor::processSubBlock32(ProcessData& data, int32_t start, int32_t end) {
  processSubBlock<Sample32>(data, start, end);
}

void Processor::processSubBlock64(ProcessData& data, int32_t start, int32_t end) {
  processSubBlock<Sample64>(data, start, end);
}

template <typename Sample>
void Processor::processSubBlock(ProcessData& data, int32_t start, int32_t end) {
  const EffectDescriptor& d = pluginDefinition().descriptor();
  const int32_t numInputs = static_cast<int32_t>(inBuffers.size());
  const int32_t numOutputs = static_cast<int32_t>(outBuffers.size());
  const int32_t ringLength = static_cast<int32_t>(dryRing[0].size());
  const int32_t mask = ringLength - 1;
  AudioBusBuffers& outBus = data.outputs[0];
  Sample** outChannels = channelsOf<Sample>(outBus);

  for (int32_t s = start; s < end;) {
    const int32_t u = std::min(maxBlock, end - s);

    for (int32_t i = 0; i < numInputs; ++i) {
      double* buffer = inBuffers[static_cast<size_t>(i)].data();
      const Sample* source = inputChannel<Sample>(data, i / 2, i % 2);
      if (source)
        copySamples(buffer, source + s, u);
      else
        std::fill(buffer, buffer + u, 0.0);
      inPtrs[static_cast<size_t>(i)] = buffer;
    }
    for (int32_t j = 0; j < numOutputs; ++j)
      outPtrs[static_cast<size_t>(j)] = outBuffers[static_cast<size_t>(j)].data();

    // The dry signal goes into the ring before any output is written: a host that processes
    // in place hands the same buffers for input and output. Input buffers 0 and 1 already hold
    // it as doubles (bus 0); the ring takes it in two pieces where it wraps.
    const int32_t firstPiece = std::min(u, ringLength - ringPos);
    for (int32_t c = 0; c < 2; ++c) {
      double* ring = dryRing[static_cast<size_t>(c)].data();
      if (c < numInputs) {
        const double* converted = inBuffers[static_cast<size_t>(c)].data();
        copySamples(ring + ringPos, converted, firstPiece);
        copySamples(ring, converted + firstPiece, u - firstPiece);
      } else if (const Sample* source = inputChannel<Sample>(data, 0, c)) {
        copySamples(ring + ringPos, source + s, firstPiece);
        copySamples(ring, source + s + firstPiece, u - firstPiece);
      } else {
        std::fill(ring + ringPos, ring + ringPos + firstPiece, 0.0);
        std::fill(ring, ring + (u - firstPiece), 0.0);
      }
    }

    midiIn.clear();
    midiOut.clear();
    if (data.inputEvents && d.midiIn) {
      const int32 events = data.inputEvents->getEventCount();
      for (int32 e = 0; e < events; ++e) {
        Event event{};
        if (data.inputEvents->getEvent(e, event) != kResultOk) continue;
        if (event.sampleOffset < s || event.sampleOffset >= s + u) continue;
        MidiEvent midi{};
        if (!midiFromVstEvent(event, midi)) continue;
        midi.offset = event.sampleOffset - s;
        midi.bus = 0;
        if (midiIn.size() < midiIn.capacity()) midiIn.push_back(midi);
      }
    }

    shared->instance.runBlock(inPtrs.data(), numInputs, outPtrs.data(), numOutputs, u, &midiIn,
                              &midiOut);

    if (data.outputEvents && d.midiOut) {
      for (const MidiEvent& midi : midiOut) {
        Event event{};
        if (!vstEventFromMidi(midi, event)) continue;
        event.busIndex = 0;
        event.sampleOffset = s + std::min(std::max(midi.offset, 0), u - 1);
        event.ppqPosition = 0;
        event.flags = 0;
        data.outputEvents->addEvent(event);
      }
    }

    if (outChannels) {
      for (int32_t j = 0; j < outBus.numChannels; ++j) {
        Sample* target = outChannels[j];
        if (target == nullptr) continue;
        if (j < numOutputs) {
          copySamples(target + s, outBuffers[static_cast<size_t>(j)].data(), u);
        } else {
          std::fill(target + s, target + s + u, Sample(0));
        }
      }
    }

    // Bypass: fade towards the dry input delayed by the reported latency, over 10 ms. Settled on
    // the processed signal, the fade has nothing to do.
    const double target = bypass.load(std::memory_order_relaxed) ? 1.0 : 0.0;
    if (fadeGain != 0.0 || target != 0.0) {
      const double latency = std::min(shared->latency.load(), double(ringLength - 1 - u));
      const int32_t delay = static_cast<int32_t>(std::lround(std::max(latency, 0.0)));
      const double step = 1.0 / std::max(0.01 * sampleRate, 1.0);
      const int32_t mixChannels = outChannels ? std::min(2, outBus.numChannels) : 0;
      for (int32_t f = 0; f < u; ++f) {
        if (fadeGain < target)
          fadeGain = std::min(fadeGain + step, 1.0);
        else if (fadeGain > target)
          fadeGain = std::max(fadeGain - step, 0.0);
        if (!(fadeGain > 0.0)) continue;
        const int32_t at = (ringPos + f - delay) & mask;
        for (int32_t c = 0; c < mixChannels; ++c) {
          Sample* out = outChannels[c];
          if (out == nullptr) continue;
          const double dry = dryRing[static_cast<size_t>(c)][static_cast<size_t>(at)];
          out[s + f] = static_cast<Sample>(fadeGain * dry + (1.0 - fadeGain) * out[s + f]);
        }
      }
    }
    ringPos = (ringPos + u) & mask;
    s += u;
  }
}

}  // namespace jsfx::vst3
