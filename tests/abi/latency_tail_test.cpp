// Latency and tail reports for every value the program may publish.
#include <cstring>
#include "abi_support.h"

using namespace Steinberg;
using shelltest::Session;

// The probe's list sliders start at case 0, which publishes 0 latency and 0 tail, so the first two
// checks hold before any change. Each change is followed by a 64-frame block so that @slider runs
// and publishes the new value. For example, case 1 publishes 2047.5 and the host must read 2048.
TEST(LatencyAndTail, ReportTheProgramsValuesRoundedAndBounded) {
    Session s(PROBE_BUNDLE);
    s.prepare(48000, 64);
    EXPECT_EQ(s.plugin->latencySamples(), 0u);
    EXPECT_EQ(s.plugin->tailSamples(), 0u);
    for (int i = 0; i < probe::kLatencyCaseCount; ++i) {
        s.change(probe::kLatencySlider, shelltest::listValue(i, probe::kLatencyCaseCount));
        s.process(64);
        EXPECT_EQ(s.plugin->latencySamples(), probe::kLatencyCases[i].reported) << probe::kLatencyCases[i].pdcDelay;
    }
    for (int i = 0; i < probe::kTailCaseCount; ++i) {
        s.change(probe::kTailSlider, shelltest::listValue(i, probe::kTailCaseCount));
        s.process(64);
        EXPECT_EQ(s.plugin->tailSamples(), probe::kTailCases[i].reported) << probe::kTailCases[i].extTailSize;
    }
}

// The processor comes straight from the factory and is never initialized or set up, so no program
// has published anything, yet both getters must still answer 0.
TEST(LatencyAndTail, AnInstanceWithoutInitializeReportsNothing) {
    Session s(PROBE_BUNDLE);
    ASSERT_TRUE(s.module);
    Vst::IAudioProcessor* processor = nullptr;
    // Class 0 is the processor class, and its 16-byte array is copied into a TUID for
    // createInstance.
    const auto& cid = s.module->classes()[0].cid;
    TUID tuid;
    std::memcpy(tuid, cid.data(), 16);
    ASSERT_EQ(s.module->factory()->createInstance(tuid, Vst::IAudioProcessor::iid.toTUID(),
                                                  reinterpret_cast<void**>(&processor)),
              kResultOk);
    EXPECT_EQ(processor->getLatencySamples(), 0u);
    EXPECT_EQ(processor->getTailSamples(), 0u);
    processor->release();
}
