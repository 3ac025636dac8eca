// Set-up: re-initialisation on rate and block changes, refused rates, and process calls that
// come too early or with missing buffers.
#include <cmath>
#include <limits>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

// @init runs and slider runs so far, read through the probe's Counters mode.
std::pair<double, double> counters(Session& s) {
    s.change(probe::kModeSlider, shelltest::modeValue(probe::kCounters));
    s.process(1);
    return s.sample();
}

}  // namespace

// Between deactivation and activation: a set-up's own @init is the reset's, not one more.
TEST(Setup, ReinitialisesOnlyWhenRateOrBlockSizeChange) {
    struct Case {
        double rate;
        int block;
        bool noInit;
        double extraInits;
    };
    const Case cases[] = {
        {48000, 1024, false, 1},  // the set-up changes nothing: the reset (inactive, active) runs @init
        {48000, 1024, true, 0},   // ... unless the effect set ext_noinit
        {44100, 1024, false, 1},
        {44100, 1024, true, 1},   // a rate change forces @init past ext_noinit
        {48000, 256, false, 1},
        {48000, 256, true, 0},    // a block change alone respects ext_noinit
    };
    for (const Case& c : cases) {
        Session s(PROBE_BUNDLE);
        s.prepare(48000, 1024);
        s.change(probe::kNoInitSlider, c.noInit ? 1.0 : 0.0);
        const double initsBefore = counters(s).first;
        s.plugin->setProcessing(false);
        s.plugin->setActive(false);
        s.prepare(c.rate, c.block);
        EXPECT_EQ(counters(s).first - initsBefore, c.extraInits) << c.rate << "/" << c.block << " noinit " << c.noInit;
        s.change(probe::kModeSlider, shelltest::modeValue(probe::kSetup));
        s.process(c.block);  // samplesblock is the length of the chunk being run
        EXPECT_EQ(s.sample().first, c.rate);
        EXPECT_EQ(s.sample().second, c.block);
    }
}

TEST(Setup, RefusesRatesThatAreNotFinitePositiveAndSane) {
    Session s(PROBE_BUNDLE);
    s.prepare(44100, 512);
    const double initsBefore = counters(s).first;
    for (double rate : {std::nan(""), 0.0, -48000.0, std::numeric_limits<double>::infinity(), 1e12}) {
        EXPECT_EQ(s.plugin->setupProcessing(rate, 512), kInvalidArgument) << rate;
    }
    EXPECT_EQ(s.plugin->setupProcessing(44100, 512), kResultOk);
    EXPECT_EQ(counters(s).first, initsBefore);
    s.change(probe::kModeSlider, shelltest::modeValue(probe::kSetup));
    s.process(1);
    EXPECT_EQ(s.sample().first, 44100);
}

TEST(Setup, MaximumBlockOfZeroCountsAsOne) {
    Session s(PROBE_BUNDLE);
    s.prepare(48000, 0);
    s.change(probe::kModeSlider, shelltest::modeValue(probe::kSetup));
    EXPECT_EQ(s.process(1), kResultOk);
    EXPECT_EQ(s.sample().second, 1);
}

TEST(Setup, ProcessBeforeSetupLeavesOutputsSilentOrUntouched) {
    Session s(PROBE_BUNDLE);
    ASSERT_TRUE(s.plugin);
    vsthost::BlockLayout layout;
    layout.sampleSize = kSample32;
    layout.maxSamples = 4096;
    layout.inputChannels = {2};
    layout.outputChannels = {2};
    vsthost::ProcessBlock block(layout);
    for (int f = 0; f < 4096; ++f) block.setInputSample(0, 0, f, 0.5);
    block.fillOutputs(0.25);
    block.parameterChanges().add(probe::kValueSlider, 4000, 0.5);
    EXPECT_EQ(block.process(*s.plugin->processor(), 4096), kResultOk);
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < 4096; ++f) {
            const double v = block.outputSample(0, c, f);
            ASSERT_TRUE(v == 0.0 || v == 0.25) << f;
        }
}

TEST(Setup, MissingChannelPointersAreSkippedNotWritten) {
    struct Case {
        const char* what;
        void (*edit)(ProcessData&);
    };
    const Case cases[] = {
        {"no input pointers", [](ProcessData& d) { d.inputs[0].channelBuffers64 = nullptr; }},
        {"no output pointers", [](ProcessData& d) { d.outputs[0].channelBuffers64 = nullptr; }},
        {"no input buses", [](ProcessData& d) { d.numInputs = 0; d.inputs = nullptr; }},
        {"no output buses", [](ProcessData& d) { d.numOutputs = 0; d.outputs = nullptr; }},
        {"no buses at all", [](ProcessData& d) { d.numInputs = d.numOutputs = 0; d.inputs = d.outputs = nullptr; }},
        {"more channels claimed than given", [](ProcessData& d) { d.outputs[0].numChannels = 1; d.inputs[0].numChannels = 0; }},
        {"no parameter changes or events",
         [](ProcessData& d) { d.inputParameterChanges = nullptr; d.inputEvents = d.outputEvents = nullptr; }},
    };
    for (const Case& c : cases) {
        Session s(PROBE_BUNDLE);
        s.prepare(48000, 256);
        for (int f = 0; f < 256; ++f) s.block->setInputSample(0, 0, f, 0.5);
        c.edit(s.block->data());
        EXPECT_EQ(s.process(256), kResultOk) << c.what;
        s.block->rewire();
        EXPECT_EQ(s.process(256), kResultOk) << c.what;  // and the next normal block runs
        EXPECT_EQ(s.block->outputSample(0, 0, 100), 0.5) << c.what;
    }
}
