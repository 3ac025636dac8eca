// A reset through the built bundle, as hosts make one between two renders, when the user
// resets the plug-in or switches it off and on: processing off, inactive, active, processing
// on. Nothing of the audio from before it comes out after it; a host that never resets hears
// exactly what it heard before.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

constexpr int kBlock = 128;
constexpr int kSecond = 48000 / kBlock;  // blocks
// Longer than the effect's latency and its split's rings and delay lines.
constexpr int kQuietBlocks = kSecond / 2;

void reset(Session& s) {
    ASSERT_EQ(s.plugin->setProcessing(false), kResultOk);
    ASSERT_EQ(s.plugin->setActive(false), kResultOk);
    ASSERT_EQ(s.plugin->setActive(true), kResultOk);
    ASSERT_EQ(s.plugin->setProcessing(true), kResultOk);
}

// Runs blocks of +-0.5 white noise (from rng) or of digital silence and returns both output
// channels, frame after frame.
std::vector<double> render(Session& s, int blocks, std::mt19937* rng) {
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    std::vector<double> out;
    for (int b = 0; b < blocks; ++b) {
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < kBlock; ++f) s.block->setInputSample(0, c, f, rng ? noise(*rng) : 0.0);
        EXPECT_EQ(s.process(kBlock), kResultOk);
        for (int f = 0; f < kBlock; ++f)
            for (int c = 0; c < 2; ++c) out.push_back(s.block->outputSample(0, c, f));
    }
    return out;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = a.size() == b.size() ? 0.0 : INFINITY;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

double peak(const std::vector<double>& x) {
    double p = 0;
    for (double v : x) p = std::max(p, std::fabs(v));
    return p;
}

// A second of noise, the reset, then silence: what comes out is what a fresh instance gives
// for silence (the 1e-16 the effect adds against denormals, times its gains), not the end of
// the noise still in the split's rings and delay lines. Also with bypass on, whose dry ring
// holds the same audio.
TEST(ZampReset, LetsNoAudioFromBeforeItOut) {
    for (const bool bypassed : {false, true}) {
        SCOPED_TRACE(bypassed ? "bypassed" : "processing");
        Session used(ZAMP_BUNDLE), fresh(ZAMP_BUNDLE);
        for (Session* s : {&used, &fresh}) {
            s->prepare(48000, kBlock);
            if (bypassed) s->change(1000, 1.0);  // Bypass
        }
        std::mt19937 rng(1);
        ASSERT_GT(peak(render(used, kSecond, &rng)), 0.1) << "the noise comes through";
        reset(used);
        const std::vector<double> afterReset = render(used, kQuietBlocks, nullptr);
        const std::vector<double> freshSilence = render(fresh, kQuietBlocks, nullptr);
        EXPECT_LT(peak(afterReset), 1e-12);
        EXPECT_LT(largestDifference(afterReset, freshSilence), 1e-12);
    }
}

// Pausing processing is no reset, and a reset before any audio (a host that resets once
// after set-up) leaves nothing to clear: the output is bit for bit what an instance that was
// never paused or reset gives for the same noise.
TEST(ZampReset, AHostThatNeverResetsHearsWhatItHeardBefore) {
    struct Case {
        const char* name;
        bool resetFirst;  // deactivated and activated again before any audio
        bool pause;       // processing off and on again half-way
    };
    for (const Case& c : {Case{"paused half-way", false, true}, Case{"reset before any audio", true, false}}) {
        SCOPED_TRACE(c.name);
        Session plain(ZAMP_BUNDLE), other(ZAMP_BUNDLE);
        plain.prepare(48000, kBlock);
        other.prepare(48000, kBlock);
        if (c.resetFirst) reset(other);
        std::mt19937 rngPlain(2), rngOther(2);
        std::vector<double> expected = render(plain, kSecond, &rngPlain);
        std::vector<double> got = render(other, kSecond / 2, &rngOther);
        if (c.pause) {
            ASSERT_EQ(other.plugin->setProcessing(false), kResultOk);
            ASSERT_EQ(other.plugin->setProcessing(true), kResultOk);
        }
        const std::vector<double> rest = render(other, kSecond - kSecond / 2, &rngOther);
        got.insert(got.end(), rest.begin(), rest.end());
        ASSERT_GT(peak(expected), 0.1);
        EXPECT_EQ(largestDifference(got, expected), 0.0);
    }
}

}  // namespace
