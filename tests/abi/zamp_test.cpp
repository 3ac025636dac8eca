// The ZAMP bundle end to end: its parameter list, every parameter automated at sample
// offsets, the latency it reports after set-up, and a clean bypass at that latency.
#include <cmath>
#include "abi_support.h"
#include "host/strings.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "test_signal.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

// The last two entries are taken to be bypass and edit state, and everything before them counts as
// a slider, so at least one slider is required. Each slider must have an id from 1 to 256, a
// title, the automate flag and a default inside 0..1.
TEST(Zamp, ListsSlidersByNumberThenBypassAndEditState) {
    Session s(ZAMP_BUNDLE);
    ASSERT_TRUE(s.plugin);
    const auto params = s.plugin->parameters();
    ASSERT_GE(params.size(), 3u);
    // Example: with 12 parameters, indices 0 to 9 are sliders, index 10 is bypass and index 11 is
    // edit state.
    const size_t sliders = params.size() - 2;
    for (size_t i = 0; i < sliders; ++i) {
        EXPECT_GE(params[i].id, 1u);
        EXPECT_LE(params[i].id, 256u);
        EXPECT_FALSE(params[i].title.empty()) << params[i].id;
        EXPECT_TRUE(params[i].flags & ParameterInfo::kCanAutomate) << params[i].title;
        EXPECT_GE(params[i].defaultNormalized, 0.0);
        EXPECT_LE(params[i].defaultNormalized, 1.0);
    }
    const auto& bypass = params[sliders];
    EXPECT_EQ(bypass.id, 1000u);
    EXPECT_EQ(bypass.title, "Bypass");
    EXPECT_EQ(bypass.stepCount, 1);
    EXPECT_EQ(bypass.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    // The bypass text switches at 0.5 normalized: 0.5 already reads On, while 0.49 still reads
    // Off.
    EXPECT_EQ(s.plugin->valueText(1000, 0.5), "On");
    EXPECT_EQ(s.plugin->valueText(1000, 0.49), "Off");
    const auto& editState = params[sliders + 1];
    EXPECT_EQ(editState.id, 1001u);
    EXPECT_EQ(editState.title, "Edit state");
    // With 65535 steps, undo key k sits at k/65535 normalized. Flags 0 means this entry is neither
    // automatable nor bypass.
    EXPECT_EQ(editState.stepCount, 65535);
    EXPECT_EQ(editState.flags, 0);
}

TEST(Zamp, EveryParametersTextReadsBackToItsValue) {
    Session s(ZAMP_BUNDLE);
    ASSERT_TRUE(s.plugin);
    for (const auto& p : s.plugin->parameters()) {
        // What the processor takes from a normalized value: the step, or the plain value.
        const auto taken = [&](double v) {
            // Stepped parameters compare rounded step indices, so a reparsed value that lands
            // slightly off the step still counts as equal. Example: with stepCount 4, 0.3 gives
            // lround(1.2) = 1. Continuous parameters compare their plain values exactly.
            return p.stepCount > 0 ? static_cast<double>(std::lround(v * p.stepCount))
                                   : s.plugin->normalizedToPlain(p.id, v);
        };
        // Both ends and the default, plus the first, a third and the last inner step for stepped
        // parameters, or four interior values for continuous ones. For stepCount 1 or 2, stepCount
        // / 3 is 0, which only repeats 0.0.
        std::vector<double> values = {0.0, p.defaultNormalized, 1.0};
        if (p.stepCount > 0)
            for (int k : {1, p.stepCount / 3, p.stepCount - 1}) values.push_back(static_cast<double>(k) / p.stepCount);
        else
            for (double v : {0.001, 0.123456, 0.5, 0.777}) values.push_back(v);
        for (double v : values) {
            const std::string text = s.plugin->valueText(p.id, v);
            // Starts outside 0..1, so the check below fails if parseValueText reports success
            // without writing a value.
            double back = -1;
            ASSERT_TRUE(s.plugin->parseValueText(p.id, text, &back)) << p.title << ": " << text;
            // The comparison goes through taken rather than the raw normalized values, because the
            // text may carry fewer digits than v.
            EXPECT_EQ(taken(back), taken(v)) << p.title << ": " << text;
            // Printing the reparsed value must give the very same text, so the formatting is
            // stable on its own output.
            EXPECT_EQ(s.plugin->valueText(p.id, back), text) << p.title;
        }
    }
}

TEST(Zamp, PublishesTheRootUnitThatEveryParameterBelongsTo) {
    Session s(ZAMP_BUNDLE);
    ASSERT_TRUE(s.plugin);
    // Fails when the controller does not offer the unit info interface.
    FUnknownPtr<IUnitInfo> units(s.plugin->controller());
    ASSERT_TRUE(units);
    ASSERT_EQ(units->getUnitCount(), 1);
    UnitInfo root{};
    ASSERT_EQ(units->getUnitInfo(0, root), kResultTrue);
    EXPECT_EQ(root.id, kRootUnitId);
    EXPECT_EQ(root.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(root.programListId, kNoProgramListId);
    EXPECT_EQ(vsthost::utf16ToUtf8(root.name, 128), "Root");
    for (const auto& p : s.plugin->parameters()) EXPECT_EQ(p.unitId, kRootUnitId) << p.title;
    // Indices on both sides of the single unit must not succeed.
    for (int32 index : {-1, 1, 1000}) EXPECT_NE(units->getUnitInfo(index, root), kResultTrue) << index;
}

TEST(Zamp, TakesEveryParameterAtSampleOffsetsAndStaysFinite) {
    Session s(ZAMP_BUNDLE);
    s.prepare(48000, 512, kSample32);
    const render::Audio signal = render::makeTestSignal(48000, 2);
    const auto params = s.plugin->parameters();
    const int blocks = static_cast<int>(signal.frames() / 512);
    for (int b = 0; b < blocks; ++b) {
        // Each parameter (bypass included) moves through its range, at its own offsets.
        for (size_t i = 0; i < params.size(); ++i) {
            // Edit state (1001) is left out of the sweep; its values are undo keys, not a range to
            // move through.
            if (params[i].id == 1001) continue;
            // Each parameter gets a different offset that shifts from block to block. Example:
            // parameter 2 in block 3 gets (106 + 51) % 512 = 157.
            const int offset = static_cast<int>((i * 53 + b * 17) % 512);
            // Example: block 3, parameter 2 gets 5 * 0.137 = 0.685. Bypass is part of the sweep,
            // so the plug-in is switched in and out of bypass during processing.
            s.change(params[i].id, std::fmod((b + i) * 0.137, 1.0), offset);
        }
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < 512; ++f) s.block->setInputSample(0, c, f, signal.samples[(b * 512 + f) * 2 + c]);
        ASSERT_EQ(s.process(512), kResultOk);
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < 512; ++f) ASSERT_TRUE(std::isfinite(s.block->outputSample(0, c, f))) << b << ":" << f;
    }
}

