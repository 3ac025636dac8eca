// Everything one IAudioProcessor::process call needs, allocated once up front.
#pragma once
#include <vector>
#include "host/event_list.h"
#include "host/parameter_changes.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace vsthost {

struct BlockLayout {
    Steinberg::int32 sampleSize = Steinberg::Vst::kSample32;
    Steinberg::int32 maxSamples = 1024;
    std::vector<Steinberg::int32> inputChannels;   // channels per audio input bus
    std::vector<Steinberg::int32> outputChannels;  // channels per audio output bus
    int maxParameterQueues = 64;
    int maxPointsPerQueue = 64;
    int maxEvents = 1024;
    Steinberg::int32 processMode = Steinberg::Vst::kRealtime;
};

// Owns the channel buffers, the parameter changes, the event lists and the process context,
// and a ProcessData wired to them. Nothing allocates after construction, so a process call
// made through it measures only the plug-in. One thread at a time (the host's audio thread).
//
// data() may be edited between calls (null channel pointers, in-place buffers); process()
// only sets the sample count, so such edits stay until rewire() restores the wiring.
class ProcessBlock {
public:
    explicit ProcessBlock(const BlockLayout& layout);
    ProcessBlock(const ProcessBlock&) = delete;
    ProcessBlock& operator=(const ProcessBlock&) = delete;

    const BlockLayout& layout() const { return layout_; }
    float* input32(int bus, int channel) { return in32_[bus][channel].data(); }
    double* input64(int bus, int channel) { return in64_[bus][channel].data(); }
    float* output32(int bus, int channel) { return out32_[bus][channel].data(); }
    double* output64(int bus, int channel) { return out64_[bus][channel].data(); }
    // Sample `frame` of a channel as a double, whatever the sample size.
    double inputSample(int bus, int channel, int frame) const;
    double outputSample(int bus, int channel, int frame) const;
    void setInputSample(int bus, int channel, int frame, double value);
    void fillOutputs(double value);

    ParameterChanges& parameterChanges() { return changes_; }
    EventList& inputEvents() { return inEvents_; }
    EventList& outputEvents() { return outEvents_; }
    Steinberg::Vst::ProcessContext& context() { return context_; }
    // With the context on, process() hands it to the plug-in and, while the context's playing
    // flag is set, moves its project time on by each block's length.
    void setContextEnabled(bool enabled);

    Steinberg::Vst::ProcessData& data() { return data_; }
    void rewire();

    // Calls process for `numSamples` frames (kInvalidArgument, without a call, for more than
    // the layout's maximum). The output events are emptied before the call; the input
    // parameter changes and events are consumed (emptied) after it.
    Steinberg::tresult process(Steinberg::Vst::IAudioProcessor& processor, Steinberg::int32 numSamples);

private:
    template <class T>
    using Buffers = std::vector<std::vector<std::vector<T>>>;  // [bus][channel][frame]

    BlockLayout layout_;
    Buffers<float> in32_, out32_;
    Buffers<double> in64_, out64_;
    std::vector<std::vector<float*>> inPtr32_, outPtr32_;
    std::vector<std::vector<double*>> inPtr64_, outPtr64_;
    std::vector<Steinberg::Vst::AudioBusBuffers> inBuses_, outBuses_;
    ParameterChanges changes_;
    ParameterChanges outChanges_;
    EventList inEvents_, outEvents_;
    Steinberg::Vst::ProcessContext context_{};
    bool contextEnabled_ = false;
    Steinberg::Vst::ProcessData data_{};
};

}  // namespace vsthost
