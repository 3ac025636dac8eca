// Auto Gain's bound through the built bundle: whatever the automation and whatever state a
// host loads, the gain that loudness matching applies stays within -60 .. +24 dB, and the
// loudness values of a state come in only when each lies within its range.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

constexpr double kGainMin = 0.001, kGainMax = 15.848931924611133;  // -60 dB, +24 dB
constexpr int kBlock = 128;
constexpr int kBlocksPerSecond = 48000 / kBlock;

// Parameter ids are slider numbers.
enum : ParamID {
    kDepth = 1, kInGain = 3, kThreshL = 6, kThreshM = 7, kThreshH = 8, kUpward = 18,
    kDownward = 19, kAutoGain = 20, kSoloL = 24, kSoloM = 25, kMuteL = 27,
};

struct Setting {
    ParamID id;
    double plain;
};
using Settings = std::vector<Setting>;

// Settings that press the noise below so hard that the mean band gain lies far below -24 dB.
const Settings kHeavy = {{kInGain, 24}, {kDepth, 100}, {kDownward, 100},
                         {kThreshL, -48}, {kThreshM, -48}, {kThreshH, -48}};
// Settings that lift every band by up to the gain computer's 36 dB.
const Settings kLifting = {{kInGain, 0}, {kUpward, 100}, {kDownward, 0},
                           {kThreshL, 0}, {kThreshM, 0}, {kThreshH, 0}};

// The seven loudness values, in the order of positions 5 .. 11 of the serialized state.
enum Loudness { kReady, kHash, kFrames, kPowerIn, kPowerOut, kTarget, kApplied, kLoudnessCount };
using LoudnessValues = std::array<float, kLoudnessCount>;

uint32_t readU32(const std::vector<char>& chunk, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(chunk[at + i]);
    return v;
}

// Where the loudness values lie in a "JSFXVST3" chunk: after the header, the slider pairs,
// the serialized state's byte count and its first five values.
size_t loudnessOffset(const std::vector<char>& chunk) {
    return 16 + 12 * size_t(readU32(chunk, 12)) + 4 + 4 * 5;
}

LoudnessValues loudnessOf(const std::vector<char>& chunk) {
    LoudnessValues v;
    std::memcpy(v.data(), chunk.data() + loudnessOffset(chunk), sizeof v);
    return v;
}

void setLoudness(std::vector<char>& chunk, Loudness k, float v) {
    std::memcpy(chunk.data() + loudnessOffset(chunk) + 4 * k, &v, 4);
}

// An instance and its twin with Auto Gain off, given the same input, automation and states.
// Both compute the same band sum, so each output sample of the first is the twin's times the
// gain that Auto Gain applied to it: the ratio of the two shows that gain sample by sample.
struct Twins {
    Session on{ZAMP_BUNDLE}, off{ZAMP_BUNDLE};
    std::mt19937 rng{1};
    double peakIn = 0, peakOut = 0, peakTwin = 0;
    double largestGain = 0, smallestGain = std::numeric_limits<double>::infinity();

    Twins() {
        on.prepare(48000, kBlock);
        off.prepare(48000, kBlock);
        off.change(kAutoGain, 0);
    }

    void set(const Settings& settings) {
        for (Session* s : {&on, &off})
            for (const Setting& v : settings) s->change(v.id, s->plugin->plainToNormalized(v.id, v.plain));
    }

    // The pending automation takes effect without audio.
    void flush() {
        ASSERT_EQ(on.process(0), kResultOk);
        ASSERT_EQ(off.process(0), kResultOk);
    }

    void load(const std::vector<char>& chunk) {
        ASSERT_EQ(on.plugin->loadState(chunk), kResultOk);
        ASSERT_EQ(off.plugin->loadState(chunk), kResultOk);
        off.change(kAutoGain, 0);
    }

    // Blocks of white noise within +-0.5, or of digital silence.
    void run(int blocks, bool silent = false) {
        std::uniform_real_distribution<double> noise(-0.5, 0.5);
        for (int b = 0; b < blocks; ++b) {
            for (int c = 0; c < 2; ++c)
                for (int f = 0; f < kBlock; ++f) {
                    const double x = silent ? 0.0 : noise(rng);
                    on.block->setInputSample(0, c, f, x);
                    off.block->setInputSample(0, c, f, x);
                    peakIn = std::max(peakIn, std::fabs(x));
                }
            ASSERT_EQ(on.process(kBlock), kResultOk);
            ASSERT_EQ(off.process(kBlock), kResultOk);
            for (int c = 0; c < 2; ++c)
                for (int f = 0; f < kBlock; ++f) {
                    const double y = std::fabs(on.block->outputSample(0, c, f));
                    const double twin = std::fabs(off.block->outputSample(0, c, f));
                    peakOut = std::max(peakOut, y);
                    peakTwin = std::max(peakTwin, twin);
                    if (twin > 1e-9) {
                        largestGain = std::max(largestGain, y / twin);
                        smallestGain = std::min(smallestGain, y / twin);
                    }
                }
        }
    }

    std::vector<char> saved() {
        std::vector<char> chunk;
        EXPECT_TRUE(on.plugin->saveState(&chunk));
        return chunk;
    }
};