TEST(Zamp, BypassedOutputIsTheInputDelayedByTheReportedLatency) {
    Session s(ZAMP_BUNDLE);
    s.prepare(48000, 512, kSample32);
    const render::Audio signal = render::makeTestSignal(48000, 1.5);
    // Reading the latency here checks that it is already right after prepare, before the first
    // block.
    const uint32 latency = s.plugin->latencySamples();  // read before any audio, as hosts do
    // Bypass turns on at offset 0 of the first block, so every block after the fade runs fully
    // bypassed.
    s.change(1000, 1.0);
    const int blocks = static_cast<int>(signal.frames() / 512);
    std::vector<float> in(signal.frames() * 2), out(signal.frames() * 2);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(signal.samples[i]);
    for (int b = 0; b < blocks; ++b) {
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < 512; ++f) s.block->setInputSample(0, c, f, in[(b * 512 + f) * 2 + c]);
        s.process(512);
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < 512; ++f) out[(b * 512 + f) * 2 + c] = static_cast<float>(s.block->outputSample(0, c, f));
    }
    // After the 10 ms fade, exactly the input of `latency` frames earlier.
    for (size_t f = 480; f < static_cast<size_t>(blocks) * 512; ++f)
        for (int c = 0; c < 2; ++c) {
            // Example: with latency 848, frame 1000 of channel 1 must equal in[152 * 2 + 1].
            // Frames before the latency must be exactly 0.
            const float expected = f >= latency ? in[(f - latency) * 2 + c] : 0.0f;
            // An exact float comparison: bypass must hand the samples through unchanged, only
            // delayed.
            ASSERT_EQ(out[f * 2 + c], expected) << "frame " << f << " latency " << latency;
        }
}

