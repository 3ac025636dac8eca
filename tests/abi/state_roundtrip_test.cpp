// The state chunk through the built bundle: saved by one instance, loaded into a fresh one, it
// gives the same parameters and the same audio; a chunk the bundle refuses changes nothing.
#include <cmath>
#include <cstring>
#include "abi_support.h"
#include "public.sdk/source/common/memorystream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

// Parameter ids used by the demo gain bundle: its gain slider, the bypass parameter and the edit
// state.
constexpr ParamID kGain = 1, kBypass = 1000, kEditState = 1001;
constexpr int kBlock = 512;

// One block of a fixed stereo test signal at frame offset `start`, processed by s.
void processSignal(Session& s, int start) {
    // The input depends only on the absolute frame t, so two sessions fed from the same start
    // receive identical samples: a 0.5-amplitude sine on the left and a 0.25-amplitude cosine on
    // the right.
    for (int f = 0; f < kBlock; ++f) {
        const double t = start + f;
        s.block->setInputSample(0, 0, f, 0.5 * std::sin(t * 0.031));
        s.block->setInputSample(0, 1, f, 0.25 * std::cos(t * 0.017));
    }
    ASSERT_EQ(s.process(kBlock), kResultOk);
}

// Runs both sessions over the same signal until their smoothers have settled.
void warmUp(Session& a, Session& b, int& frame) {
    // 100 blocks of 512 is 51200 frames, about 1.07 s at 48 kHz; frame is advanced for the caller
    // so later blocks continue the signal.
    for (int i = 0; i < 100; ++i, frame += kBlock) {
        processSignal(a, frame);
        processSignal(b, frame);
    }
}

std::vector<char> savedChunk(Session& s) {
    std::vector<char> chunk;
    EXPECT_TRUE(s.plugin->saveState(&chunk));
    return chunk;
}

// The processor takes the chunk through loadState and the controller through setComponentState,
// and both must give the same result; the stream is built over a copy so the caller's const chunk
// is left as it was.
void loadIntoBoth(Session& s, const std::vector<char>& chunk, tresult expected) {
    ASSERT_EQ(s.plugin->loadState(chunk), expected);
    std::vector<char> copy = chunk;
    MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
    ASSERT_EQ(s.plugin->controller()->setComponentState(&stream), expected);
}

}  // namespace

TEST(StateRoundTrip, AFreshInstanceLoadsTheSameParametersAndGivesTheSameAudio) {
    Session a(DEMOGAIN_BUNDLE), b(DEMOGAIN_BUNDLE);
    a.prepare(48000, kBlock);
    b.prepare(48000, kBlock);
    a.change(kGain, 0.8);  // +14.4 dB
    int frame = 0;
    for (int i = 0; i < 100; ++i, frame += kBlock) processSignal(a, frame);
    const std::vector<char> chunk = savedChunk(a);
    // The chunk must be longer than its 8-byte "JSFXVST3" magic.
    ASSERT_GT(chunk.size(), 8u);
    EXPECT_EQ(std::memcmp(chunk.data(), "JSFXVST3", 8), 0);

    loadIntoBoth(b, chunk, kResultOk);
    IEditController* ca = a.plugin->controller();
    IEditController* cb = b.plugin->controller();
    // 0.8 normalised becomes 14.4 dB plain and must come back within 1e-12.
    EXPECT_NEAR(cb->getParamNormalized(kGain), 0.8, 1e-12);  // through plain 14.4 dB and back
    EXPECT_EQ(cb->getParamNormalized(kBypass), ca->getParamNormalized(kBypass));

    warmUp(a, b, frame);
    // After warming up, four more blocks must match sample for sample with exact equality, not
    // within a tolerance.
    for (int i = 0; i < 4; ++i, frame += kBlock) {
        processSignal(a, frame);
        processSignal(b, frame);
        for (int f = 0; f < kBlock; ++f)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(a.block->outputSample(0, c, f), b.block->outputSample(0, c, f))
                    << "frame " << frame + f << " channel " << c;
    }
    // Saving the loaded instance must give back the same bytes that were loaded.
    EXPECT_EQ(savedChunk(b), chunk) << "the loaded instance saves the same chunk";
}

TEST(StateRoundTrip, BypassTravelsWithTheState) {
    Session a(DEMOGAIN_BUNDLE), b(DEMOGAIN_BUNDLE);
    a.prepare(48000, kBlock);
    b.prepare(48000, kBlock);
    a.change(kBypass, 1.0);
    // One block is processed so the bypass change takes effect before the state is saved.
    processSignal(a, 0);
    loadIntoBoth(b, savedChunk(a), kResultOk);
    EXPECT_EQ(b.plugin->controller()->getParamNormalized(kBypass), 1.0);
    int frame = 0;
    for (int i = 0; i < 10; ++i, frame += kBlock) processSignal(b, frame);
    // Ten blocks (5120 frames) run before comparing frame 7 of the last block with its input.
    EXPECT_EQ(b.block->outputSample(0, 0, 7), b.block->inputSample(0, 0, 7))
        << "a bypassed plug-in without latency passes its input";
}

TEST(StateRoundTrip, ARefusedChunkChangesNeitherProcessorNorController) {
    Session a(DEMOGAIN_BUNDLE), b(DEMOGAIN_BUNDLE);
    a.prepare(48000, kBlock);
    b.prepare(48000, kBlock);
    b.change(kGain, 0.25);
    processSignal(b, 0);
    const std::vector<char> before = savedChunk(b);
    IEditController* cb = b.plugin->controller();
    // The controller is also set directly, so its gain is known to be 0.25 before the refused
    // loads.
    cb->setParamNormalized(kGain, 0.25);
    const double editState = cb->getParamNormalized(kEditState);

    a.change(kGain, 0.9);
    processSignal(a, 0);
    std::vector<char> chunk = savedChunk(a);
    // The first cut keeps the 16-byte header plus 4 bytes of the first 12-byte slider pair; the
    // second drops the last 9 bytes; the third has the right length but every byte the same.
    std::vector<std::vector<char>> refused = {
        {chunk.begin(), chunk.begin() + 20},            // cut inside the slider pairs
        {chunk.begin(), chunk.end() - 9},               // cut inside the serialized state
        std::vector<char>(chunk.size(), '\x5A'),        // garbage
    };
    for (const auto& bad : refused) {
        // Each bad chunk must be refused by both processor and controller, and afterwards b saves
        // the same bytes and its controller still shows the old gain and edit state.
        loadIntoBoth(b, bad, kResultFalse);
        EXPECT_EQ(savedChunk(b), before);
        EXPECT_EQ(cb->getParamNormalized(kGain), 0.25);
        EXPECT_EQ(cb->getParamNormalized(kEditState), editState);
    }
}
