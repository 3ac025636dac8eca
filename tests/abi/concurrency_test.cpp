// State work on the UI thread while the audio thread processes: saves make blocks wait, loads
// may silence whole blocks, and no block ever comes out half processed.
#include <atomic>
#include <functional>
#include <thread>
#include "abi_support.h"

using namespace Steinberg;
using shelltest::Session;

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