TEST(Zamp, ReportsItsLatencyRightAfterSetUpAtEveryRate) {
    struct Case {
        double rate;
        int block;
        uint32 latency;
    };
    // The first case is what initialize set up (no re-initialisation); each further one changes
    // the rate of the same instance.
    const Case cases[] = {
        {48000, 1024, 848}, {22050, 512, 459}, {44100, 512, 790}, {48000, 512, 848},
        {96000, 512, 1696}, {192000, 512, 3392}, {44100, 256, 790},
    };
    // A single instance serves every case, so each case after the first is a rate change on a
    // plug-in that has already run.
    Session s(ZAMP_BUNDLE);
    ASSERT_TRUE(s.plugin);
    for (const Case& c : cases) {
        // In VST3, processing can only be set up while the component is inactive, so every case
        // after the first deactivates it before preparing again.
        if (s.plugin->active()) {
            s.plugin->setProcessing(false);
            s.plugin->setActive(false);
        }
        s.prepare(c.rate, c.block, kSample32);
        EXPECT_EQ(s.plugin->latencySamples(), c.latency) << c.rate;
        // Pending timer work runs, and restart flags raised during set-up are then dropped. This
        // way only flags that appear while audio runs are checked below.
        s.host.runLoop().runTimers();
        s.plugin->handler().takeRestartFlags();
        for (int b = 0; b < 4; ++b) {
            s.process(c.block);
            s.host.runLoop().runTimers();
        }
        // A latency-changed restart here would mean the value reported after set-up was not final.
        EXPECT_FALSE(s.plugin->handler().takeRestartFlags() & kLatencyChanged) << c.rate;
        EXPECT_EQ(s.plugin->latencySamples(), c.latency) << c.rate;
    }
}

TEST(Zamp, AHostRampOnASteppedSliderIsNeitherRestartedNorSentBack) {
    Session s(ZAMP_BUNDLE);
    s.prepare(48000, 512, kSample32);
    const vsthost::ParameterDescription* depth = s.plugin->findParameter("Depth");
    ASSERT_TRUE(depth);
    // A 0.1 step is not shown to the host as a step count, so the host's values reach the slider
    // as continuous values between its steps.
    ASSERT_EQ(depth->stepCount, 0) << "a 0.1 step shows the host no step count";
    s.host.runLoop().runTimers();
    // Drops the restart flags left from set-up, so the loop only sees flags the ramp causes.
    s.plugin->handler().takeRestartFlags();
    const size_t editsBefore = s.plugin->handler().edits().size();
    double host = 0.3;
    for (int b = 0; b < 40; ++b) {
        // Example: starting at 0.3, forty steps reach about 0.5924, none of them on a 0.001 step.
        host += 0.00731;  // between the slider's 0.1 steps (0.001 normalized)
        // The host value goes first to the controller and then, at offset 0, to the processor.
        ASSERT_EQ(s.plugin->controller()->setParamNormalized(depth->id, host), kResultOk);
        s.change(depth->id, host);
        s.process(512);
        s.host.runLoop().runTimers();
        // A parameter-values restart would make the host read every value back, rounded values
        // included.
        ASSERT_EQ(s.plugin->handler().takeRestartFlags() & kParamValuesChanged, 0) << "block " << b;
    }
    EXPECT_EQ(s.plugin->handler().edits().size(), editsBefore);
    // An exact comparison: the controller keeps the host's unrounded value, not the slider's
    // rounded one.
    EXPECT_EQ(s.plugin->controller()->getParamNormalized(depth->id), host) << "the host keeps its value";
}
