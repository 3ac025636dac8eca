// The preallocated process call: wiring of buses and the moving transport.
#include "host/process_block.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Records what it was handed and copies input bus 0 to output bus 0, doubled.
class Doubler : public IAudioProcessor {
public:
    // A shallow copy of the last ProcessData, so its pointers lead into the block's buffers and
    // mean something only while the block lives.
    ProcessData seen{};
    // Read during the call, since the block empties its queues afterwards; -1 means process never
    // ran.
    int32 queuesSeen = -1;
    tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
    // Fixed counts, because the object lives on the stack and is never freed through release.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32) override {
        return kResultOk;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection, int32, SpeakerArrangement&) override { return kResultOk; }
    tresult PLUGIN_API canProcessSampleSize(int32) override { return kResultOk; }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(ProcessSetup&) override { return kResultOk; }
    tresult PLUGIN_API setProcessing(TBool) override { return kResultOk; }
    uint32 PLUGIN_API getTailSamples() override { return 0; }
    // Assumes input bus 0 has at least as many 64-bit channels as output bus 0, which both layouts
    // here give; the one event added per call lets the test see whether the output list is emptied
    // between calls.
    tresult PLUGIN_API process(ProcessData& data) override {
        seen = data;
        queuesSeen = data.inputParameterChanges->getParameterCount();
        for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
            for (int32 i = 0; i < data.numSamples; ++i)
                data.outputs[0].channelBuffers64[c][i] = 2 * data.inputs[0].channelBuffers64[c][i];
        Event e = vsthost::noteOnEvent(0, 0, 60, 1.0f);
        data.outputEvents->addEvent(e);
        return kResultOk;
    }
};

}  // namespace

TEST(ProcessBlock, WiresEveryBusAndConsumesTheBlocksInputs) {
    vsthost::BlockLayout layout;
    layout.sampleSize = kSample64;
    layout.maxSamples = 16;
    // Two input buses of 2 and 1 channels and one stereo output, each holding at most 16 samples.
    layout.inputChannels = {2, 1};
    layout.outputChannels = {2};
    vsthost::ProcessBlock block(layout);
    block.setInputSample(0, 1, 3, 0.25);
    block.parameterChanges().add(1, 0, 0.5);

    Doubler plugin;
    ASSERT_EQ(block.process(plugin, 8), kResultOk);
    EXPECT_EQ(plugin.seen.numSamples, 8);
    EXPECT_EQ(plugin.seen.symbolicSampleSize, kSample64);
    ASSERT_EQ(plugin.seen.numInputs, 2);
    EXPECT_EQ(plugin.seen.inputs[1].numChannels, 1);
    // The context is off unless enabled, so the plug-in gets no context pointer.
    EXPECT_EQ(plugin.seen.processContext, nullptr);
    EXPECT_EQ(plugin.queuesSeen, 1);
    // 0.25 doubled lands at the same place on the output bus, and after the call the queued change
    // is gone.
    EXPECT_EQ(block.outputSample(0, 1, 3), 0.5);
    EXPECT_EQ(block.outputEvents().getEventCount(), 1);
    EXPECT_EQ(block.parameterChanges().getParameterCount(), 0);

    block.process(plugin, 8);
    // No change was queued for the second call, so the plug-in sees an empty list.
    EXPECT_EQ(plugin.queuesSeen, 0);
    EXPECT_EQ(block.outputEvents().getEventCount(), 1);  // emptied before each call

    // The sentinel shows the plug-in is never called when 17 exceeds the 16-sample maximum.
    plugin.seen.numSamples = -1;
    EXPECT_EQ(block.process(plugin, 17), kInvalidArgument);  // more than the buffers hold
    EXPECT_EQ(plugin.seen.numSamples, -1);
}

TEST(ProcessBlock, PlayingContextMovesOnByEachBlock) {
    vsthost::BlockLayout layout;
    layout.sampleSize = kSample64;
    layout.inputChannels = {2};
    layout.outputChannels = {2};
    vsthost::ProcessBlock block(layout);
    block.setContextEnabled(true);
    block.context().sampleRate = 48000;
    block.context().tempo = 120;
    Doubler plugin;

    // With no maxSamples set, a 480-sample block still reaches the plug-in, so the default holds
    // at least that many.
    block.process(plugin, 480);  // stopped: the position stays
    EXPECT_EQ(plugin.seen.processContext, &block.context());
    EXPECT_EQ(block.context().projectTimeSamples, 0);

    block.context().state |= ProcessContext::kPlaying;
    block.process(plugin, 480);
    block.process(plugin, 480);
    // While playing, each block moves the position by its length: 2 × 480 = 960 samples.
    EXPECT_EQ(block.context().projectTimeSamples, 960);
    EXPECT_NEAR(block.context().projectTimeMusic, 0.04, 1e-12);  // 20 ms at 2 beats per second
}
