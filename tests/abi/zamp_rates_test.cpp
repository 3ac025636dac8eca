// The ZAMP bundle at the edges of the rates it runs at: set-up refuses the rates whose buffers
// do not fit the effect's memory layout, the highest one it accepts still passes audio at the
// latency it reports, and at 8 kHz a High Split at the Nyquist frequency still detects.
#include <cmath>
#include <random>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

// The highest rate whose delay lines fit the effect's memory layout: 2432 + 13951 + 1 frames
// of the 16384 a gain lane holds.
constexpr double kHighestRate = 930099;
constexpr uint32 kLatencyAtHighestRate = 2432 + 13951;

// Runs `frames` frames of white noise at -20 dBFS through the instance in blocks of 512 and
// returns input and output of both channels, interleaved.
std::pair<std::vector<double>, std::vector<double>> runNoise(Session& s, size_t frames) {
    std::mt19937 rng(7);
    std::normal_distribution<double> white(0.0, 0.1);
    std::vector<double> in(frames * 2), out(frames * 2);
    for (double& v : in) v = white(rng);
    for (size_t at = 0; at < frames; at += 512) {
        const int n = static_cast<int>(std::min<size_t>(512, frames - at));
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < n; ++f) s.block->setInputSample(0, c, f, in[(at + f) * 2 + c]);
        s.process(n);
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < n; ++f) out[(at + f) * 2 + c] = s.block->outputSample(0, c, f);
    }
    return {in, out};
}

double levelDb(const std::vector<double>& x, size_t fromFrame) {
    double sum = 0;
    for (size_t i = fromFrame * 2; i < x.size(); ++i) sum += x[i] * x[i];
    return 10 * std::log10(sum / static_cast<double>(x.size() - fromFrame * 2));
}

void set(Session& s, const char* title, double plain) {
    const vsthost::ParameterDescription* p = s.plugin->findParameter(title);
    ASSERT_TRUE(p) << title;
    s.change(p->id, s.plugin->plainToNormalized(p->id, plain));
}

}  // namespace

TEST(ZampRates, SetUpRefusesTheRatesTheEffectCannotRun) {
    Session s(ZAMP_BUNDLE);
    ASSERT_TRUE(s.plugin);
    for (double rate : {kHighestRate + 1, 1411200.0, 1536000.0, 20.0})
        EXPECT_EQ(s.plugin->setupProcessing(rate, 512), kInvalidArgument) << rate;
    for (double rate : {8000.0, 44100.0, 768000.0, kHighestRate})
        EXPECT_EQ(s.plugin->setupProcessing(rate, 512), kResultOk) << rate;
}

// With every band at unit gain the output is the input delayed by the reported latency.
TEST(ZampRates, TheHighestAcceptedRatePassesAudioAtItsReportedLatency) {
    Session s(ZAMP_BUNDLE);
    s.prepare(kHighestRate, 512, kSample64);
    ASSERT_EQ(s.plugin->latencySamples(), kLatencyAtHighestRate);
    for (auto [title, plain] : {std::pair{"Depth", 0.0}, {"Gain L", 0.0}, {"Gain M", 0.0}, {"Gain H", 0.0},
                                {"In Gain", 0.0}, {"Out Gain", 0.0}, {"Auto Gain", 0.0}, {"Mix", 100.0}})
        set(s, title, plain);
    const size_t frames = kLatencyAtHighestRate + 8192;
    const auto [in, out] = runNoise(s, frames);
    for (size_t f = kLatencyAtHighestRate; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(out[f * 2 + c], in[(f - kLatencyAtHighestRate) * 2 + c], 1e-9) << "frame " << f;
}

// A High Split at 4000 Hz is the Nyquist frequency at 8 kHz: the high band's level must still
// be measured, so the output stays where a split just below it puts it.
TEST(ZampRates, AtEightKilohertzAHighSplitAtTheNyquistFrequencyStillDetects) {
    for (double autoGain : {0.0, 1.0}) {
        double levels[2];
        for (int k = 0; k < 2; ++k) {
            Session s(ZAMP_BUNDLE);
            s.prepare(8000, 512, kSample64);
            set(s, "Auto Gain", autoGain);
            set(s, "High Split", k == 0 ? 3600 : 4000);
            const auto [in, out] = runNoise(s, 8000 * 6);
            levels[k] = levelDb(out, 8000 * 3) - levelDb(in, 8000 * 3);
        }
        EXPECT_NEAR(levels[1], levels[0], 1.0) << "Auto Gain " << autoGain;
    }
}
