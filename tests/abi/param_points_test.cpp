// Blocks whose parameter queues hold more points than the processor's list: every queue's last
// point still takes effect, no queue is lost, and the points that are kept spread over the
// block.
#include <cstring>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

constexpr ParamID kDepth = 1, kTime = 2, kInGain = 3, kLowSplit = 22, kBypass = 1000;

// The "JSFXVST3" chunk's slider values by number, and its bypass word.
struct SavedState {
    std::vector<std::pair<int32_t, double>> sliders;
    bool bypass = false;
    double slider(int32_t number) const {
        for (const auto& s : sliders)
            if (s.first == number) return s.second;
        ADD_FAILURE() << "slider " << number << " is not in the chunk";
        return 0;
    }
};

SavedState savedState(Session& s) {
    std::vector<char> chunk;
    EXPECT_TRUE(s.plugin->saveState(&chunk));
    SavedState state;
    const auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(chunk[at + i]);
        return v;
    };
    if (chunk.size() < 16) return state;
    const size_t count = u32(12);
    size_t at = 16;
    for (size_t i = 0; i < count && at + 12 <= chunk.size(); ++i, at += 12) {
        double value = 0;
        std::memcpy(&value, chunk.data() + at + 4, 8);
        state.sliders.emplace_back(static_cast<int32_t>(u32(at)), value);
    }
    if (at + 4 <= chunk.size()) at += 4 + u32(at);
    if (at + 4 <= chunk.size()) state.bypass = u32(at) != 0;
    return state;
}

// A queue of `points` points spread in order over a block; each point before the last holds
// `earlier`, the last one `last`.
struct Queue {
    ParamID id;
    int points;
    double last;
    double earlier = 0.1;
};

// A block layout whose parameter changes hold every queue of the case.
std::unique_ptr<vsthost::ProcessBlock> blockFor(Session& s, const std::vector<Queue>& queues) {
    vsthost::BlockLayout layout = s.block->layout();
    layout.maxParameterQueues = static_cast<int>(queues.size());
    layout.maxPointsPerQueue = 1;
    for (const Queue& q : queues) layout.maxPointsPerQueue = std::max(layout.maxPointsPerQueue, q.points);
    return std::make_unique<vsthost::ProcessBlock>(layout);
}

}  // namespace

TEST(ParamPoints, EveryQueuesLastPointTakesEffectWhateverTheNumberOfPoints) {
    constexpr int kBlock = 512;
    std::vector<Queue> everySlider = {{kDepth, 20000, 0.777}};
    for (ParamID id = 2; id <= 31; ++id) everySlider.push_back({id, 2, 0.6, 0.2});
    const struct Case {
        const char* what;
        std::vector<Queue> queues;
    } cases[] = {
        {"4,096 points, just what the list holds", {{kTime, 4096, 0.9}}},
        {"4,097 points", {{kTime, 4097, 0.9}}},
        {"a million points", {{kDepth, 1000000, 0.777}}},
        {"bypass after a million points", {{kDepth, 1000000, 0.777}, {kBypass, 1, 1.0, 0.0}}},
        {"several large queues", {{kDepth, 3000, 0.777}, {kTime, 5000, 0.9}, {kInGain, 2500, 0.75},
                                  {kLowSplit, 10, 0.5}, {kBypass, 3000, 1.0, 0.0}}},
        {"every slider after a large queue", everySlider},
    };
    for (const Case& c : cases) {
        Session s(ZAMP_BUNDLE);
        s.prepare(48000, kBlock, kSample32);
        auto block = blockFor(s, c.queues);
        for (const Queue& q : c.queues)
            for (int p = 0; p < q.points; ++p) {
                const int offset = static_cast<int>(int64_t(p) * kBlock / q.points);
                ASSERT_TRUE(block->parameterChanges().add(q.id, offset, p + 1 == q.points ? q.last : q.earlier));
            }
        ASSERT_EQ(block->process(*s.plugin->processor(), kBlock), kResultOk);
        const SavedState state = savedState(s);
        bool bypassSent = false;
        for (const Queue& q : c.queues) {
            if (q.id == kBypass) {
                bypassSent = true;
                EXPECT_EQ(state.bypass, q.last >= 0.5) << c.what;
            } else {
                EXPECT_EQ(state.slider(static_cast<int32_t>(q.id)), s.plugin->normalizedToPlain(q.id, q.last))
                    << c.what << ": slider " << q.id;
            }
        }
        if (!bypassSent) {
            EXPECT_FALSE(state.bypass) << c.what;
        }
    }
}

TEST(ParamPoints, TwoQueuesOverTheListShareItAndFollowTheHostWithinAFrame) {
    // The probe shows its Value slider in every frame. Value moves at every offset of a
    // 4096-frame block and Mode is sent at every offset too: a million points each, 4096
    // offsets each, room for 4096 points in all.
    constexpr int kBlock = 4096, kPoints = 1000000;
    Session s(PROBE_BUNDLE);
    s.prepare(48000, kBlock);
    s.change(probe::kModeSlider, shelltest::modeValue(probe::kReport));
    s.process(1);
    auto block = blockFor(s, {{probe::kValueSlider, kPoints, 0}, {probe::kModeSlider, kPoints, 0}});
    // The value that the host means for frame f: the last of the points at offset f; the
    // points before it at that offset are overridden by it.
    const auto meant = [](int frame) { return (frame + 1) / double(kBlock + 1); };
    for (int p = 0; p < kPoints; ++p) {
        const int offset = static_cast<int>(int64_t(p) * kBlock / kPoints);
        const bool lastAtOffset = static_cast<int>(int64_t(p + 1) * kBlock / kPoints) != offset;
        ASSERT_TRUE(block->parameterChanges().add(probe::kValueSlider, offset, lastAtOffset ? meant(offset) : 0.99));
        ASSERT_TRUE(block->parameterChanges().add(probe::kModeSlider, offset, shelltest::modeValue(probe::kReport)));
    }
    ASSERT_EQ(block->process(*s.plugin->processor(), kBlock), kResultOk);
    const auto plain = [](double normalized) { return -1000 + 2000 * normalized; };
    for (int f = 1; f < kBlock; ++f) {
        const double shown = block->outputSample(0, 0, f);
        ASSERT_TRUE(shown == plain(meant(f)) || shown == plain(meant(f - 1))) << "frame " << f << ": " << shown;
    }
    EXPECT_EQ(block->outputSample(0, 0, kBlock - 1), plain(meant(kBlock - 1)));
}