// Auto Gain scales what the compressor gives without it by -60 .. +24 dB at every sample. Over
// the input's peak, the output's may then rise by what the other gains allow (In Gain, up to
// 36 dB of lift and 14 dB of makeup from the gain computer, a band's Gain, Out Gain), which
// the twin shows, and by at most 24 dB more.
void expectWithinBound(const Twins& t) {
    ASSERT_GT(t.peakTwin, 0.01) << "the compressor passes the noise";
    EXPECT_LE(t.largestGain, kGainMax * (1 + 1e-12));
    EXPECT_GE(t.smallestGain, kGainMin * (1 - 1e-12));
    EXPECT_LE(20 * std::log10(t.peakOut / t.peakIn), 20 * std::log10(t.peakTwin / t.peakIn) + 24 + 1e-9)
        << "output and input peaks " << t.peakOut << ", " << t.peakIn;
}

// A gain as a state holds it: a float, which may lie just past a bound that it rounds.
void expectSavedGainWithinBound(float gain) {
    EXPECT_GE(gain, float(kGainMin));
    EXPECT_LE(gain, float(kGainMax));
}

}  // namespace

TEST(ZampAutoGain, AutomationNeverTakesTheAppliedGainPastItsBound) {
    struct Step {
        int block;
        Settings settings;
    };
    const struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"heavy settings from the first block: the guess from the band gains", {{0, kHeavy}}},
        {"then Mute L and lifting settings: the mute holds the gain where it stands",
         {{0, kHeavy}, {7, {{kMuteL, 1}}}, {8, kLifting}}},
        {"then Solo L and M: the solos hold it", {{0, kHeavy}, {7, {{kSoloL, 1}, {kSoloM, 1}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Twins t;
        for (int b = 0; b < 2 * kBlocksPerSecond; ++b) {
            for (const Step& step : c.steps)
                if (step.block == b) t.set(step.settings);
            t.run(1);
        }
        expectWithinBound(t);
        EXPECT_NEAR(t.largestGain, kGainMax, 1e-9) << "the settings ask for more than the bound";
        expectSavedGainWithinBound(loudnessOf(t.saved())[kApplied]);
    }
}

// A state saved before any audio, loaded while the input is silent: the estimate starts again
// without a frame, and the band levels held through the silence make the guess.
TEST(ZampAutoGain, AStateLoadedInSilenceKeepsTheGainWithinItsBound) {
    Twins t;
    t.set(kHeavy);
    t.flush();
    const std::vector<char> beforeAudio = t.saved();
    t.run(kBlocksPerSecond);
    t.run(20, true);
    t.load(beforeAudio);
    t.run(20, true);
    const std::vector<char> inSilence = t.saved();
    EXPECT_EQ(loudnessOf(inSilence)[kFrames], 0);
    EXPECT_EQ(loudnessOf(inSilence)[kApplied], float(kGainMax)) << "held at the bound";
    expectWithinBound(t);

    // The state saved then, in a fresh instance.
    Twins fresh;
    fresh.load(inSilence);
    fresh.run(kBlocksPerSecond);
    expectWithinBound(fresh);
}

TEST(ZampAutoGain, ALoadedLoudnessValueOutOfItsRangeStartsTheEstimateAnew) {
    // A running estimate saved with two solos on, which hold it.
    Twins base;
    base.run(kBlocksPerSecond);
    base.set({{kSoloL, 1}, {kSoloM, 1}});
    base.run(2);
    const std::vector<char> chunk = base.saved();
    const LoudnessValues running = loudnessOf(chunk);
    ASSERT_GT(running[kFrames], 0);
    const LoudnessValues freshStart = {1, running[kHash], 0, 0, 0, 1, 1};

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct Case {
        const char* what;
        std::vector<std::pair<Loudness, float>> values;
        bool sound;
    } cases[] = {
        {"applied gain 4e9", {{kApplied, 4e9f}}, false},
        {"applied gain 472 (+53.5 dB)", {{kApplied, 472.35f}}, false},
        {"applied gain below -60 dB", {{kApplied, 0.0005f}}, false},
        {"applied gain NaN", {{kApplied, nan}}, false},
        {"target 1e6", {{kTarget, 1e6f}}, false},
        {"target 0, as a state cut short leaves it", {{kTarget, 0}}, false},
        {"frame count negative", {{kFrames, -3}}, false},
        {"frame count not whole", {{kFrames, 2.5f}}, false},
        {"input power negative", {{kPowerIn, -1}}, false},
        {"output power infinite", {{kPowerOut, infinity}}, false},
        {"fingerprint NaN", {{kHash, nan}}, false},
        {"ready neither 0 nor 1", {{kReady, 0.5f}}, false},
        {"target and gain at +24 dB as floats", {{kTarget, float(kGainMax)}, {kApplied, float(kGainMax)}}, true},
        {"target and gain at -60 dB as floats", {{kTarget, float(kGainMin)}, {kApplied, float(kGainMin)}}, true},
        {"ready 0 and a fingerprint of no settings", {{kReady, 0}, {kHash, -1e30f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> damaged = chunk;
        LoudnessValues expected = running;
        for (const auto& v : c.values) {
            setLoudness(damaged, v.first, v.second);
            expected[v.first] = v.second;
        }
        if (!c.sound) expected = freshStart;
        Twins t;
        t.load(damaged);
        const LoudnessValues loaded = loudnessOf(t.saved());
        for (int k = 0; k < kLoudnessCount; ++k) EXPECT_EQ(loaded[k], expected[k]) << "value " << k;
        t.run(kBlocksPerSecond / 2);
        expectWithinBound(t);
    }
}
