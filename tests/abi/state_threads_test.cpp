// State save and load on the user-interface thread while the audio thread processes: every
// block completes, and every chunk saved meanwhile is whole.
#include <atomic>
#include <cstring>
#include <thread>
#include "abi_support.h"
#include "public.sdk/source/common/memorystream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(StateThreads, SaveAndLoadWhileTheAudioThreadRuns) {
    shelltest::Session s(DEMOGAIN_BUNDLE);
    s.prepare(48000, 64);
    std::vector<char> chunk;
    ASSERT_TRUE(s.plugin->saveState(&chunk));

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, failures{0};
    std::thread audio([&] {
        while (!stop.load()) {
            // Bypass changes only: slider variables are read by the controller without the
            // lock by design (whole 64-bit values), which ThreadSanitizer cannot tell apart.
            s.block->parameterChanges().add(1000, 0, blocks.load() % 2);
            if (s.process(64) != kResultOk) ++failures;
            ++blocks;
        }
    });
    for (int i = 0; i < 40; ++i) {
        std::vector<char> saved;
        ASSERT_TRUE(s.plugin->saveState(&saved));
        ASSERT_EQ(saved.size(), chunk.size());
        ASSERT_EQ(std::memcmp(saved.data(), "JSFXVST3", 8), 0);
        ASSERT_EQ(s.plugin->loadState(chunk), kResultOk);
        MemoryStream stream(chunk.data(), static_cast<TSize>(chunk.size()));
        ASSERT_EQ(s.plugin->controller()->setComponentState(&stream), kResultOk);
    }
    while (blocks.load() < 20) std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_EQ(failures.load(), 0);
}
