// State work on the UI thread while the audio thread processes: saves make blocks wait, loads
// may silence whole blocks without losing their automation, and no block ever comes out half
// processed.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include "abi_support.h"

using namespace Steinberg;
using shelltest::Session;
using shelltest::valueNormalized;

namespace {

enum class BlockKind { Passed, Silent, Mixed };

BlockKind kindOf(vsthost::ProcessBlock& block, int frames) {
    int passed = 0, silent = 0;
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < frames; ++f) {
            const double v = block.outputSample(0, c, f);
            passed += v == 0.5;
            silent += v == 0.0;
        }
    if (passed == 2 * frames) return BlockKind::Passed;
    if (silent == 2 * frames) return BlockKind::Silent;
    return BlockKind::Mixed;
}

// Runs pass-through blocks of constant input while `uiWork` repeats on another thread, until
// the work has been done `rounds` times (or a block limit is reached).
std::vector<BlockKind> processWhile(Session& s, int rounds, const std::function<void()>& uiWork) {
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < 256; ++f) s.block->setInputSample(0, c, f, 0.5);
    s.process(256);  // the probe passes its input through by default
    std::atomic<bool> done{false};
    std::atomic<int> finished{0};
    std::thread ui([&] {
        while (!done) {
            uiWork();
            ++finished;
        }
    });
    std::vector<BlockKind> kinds;
    for (int b = 0; b < 200000 && finished < rounds; ++b) {
        s.block->fillOutputs(0.25);
        s.process(256);
        kinds.push_back(kindOf(*s.block, 256));
    }
    done = true;
    ui.join();
    EXPECT_GE(finished.load(), rounds);
    return kinds;
}

// Loads chunk on a UI thread and holds the load open inside the instance lock (the probe
// waits on a pipe while it reads its state); once the audio thread's blocks come out silent,
// runs `whileHeld` on it, then lets the load finish. False when no block was silent.
bool whileALoadIsHeld(Session& s, const std::vector<char>& chunk, const std::function<void()>& whileHeld) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    ::setenv(probe::kHoldFdVariable, std::to_string(fds[0]).c_str(), 1);
    std::atomic<bool> loaded{false};
    tresult result = kResultFalse;
    std::thread ui([&] {
        result = s.plugin->loadState(chunk);
        loaded = true;
    });
    bool held = false;
    while (!held && !loaded) {
        s.block->fillOutputs(0.25);
        s.process(256);
        held = kindOf(*s.block, 256) == BlockKind::Silent;
    }
    if (held) whileHeld();
    const char release = 1;
    EXPECT_EQ(::write(fds[1], &release, 1), 1);
    ui.join();
    ::unsetenv(probe::kHoldFdVariable);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(result, kResultOk);
    return held;
}

}  // namespace

TEST(Concurrency, SavingMakesTheAudioThreadWaitNeverGoSilent) {
    Session s(PROBE_BUNDLE);
    s.prepare(48000, 256);
    std::atomic<int> failed{0};
    const auto kinds = processWhile(s, 50, [&] {
        std::vector<char> chunk;
        if (!s.plugin->saveState(&chunk)) ++failed;
    });
    EXPECT_EQ(failed.load(), 0);
    for (size_t b = 0; b < kinds.size(); ++b) ASSERT_EQ(kinds[b], BlockKind::Passed) << "block " << b;
}

TEST(Concurrency, LoadingSilencesWholeBlocksOnly) {
    Session s(PROBE_BUNDLE);
    s.prepare(48000, 256);
    std::vector<char> chunk;
    ASSERT_TRUE(s.plugin->saveState(&chunk));
    const auto kinds = processWhile(s, 50, [&] { s.plugin->loadState(chunk); });
    for (size_t b = 0; b < kinds.size(); ++b) ASSERT_NE(kinds[b], BlockKind::Mixed) << "block " << b;
}

TEST(Concurrency, AutomationOfBlocksDroppedDuringALoadIsKept) {
    struct Point {
        Vst::ParamID id;
        double normalized;
        int offset;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<Point>> droppedBlocks;
        std::vector<Point> nextBlock;  // the first block that runs again
        double value;                  // the probe's Value slider afterwards
        bool bypassed;
    };
    const Vst::ParamID value = probe::kValueSlider, bypass = 1000;
    const Case cases[] = {
        {"the newest point of a block", {{{value, valueNormalized(-750), 10}, {value, valueNormalized(-500), 100}}}, {}, -500, false},
        {"the newest of two blocks", {{{value, valueNormalized(-750), 200}}, {{value, valueNormalized(250), 0}}}, {}, 250, false},
        {"older than the next block's own point", {{{value, valueNormalized(-750), 0}}}, {{value, valueNormalized(-875), 0}}, -875, false},
        {"bypass, at once", {{{bypass, 1.0, 30}}}, {}, 100, true},
    };
    for (const Case& c : cases) {
        Session s(PROBE_BUNDLE);
        s.prepare(48000, 256);
        for (int ch = 0; ch < 2; ++ch)
            for (int f = 0; f < 256; ++f) s.block->setInputSample(0, ch, f, 0.5);
        s.change(probe::kModeSlider, shelltest::modeValue(probe::kReport));
        s.change(value, valueNormalized(100));
        s.process(256);
        std::vector<char> chunk;
        ASSERT_TRUE(s.plugin->saveState(&chunk));

        const bool held = whileALoadIsHeld(s, chunk, [&] {
            for (const auto& points : c.droppedBlocks) {
                for (const Point& p : points) s.change(p.id, p.normalized, p.offset);
                s.block->fillOutputs(0.25);
                s.process(256);
                EXPECT_EQ(kindOf(*s.block, 256), BlockKind::Silent) << c.what;
            }
        });
        ASSERT_TRUE(held) << c.what;
        for (const Point& p : c.nextBlock) s.change(p.id, p.normalized, p.offset);
        // Three blocks: past the 10 ms bypass fade, a bypassed probe passes its input.
        for (int b = 0; b < 3; ++b) s.process(256);
        EXPECT_EQ(s.sample(255).first, c.bypassed ? 0.5 : c.value) << c.what;
    }
}
