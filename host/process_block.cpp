// Preallocated buffers and ProcessData for one processor.
#include "host/process_block.h"

namespace vsthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Sizes both tables to one entry per bus, then gives each bus one zeroed vector of `frames`
// samples per channel and records each vector's data pointer. The pointers stay valid only while
// the inner vectors are never resized, and nothing resizes them after construction.
template <class T>
void allocate(std::vector<std::vector<std::vector<T>>>& buffers, std::vector<std::vector<T*>>& pointers,
              const std::vector<int32>& channels, int32 frames) {
    buffers.resize(channels.size());
    pointers.resize(channels.size());
    for (size_t bus = 0; bus < channels.size(); ++bus) {
        // A negative channel count is treated as zero, so that bus gets no channels and an empty
        // pointer table.
        buffers[bus].assign(channels[bus] > 0 ? channels[bus] : 0, std::vector<T>(frames, T(0)));
        pointers[bus].resize(buffers[bus].size());
        for (size_t c = 0; c < buffers[bus].size(); ++c) pointers[bus][c] = buffers[bus][c].data();
    }
}

}  // namespace

// Sets up every buffer, list and queue here, so that process() never allocates.
ProcessBlock::ProcessBlock(const BlockLayout& layout)
    : layout_(layout),
      changes_(layout.maxParameterQueues, layout.maxPointsPerQueue),
      outChanges_(layout.maxParameterQueues, layout.maxPointsPerQueue),
      inEvents_(layout.maxEvents),
      outEvents_(layout.maxEvents) {
    // At least one frame per channel. process() rejects any count above this value.
    if (layout_.maxSamples < 1) layout_.maxSamples = 1;
    // Only the set matching the sample size is filled. The other set stays empty, so the accessors
    // of the other width (input32 on a 64-bit block, for instance) must not be used.
    if (layout_.sampleSize == kSample64) {
        allocate(in64_, inPtr64_, layout_.inputChannels, layout_.maxSamples);
        allocate(out64_, outPtr64_, layout_.outputChannels, layout_.maxSamples);
    } else {
        allocate(in32_, inPtr32_, layout_.inputChannels, layout_.maxSamples);
        allocate(out32_, outPtr32_, layout_.outputChannels, layout_.maxSamples);
    }
    // Each bus gets one AudioBusBuffers, even a bus with zero channels.
    inBuses_.resize(layout_.inputChannels.size());
    outBuses_.resize(layout_.outputChannels.size());
    // These defaults feed the music-time advance in process() once the context is enabled and
    // playing.
    context_.sampleRate = 48000;
    context_.tempo = 120;
    context_.timeSigNumerator = 4;
    context_.timeSigDenominator = 4;
    rewire();
}

// Rebuilds each bus struct and data_ from scratch. This undoes any edits made through data(),
// clears silenceFlags and sets numSamples back to 0 until the next process() call.
void ProcessBlock::rewire() {
    const bool is64 = layout_.sampleSize == kSample64;
    // Generic parameters let one lambda serve both widths. Only the table matching is64 is
    // indexed, since the other one is empty.
    auto wire = [&](std::vector<AudioBusBuffers>& buses, auto& ptr32, auto& ptr64) {
        for (size_t bus = 0; bus < buses.size(); ++bus) {
            buses[bus] = AudioBusBuffers{};
            if (is64) {
                buses[bus].numChannels = static_cast<int32>(ptr64[bus].size());
                // A bus with no channels gets a null channel array instead of the data pointer of
                // an empty vector.
                buses[bus].channelBuffers64 = ptr64[bus].empty() ? nullptr : ptr64[bus].data();
            } else {
                buses[bus].numChannels = static_cast<int32>(ptr32[bus].size());
                buses[bus].channelBuffers32 = ptr32[bus].empty() ? nullptr : ptr32[bus].data();
            }
        }
    };
    wire(inBuses_, inPtr32_, inPtr64_);
    wire(outBuses_, outPtr32_, outPtr64_);
    data_ = ProcessData{};
    data_.processMode = layout_.processMode;
    data_.symbolicSampleSize = layout_.sampleSize;
    data_.numInputs = static_cast<int32>(inBuses_.size());
    data_.numOutputs = static_cast<int32>(outBuses_.size());
    data_.inputs = inBuses_.empty() ? nullptr : inBuses_.data();
    data_.outputs = outBuses_.empty() ? nullptr : outBuses_.data();
    data_.inputParameterChanges = &changes_;
    data_.outputParameterChanges = &outChanges_;
    data_.inputEvents = &inEvents_;
    data_.outputEvents = &outEvents_;
    // Follows the current enable flag, so a rewire does not switch the context on or off.
    data_.processContext = contextEnabled_ ? &context_ : nullptr;
}

void ProcessBlock::setContextEnabled(bool enabled) {
    contextEnabled_ = enabled;
    // Updates data_ directly, so the change takes effect without a rewire.
    data_.processContext = enabled ? &context_ : nullptr;
}

double ProcessBlock::inputSample(int bus, int channel, int frame) const {
    return layout_.sampleSize == kSample64 ? in64_[bus][channel][frame] : in32_[bus][channel][frame];
}

double ProcessBlock::outputSample(int bus, int channel, int frame) const {
    return layout_.sampleSize == kSample64 ? out64_[bus][channel][frame] : out32_[bus][channel][frame];
}

// In 32-bit mode the value is rounded to float, so reading it back may not return the same double.
void ProcessBlock::setInputSample(int bus, int channel, int frame, double value) {
    if (layout_.sampleSize == kSample64)
        in64_[bus][channel][frame] = value;
    else
        in32_[bus][channel][frame] = static_cast<float>(value);
}

// Fills both sets. The unused set is empty, so its loops do nothing.
void ProcessBlock::fillOutputs(double value) {
    for (auto& bus : out64_)
        for (auto& ch : bus) std::fill(ch.begin(), ch.end(), value);
    for (auto& bus : out32_)
        for (auto& ch : bus) std::fill(ch.begin(), ch.end(), static_cast<float>(value));
}

tresult ProcessBlock::process(IAudioProcessor& processor, int32 numSamples) {
    // More frames than the buffers hold would send the plug-in past their ends. A negative
    // count is passed on: a plug-in must cope with it.
    if (numSamples > layout_.maxSamples) return kInvalidArgument;
    // Emptied before the call, so afterwards they hold only what this block produced.
    outEvents_.clear();
    outChanges_.clear();
    data_.numSamples = numSamples;
    // Cleared so that the plug-in reports fresh silence flags for each block.
    for (auto& bus : outBuses_) bus.silenceFlags = 0;
    tresult result = processor.process(data_);
    // Inputs are consumed whatever the result, so a failed call does not replay them in the next
    // block.
    changes_.clear();
    inEvents_.clear();
    // Advances time only for a positive count. For example, 480 samples at 48000 Hz and 120 bpm
    // add 480/48000 = 0.01 s, which is 0.01 * 120 / 60 = 0.02 quarter notes.
    if (contextEnabled_ && (context_.state & ProcessContext::kPlaying) && numSamples > 0) {
        context_.projectTimeSamples += numSamples;
        context_.continousTimeSamples += numSamples;
        // Guards the division against a zero rate.
        if (context_.sampleRate > 0)
            context_.projectTimeMusic += numSamples / context_.sampleRate * context_.tempo / 60.0;
    }
    return result;
}

}  // namespace vsthost
