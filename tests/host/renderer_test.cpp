// The render loop on the fixture (a 64-sample delay with a gain parameter).
#include "renderer.h"

#include "fixture.h"

using render::Audio;
using render::RenderResult;
using render::RenderSettings;

namespace {

// Stereo, all zeros but an impulse of 1 (left) and -0.5 (right) at `at`.
Audio impulse(size_t frames, size_t at) {
    Audio a;
    a.channels = 2;
    a.rate = 48000;
    a.samples.assign(frames * 2, 0.0);
    a.samples[at * 2] = 1.0;
    a.samples[at * 2 + 1] = -0.5;
    return a;
}

size_t firstNonZero(const Audio& a, int channel) {
    for (size_t f = 0; f < a.frames(); ++f)
        if (a.samples[f * a.channels + channel] != 0.0) return f;
    return SIZE_MAX;
}

}  // namespace

TEST_F(FixtureTest, CompensationLinesTheOutputUpWithTheInput) {
    struct Case {
        bool compensate;
        bool doublePrecision;
        int block;
        size_t expectedFrame;
    };
    const Case cases[] = {
        {false, false, 512, 1000 + 64},
        {true, false, 512, 1000},
        {true, true, 37, 1000},  // 64-bit, and blocks shorter than the latency
        {true, false, 4800, 1000},
    };
    for (const Case& c : cases) {
        RenderSettings settings;
        settings.compensate = c.compensate;
        settings.doublePrecision = c.doublePrecision;
        settings.block = c.block;
        RenderResult result;
        std::string error;
        ASSERT_TRUE(render::renderAudio(*plugin, impulse(4800, 1000), settings, &result, &error)) << error;
        EXPECT_EQ(result.latency, 64u);
        EXPECT_EQ(result.output.frames(), 4800u);
        EXPECT_EQ(firstNonZero(result.output, 0), c.expectedFrame) << c.block;
        EXPECT_EQ(result.output.samples[c.expectedFrame * 2 + 1], -0.5);
    }
}

TEST_F(FixtureTest, TimedChangesLandOnTheirFrameWhateverTheBlockSize) {
    // Constant input; the gain drops to 0 at frame 3000, which is inside the tenth 300-frame
    // block and the 33rd 91-frame block. The fixture applies its gain after its delay, so with
    // the latency removed the drop shows 64 frames early, at 2936.
    Audio input;
    input.channels = 1;  // a mono input feeds both channels of the stereo bus
    input.rate = 48000;
    input.samples.assign(6000, 0.25);
    for (int block : {300, 91}) {
        RenderSettings settings;
        settings.block = block;
        settings.compensate = true;
        settings.changes = {{3000, 1, 0.0}, {0, 1, 1.0}};  // out of order on purpose: sorted by frame
        RenderResult result;
        std::string error;
        ASSERT_TRUE(render::renderAudio(*plugin, input, settings, &result, &error)) << error;
        ASSERT_EQ(result.output.frames(), 6000u);
        EXPECT_EQ(result.output.samples[2935 * 2], 0.5) << block;  // gain 2 until then
        EXPECT_EQ(result.output.samples[2935 * 2 + 1], 0.5);
        EXPECT_EQ(result.output.samples[2936 * 2], 0.0) << block;
        EXPECT_EQ(result.output.samples[5999 * 2 + 1], 0.0);
        EXPECT_EQ(result.droppedChanges, 0u);
        EXPECT_EQ(result.inputChannelsUsed, 1);
    }
}

TEST_F(FixtureTest, RendersAnEmptyInputToAnEmptyOutput) {
    Audio empty;
    empty.channels = 2;
    empty.rate = 44100;
    RenderSettings settings;
    settings.compensate = true;
    RenderResult result;
    std::string error;
    ASSERT_TRUE(render::renderAudio(*plugin, empty, settings, &result, &error)) << error;
    EXPECT_EQ(result.output.frames(), 0u);
    EXPECT_FALSE(plugin->active());
}
