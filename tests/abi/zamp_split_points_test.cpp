// The ZAMP bundle under dense split automation: a Low Split point at every frame of a block
// ends where a block that set only the last values ends.
#include <cmath>
#include <random>
#include <vector>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

constexpr int kBlock = 128;
constexpr ParamID kCleanXov = 5, kLowSplit = 22, kSoloLow = 24;

// Every band gain exactly 1, Auto Gain off and the low band soloed: the output is the low
// split's linear-phase band itself, whatever the detectors measure.
constexpr std::pair<ParamID, double> kLowBandAlone[] = {
    {1, 0}, {3, 0}, {4, 0}, {9, 0}, {10, 0}, {11, 0}, {20, 0}, {30, 100}, {31, 1}, {kSoloLow, 1}};

struct Instance {
    Instance() : session(ZAMP_BUNDLE) {}

    Session session;

    void set(ParamID id, double plain, int offset = 0) {
        session.change(id, session.plugin->plainToNormalized(id, plain), offset);
    }
    // One block of the noise from frame `start`; the output, both channels one after the other.
    std::vector<float> run(const std::vector<float>& noise, size_t start) {
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < kBlock; ++f)
                session.block->setInputSample(0, c, f, noise[(start + size_t(f)) * 2 + size_t(c)]);
        EXPECT_EQ(session.process(kBlock), kResultOk);
        std::vector<float> out;
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < kBlock; ++f) out.push_back(float(session.block->outputSample(0, c, f)));
        return out;
    }
};

// A host may automate the split at every frame. The instance that gets a Low Split point at
// each frame of one block (and, in the second case, Clean XOV switched back and forth in the
// same block) plays that block and the ones after it exactly as the instance that got only
// the last values at the block's start; one that got nothing plays otherwise.
TEST(ZampSplitPoints, APointAtEveryFrameEndsWhereTheLastPointAloneEnds) {
    const struct Case {
        const char* name;
        double kindBefore;
        bool switchKind;
    } cases[] = {{"Clean XOV on", 1, false}, {"Clean XOV switched on in the block", 0, true}};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<float> noise(48000 * 2 * 2);
    for (float& v : noise) v = u(rng);
    const size_t warmUpBlocks = 48000 / kBlock, laterBlocks = 8;
    const double lastLow = 60 + 0.5 * (kBlock - 1);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instance every, last, none;
        for (Instance* i : {&every, &last, &none}) {
            i->session.prepare(48000, kBlock, kSample32);
            for (const auto& [id, plain] : kLowBandAlone) i->set(id, plain);
            i->set(kCleanXov, c.kindBefore);
            for (size_t b = 0; b < warmUpBlocks; ++b) i->run(noise, b * kBlock);
        }
        for (int f = 0; f < kBlock; ++f) {
            every.set(kLowSplit, 60 + 0.5 * f, f);
            if (c.switchKind && f % 16 == 0) every.set(kCleanXov, (f / 16) % 2 == 0 ? 0 : 1, f);
        }
        if (c.switchKind) every.set(kCleanXov, 1, kBlock - 1);
        last.set(kLowSplit, lastLow);
        last.set(kCleanXov, 1);

        bool splitMoved = false;
        for (size_t b = warmUpBlocks; b <= warmUpBlocks + laterBlocks; ++b) {
            const std::vector<float> many = every.run(noise, b * kBlock);
            const std::vector<float> one = last.run(noise, b * kBlock);
            const std::vector<float> unmoved = none.run(noise, b * kBlock);
            for (size_t i = 0; i < many.size(); ++i) {
                ASSERT_TRUE(std::isfinite(many[i])) << "block " << b << " value " << i;
                ASSERT_EQ(many[i], one[i]) << "block " << b << " value " << i;
                splitMoved = splitMoved || many[i] != unmoved[i];
            }
        }
        EXPECT_TRUE(splitMoved);
    }
}

}  // namespace
