// The renderer's audio files and level measurement.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include "audio_file.h"
#include "levels.h"
#include "test_signal.h"

using render::Audio;

namespace {

// Stereo at 48 kHz: a 1 kHz sine of the given amplitude on the left and its negated half on the
// right; at 48 samples per cycle, 48000 frames hold exactly 1000 cycles.
Audio sine(double amplitude, size_t frames) {
    Audio a;
    a.channels = 2;
    a.rate = 48000;
    for (size_t f = 0; f < frames; ++f) {
        const double x = amplitude * std::sin(2 * M_PI * 1000 * f / 48000.0);
        a.samples.push_back(x);
        a.samples.push_back(-x / 2);
    }
    return a;
}

// The process id keeps parallel test runs from sharing a file.
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "render_" + std::to_string(getpid()) + "_" + name;
}

}  // namespace

TEST(RenderAudio, WritesAndReadsEveryContainer) {
    const Audio original = sine(0.5, 4800);
    struct Case {
        const char* name;
        const char* bits;
        double tolerance;
    };
    // Tolerances widen as the bit depth shrinks; the upper-case "AIFF" checks that the extension's
    // case does not matter.
    const Case cases[] = {
        {"a.wav", "24", 1.0 / (1 << 22)},  {"a.flac", "16", 1.0 / (1 << 14)},
        {"a.AIFF", "24", 1.0 / (1 << 22)}, {"a.wav", "32f", 1e-7},
    };
    for (const Case& c : cases) {
        const std::string path = tempPath(c.name);
        std::string error;
        ASSERT_TRUE(render::writeAudioFile(path, original, c.bits, &error)) << error;
        Audio back;
        ASSERT_TRUE(render::readAudioFile(path, &back, &error)) << error;
        // Removed right after reading, before the checks that could end the loop early.
        unlink(path.c_str());
        ASSERT_EQ(back.channels, 2);
        EXPECT_EQ(back.rate, 48000);
        ASSERT_EQ(back.frames(), original.frames());
        for (size_t i = 0; i < original.samples.size(); ++i)
            ASSERT_NEAR(back.samples[i], original.samples[i], c.tolerance) << c.name << " " << i;
    }
}

TEST(RenderAudio, RefusesFormatsItCannotWriteAndFilesItCannotRead) {
    const Audio a = sine(0.5, 10);
    std::string error;
    EXPECT_FALSE(render::writeAudioFile(tempPath("a.flac"), a, "32f", &error));  // FLAC holds no floats
    EXPECT_FALSE(render::writeAudioFile(tempPath("a.mp9"), a, "24", &error));
    EXPECT_EQ(render::describeFormat("x.mp9", "24"), "");
    EXPECT_EQ(render::describeFormat("x.flac", "16"), "FLAC 16-bit");
    Audio back;
    // A missing file fails and leaves a message in error.
    EXPECT_FALSE(render::readAudioFile("/nonexistent/a.wav", &back, &error));
    EXPECT_FALSE(error.empty());
}

TEST(RenderAudio, MeasuresPeakAndRms) {
    const render::Levels levels = render::measureLevels(sine(0.5, 48000));
    // Peak 0.5 is 20·log10(0.5) ≈ -6.02 dB and the sine's RMS 0.5/√2 ≈ -9.03 dB; the right
    // channel's peak 0.25 is -12.04 dB.
    EXPECT_NEAR(render::toDb(levels.peak[0]), -6.02, 0.01);
    EXPECT_NEAR(render::toDb(levels.rms[0]), -9.03, 0.01);
    EXPECT_NEAR(render::toDb(levels.peak[1]), -12.04, 0.01);
    EXPECT_NEAR(levels.overallPeak, 0.5, 1e-9);
    // The overall RMS averages the mean squares of both channels: 0.125 for the left and 0.03125
    // for the right.
    EXPECT_NEAR(levels.overallRms, std::sqrt((0.125 + 0.03125) / 2), 1e-6);

    // Starting at frame 100 of a 100-frame signal measures nothing: a peak of 0 and an RMS whose
    // level is minus infinity.
    const render::Levels none = render::measureLevels(sine(0.5, 100), 100, 10);
    EXPECT_EQ(none.overallPeak, 0);
    EXPECT_TRUE(std::isinf(render::toDb(none.overallRms)));
}

TEST(RenderAudio, TestSignalHasQuietAndLoudParts) {
    const Audio signal = render::makeTestSignal(48000, 4);
    // 4 seconds at 48000 Hz is 192000 frames; the first second is quiet, the second loud, and
    // nothing passes full scale.
    ASSERT_EQ(signal.frames(), 192000u);
    const double quiet = render::measureLevels(signal, 0, 48000).overallPeak;
    const double loud = render::measureLevels(signal, 48000, 48000).overallPeak;
    EXPECT_LT(render::toDb(quiet), -30);
    EXPECT_GT(render::toDb(loud), -10);
    EXPECT_LE(render::measureLevels(signal).overallPeak, 1.0);
}
