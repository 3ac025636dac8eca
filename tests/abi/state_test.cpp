// The state chunk through memory streams, as a host saves and restores a project, and the
// latency report that follows a change or a load.
#include <cstring>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;
using shelltest::valueNormalized;

namespace {

// Reads a little-endian 32-bit word: the byte at at+3 is shifted in first, so at ends lowest. For
// example, bytes 01 00 00 00 give 1.
uint32_t readU32(const std::vector<char>& chunk, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(chunk[at + i]);
    return v;
}

// The reverse of readU32: the lowest byte is written first, at offset at.
void writeU32(std::vector<char>& chunk, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) chunk[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A probe session whose Value slider holds `value` and, with `bypass`, is bypassed.
std::vector<char> savedProbe(double value, bool bypass) {
    Session s(PROBE_BUNDLE);
    s.prepare(48000, 256);
    // Report mode makes the program output its Value slider, which probeValue and the load test
    // read back.
    s.change(probe::kModeSlider, shelltest::modeValue(probe::kReport));
    s.change(probe::kValueSlider, valueNormalized(value));
    if (bypass) s.change(1000, 1.0);
    // Processing one block applies the queued changes before the state is saved.
    s.process(256);
    std::vector<char> chunk;
    EXPECT_TRUE(s.plugin->saveState(&chunk));
    return chunk;
}

// One frame in Report mode; the first sample is the program's current Value.
double probeValue(Session& s) {
    s.process(1);
    return s.sample().first;
}

constexpr size_t kSliderCount = 5;
// 8 bytes of magic, 4 of version and 4 of pair count make 16; five 12-byte pairs add 60, so the
// serialized state's byte count sits at offset 76.
constexpr size_t kBlobSizeAt = 16 + 12 * kSliderCount;

}  // namespace

TEST(State, RoundTripsThroughTheComponentAndReachesTheController) {
    const std::vector<char> chunk = savedProbe(250, true);
    ASSERT_GE(chunk.size(), kBlobSizeAt + 8);
    EXPECT_EQ(std::string(chunk.data(), 8), "JSFXVST3");
    EXPECT_EQ(readU32(chunk, 8), 1u);
    EXPECT_EQ(readU32(chunk, 12), kSliderCount);
    // Pair i starts at 16 + 12·i with its slider number, i + 1, first; the other 8 bytes of each
    // pair are not checked here.
    for (uint32_t i = 0; i < kSliderCount; ++i) EXPECT_EQ(readU32(chunk, 16 + 12 * i), i + 1);
    const uint32_t blob = readU32(chunk, kBlobSizeAt);
    // The chunk ends exactly after the size word, the serialized state and one 4-byte bypass word.
    ASSERT_EQ(chunk.size(), kBlobSizeAt + 4 + blob + 4);
    EXPECT_EQ(readU32(chunk, chunk.size() - 4), 1u);  // bypassed

    Session t(PROBE_BUNDLE);
    ASSERT_EQ(t.plugin->loadState(chunk), kResultOk);
    EXPECT_DOUBLE_EQ(t.plugin->controller()->getParamNormalized(probe::kValueSlider), valueNormalized(250));
    EXPECT_EQ(t.plugin->controller()->getParamNormalized(1000), 1.0);
    t.prepare(48000, 256);
    t.change(1000, 0.0);  // leave bypass (a 480-frame fade) to see the program's own output
    // Three blocks are 768 frames, longer than the 480-frame fade, so the last output is the
    // program's own.
    for (int b = 0; b < 3; ++b) t.process(256);
    EXPECT_EQ(t.block->outputSample(0, 0, 255), 250);
}

TEST(State, RefusesBrokenChunksAndChangesNothing) {
    const std::vector<char> good = savedProbe(250, false);
    const uint32_t blob = readU32(good, kBlobSizeAt);
    struct Case {
        const char* what;
        std::vector<char> chunk;
        bool accepted;
    };
    auto edited = [&](auto edit) {
        std::vector<char> c = good;
        edit(c);
        return c;
    };
    // "cut in a pair" keeps 16 + 24 + 5 = 45 bytes, ending 5 bytes into the third pair; the
    // oversized state claims 0x4000001 bytes; version 2 and a missing bypass word are still
    // accepted.
    const Case cases[] = {
        {"wrong magic", edited([](std::vector<char>& c) { c[0] = 'X'; }), false},
        {"version 0", edited([](std::vector<char>& c) { writeU32(c, 8, 0); }), false},
        {"version 2", edited([](std::vector<char>& c) { writeU32(c, 8, 2); }), true},
        {"4097 pairs", edited([](std::vector<char>& c) { writeU32(c, 12, 4097); }), false},
        {"cut in a pair", std::vector<char>(good.begin(), good.begin() + 16 + 12 * 2 + 5), false},
        {"serialized state too big", edited([](std::vector<char>& c) { writeU32(c, kBlobSizeAt, 0x4000001); }), false},
        {"serialized state cut short", std::vector<char>(good.begin(), good.begin() + kBlobSizeAt + 4 + blob / 2), false},
        {"no bypass word", std::vector<char>(good.begin(), good.end() - 4), true},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        Session s(PROBE_BUNDLE);
        s.prepare(48000, 256);
        s.change(probe::kModeSlider, shelltest::modeValue(probe::kReport));
        // Each session starts at -100, so an accepted load shows 250 and a refused one leaves -100
        // untouched.
        s.change(probe::kValueSlider, valueNormalized(-100));
        s.process(256);
        EXPECT_EQ(s.plugin->loadState(c.chunk) == kResultOk, c.accepted) << c.what;
        EXPECT_EQ(probeValue(s), c.accepted ? 250 : -100) << c.what;
    }
}

TEST(State, LatencyIsReportedWhenItChangesAndALoadReportsOnlyAChange) {
    Session s(PROBE_BUNDLE);
    s.prepare(48000, 256);
    s.host.runLoop().runTimers();
    // Restart flags from set-up are run and cleared first, so later checks see only what the
    // latency change raised.
    s.plugin->handler().takeRestartFlags();

    s.change(probe::kLatencySlider, shelltest::listValue(3, probe::kLatencyCaseCount));
    s.process(256);
    s.host.runLoop().runTimers();
    EXPECT_TRUE(s.plugin->handler().takeRestartFlags() & kLatencyChanged);
    EXPECT_EQ(s.plugin->latencySamples(), probe::kLatencyCases[3].reported);

    // A second block with the same latency must raise no new latency restart.
    s.process(256);
    s.host.runLoop().runTimers();
    EXPECT_FALSE(s.plugin->handler().takeRestartFlags() & kLatencyChanged);

    // A load that keeps the latency asks for no restart (hosts re-activate the processor on
    // one); a load that changes it does.
    std::vector<char> same, other;
    // same holds latency case 3 and other the 2048 case; the session then returns to case 3 and
    // its flags are cleared before the loads.
    ASSERT_TRUE(s.plugin->saveState(&same));
    s.change(probe::kLatencySlider, shelltest::listValue(probe::kLatency2048, probe::kLatencyCaseCount));
    s.process(256);
    ASSERT_TRUE(s.plugin->saveState(&other));
    s.change(probe::kLatencySlider, shelltest::listValue(3, probe::kLatencyCaseCount));
    s.process(256);
    s.host.runLoop().runTimers();
    s.plugin->handler().takeRestartFlags();

    // Loading a state with the current latency raises no restart; loading one with a different
    // latency raises it and reports that latency.
    ASSERT_EQ(s.plugin->loadState(same), kResultOk);
    s.host.runLoop().runTimers();
    EXPECT_FALSE(s.plugin->handler().takeRestartFlags() & kLatencyChanged);
    ASSERT_EQ(s.plugin->loadState(other), kResultOk);
    s.host.runLoop().runTimers();
    EXPECT_TRUE(s.plugin->handler().takeRestartFlags() & kLatencyChanged);
    EXPECT_EQ(s.plugin->latencySamples(), probe::kLatencyCases[probe::kLatency2048].reported);
}
