// Processing a block: splitting at parameter offsets, bypass against the delayed dry input,
// the two sample sizes, and the transport.
#include <random>
#include "abi_support.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;
using shelltest::valueNormalized;

namespace {

// The bypass parameter is driven with normalized values, and the tests below treat 0.5 and above
// as on.
constexpr ParamID kBypass = 1000;

// The probe in Report mode with Value at 0, set up for 512-frame blocks of at most maxBlock.
void startReporting(Session& s, int maxBlock) {
    // The closing process call lets the Mode and Value changes take effect, so the test's own
    // blocks start in Report mode with Value at 0. Counts read later are relative to the state
    // this leaves.
    s.prepare(48000, maxBlock);
    s.change(probe::kModeSlider, shelltest::modeValue(probe::kReport));
    s.change(probe::kValueSlider, valueNormalized(0));
    s.process(maxBlock);
}

// Report mode puts blocks * 1000 + sliderRuns on channel 1, and these helpers split that apart
// while the run count stays below 1000. For example, 3002 gives 3 blocks and 2 runs.
double blocksOf(double report) { return std::floor(report / 1000); }
double sliderRunsOf(double report) { return std::fmod(report, 1000); }

}  // namespace

TEST(Process, SplitsTheBlockAtChangeOffsetsAndChunksByTheMaximumBlock) {
    struct Case {
        int maxBlock;
        std::vector<int> chunkStarts;  // where a new @block begins within the 512 frames
    };
    // With a maximum of 512 the block splits only at the change at 100. With 64 it runs 0..63 and
    // 64..99, then restarts from 100 in steps of 64: 164, 228, and so on up to 484.
    const Case cases[] = {
        {512, {0, 100}},
        {64, {0, 64, 100, 164, 228, 292, 356, 420, 484}},
    };
    for (const Case& c : cases) {
        Session s(PROBE_BUNDLE);
        startReporting(s, c.maxBlock);
        const int frames = 512;
        // Not a 512-frame block buffer when the maximum is 64: send the block in one call
        // anyway through a buffer of 512.
        vsthost::BlockLayout layout = s.block->layout();
        layout.maxSamples = frames;
        vsthost::ProcessBlock big(layout);
        big.parameterChanges().add(probe::kValueSlider, 0, valueNormalized(-500));
        big.parameterChanges().add(probe::kValueSlider, 100, valueNormalized(250));
        // Both points sit at offset 100, and only the later value, 500, may reach the program.
        big.parameterChanges().add(probe::kValueSlider, 100, valueNormalized(500));  // the later one wins
        ASSERT_EQ(big.process(*s.plugin->processor(), frames), kResultOk);

        // Frame 0 already belongs to a new @block after one @slider run, so subtracting 1 from
        // each gives the counts from before this call.
        const double startBlocks = blocksOf(big.outputSample(0, 1, 0)) - 1;
        const double startRuns = sliderRunsOf(big.outputSample(0, 1, 0)) - 1;
        size_t next = 0;
        double blocks = startBlocks;
        for (int f = 0; f < frames; ++f) {
            // The expected block count steps up at each listed chunk start.
            if (next < c.chunkStarts.size() && c.chunkStarts[next] == f) {
                ++blocks;
                ++next;
            }
            ASSERT_EQ(big.outputSample(0, 0, f), f < 100 ? -500 : 500) << f;
            ASSERT_EQ(blocksOf(big.outputSample(0, 1, f)), blocks) << "max " << c.maxBlock << " frame " << f;
            // One @slider run before each sub-block: both changes at 100 make only one.
            ASSERT_EQ(sliderRunsOf(big.outputSample(0, 1, f)), startRuns + (f < 100 ? 1 : 2)) << f;
        }
    }
}

// A change at offset 512 lies past frame 511 of a 512-frame block, so it is dropped and the next
// block still shows 0. The same change in a 0-frame block is applied, so the following block shows
// 300.
TEST(Process, DropsChangesPastTheBlockButAppliesThoseOfAnEmptyBlock) {
    Session s(PROBE_BUNDLE);
    startReporting(s, 512);
    s.change(probe::kValueSlider, valueNormalized(300), 512);
    s.process(512);
    s.process(1);
    EXPECT_EQ(s.sample().first, 0);

    s.change(probe::kValueSlider, valueNormalized(300), 512);
    s.process(0);
    s.process(1);
    EXPECT_EQ(s.sample().first, 300);
}

// A point carrying the value the program already holds must not cause an @slider run.
TEST(Process, SkipsSliderRunsForValuesTheProgramHoldsAndPointsTheHostFailsToDeliver) {
    Session s(PROBE_BUNDLE);
    startReporting(s, 512);
    s.process(1);
    const double runs = sliderRunsOf(s.sample().second);
    s.change(probe::kValueSlider, valueNormalized(0), 10);  // the value it already has
    s.process(64);
    EXPECT_EQ(sliderRunsOf(s.sample(63).second), runs);

    s.block->parameterChanges().add(probe::kValueSlider, 0, valueNormalized(0));
    // The host lists a point at offset 5 with 700 but fails to deliver it. Value must stay 0 and
    // the run count must not move.
    s.block->parameterChanges().queueFor(probe::kValueSlider)->addUndeliverablePoint(5, valueNormalized(700));
    s.process(64);
    EXPECT_EQ(s.sample(63).first, 0);
    EXPECT_EQ(sliderRunsOf(s.sample(63).second), runs);
}

TEST(Process, BypassOutputsTheInputDelayedByTheReportedLatency) {
    struct Case {
        const char* what;
        bool inPlace;
        bool monoInput;
        int sampleSize;
    };
    // The cases vary whether outputs alias inputs, whether the input bus is mono, and the sample
    // size.
    const Case cases[] = {
        {"separate buffers", false, false, kSample64},
        {"in place", true, false, kSample64},
        {"mono input bus", false, true, kSample64},
        {"32-bit in place", true, false, kSample32},
    };
    for (const Case& c : cases) {
        Session s(PROBE_BUNDLE);
        ASSERT_TRUE(s.plugin);
        if (c.monoInput) {
            // The mono arrangement is set before prepare, and prepare's last argument gives the
            // input bus one channel.
            ASSERT_EQ(s.plugin->setBusArrangements({SpeakerArr::kMono}, {SpeakerArr::kStereo}), kResultTrue);
        }
        s.prepare(48000, 512, c.sampleSize, c.monoInput ? std::vector<int32>{1} : std::vector<int32>{});
        if (c.inPlace) {
            ProcessData& d = s.block->data();
            // Pointing the output buffers at the input buffers makes processing in place, so
            // results are read back from the input buffers further down.
            d.outputs[0].channelBuffers32 = d.inputs[0].channelBuffers32;
            d.outputs[0].channelBuffers64 = d.inputs[0].channelBuffers64;
        }
        const int inChannels = c.monoInput ? 1 : 2;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> level(-1000, 1000);
        // The latency of 2048 is what latency case 6 publishes, which is longer than four
        // 512-frame blocks.
        const int blocks = 12, frames = 512, latency = 2048;
        std::vector<std::vector<double>> input(2, std::vector<double>(blocks * frames));
        for (auto& ch : input)
            for (double& x : ch) x = level(random) / 1024.0;  // exact in float too
        // Only channel 0 is written for a mono input, and channel 1 is expected to carry that same
        // signal once bypassed.
        if (c.monoInput) input[1] = input[0];

        std::vector<std::vector<double>> output(2, std::vector<double>(blocks * frames));
        for (int b = 0; b < blocks; ++b) {
            if (b == 0) {
                // In block 0 the output is muted and the latency is set, so all of that block's
                // output must be 0 and the latency is checked after it.
                s.change(probe::kModeSlider, shelltest::modeValue(probe::kMute));
                s.change(probe::kLatencySlider, shelltest::listValue(probe::kLatency2048, probe::kLatencyCaseCount));
            }
            // Bypass starts at frame 512, the first frame of block 1.
            if (b == 1) s.change(kBypass, 0.5);  // 0.5 is on
            for (int ch = 0; ch < inChannels; ++ch)
                for (int f = 0; f < frames; ++f) s.block->setInputSample(0, ch, f, input[ch][b * frames + f]);
            ASSERT_EQ(s.process(frames), kResultOk);
            for (int ch = 0; ch < 2; ++ch)
                for (int f = 0; f < frames; ++f) {
                    output[ch][b * frames + f] = c.inPlace ? s.block->inputSample(0, ch, f) : s.block->outputSample(0, ch, f);
                }
            if (b == 0) {
                EXPECT_EQ(s.plugin->latencySamples(), static_cast<uint32>(latency));
            }
        }
        // The fade takes 10 ms, 480 frames, from the first bypassed frame.
        const int settled = frames + 480;
        for (int ch = 0; ch < 2; ++ch) {
            for (int f = 0; f < frames; ++f) ASSERT_EQ(output[ch][f], 0.0) << c.what;  // muted, not yet bypassed
            // Once the fade has settled, the output is the input 2048 frames earlier, and it is
            // zero before frame 2048 because the delayed input starts silent.
            for (int f = settled; f < blocks * frames; ++f) {
                const double expected = f >= latency ? input[ch][f - latency] : 0.0;
                ASSERT_EQ(output[ch][f], expected) << c.what << " channel " << ch << " frame " << f;
            }
        }
    }
}

TEST(Process, BypassSwitchesAtHalfAndFadesOverTenMilliseconds) {
    struct Case {
        double rate;
        double bypass;
        int fadeFrames;  // 0: no bypass
    };
    // 0.49 stays below half, so there is no bypass. At 48 kHz and 44.1 kHz, 10 ms is 480 and 441
    // frames. At 50 Hz it is half a frame, and one frame is expected.
    const Case cases[] = {
        {48000, 0.49, 0}, {48000, 0.5, 480}, {44100, 1.0, 441}, {50, 1.0, 1},
    };
    for (const Case& c : cases) {
        Session s(PROBE_BUNDLE);
        s.prepare(c.rate, 1024);
        // Muting first means that any nonzero output can only come from the faded-in dry input.
        s.change(probe::kModeSlider, shelltest::modeValue(probe::kMute));
        s.process(16);
        s.change(kBypass, c.bypass);
        // Only channel 0 gets a constant 1.0, so its output equals the fade weight on each frame.
        for (int f = 0; f < 1024; ++f) s.block->setInputSample(0, 0, f, 1.0);
        s.process(1024);
        // Latency 0: the bypassed output is the input weighted by the fade.
        int firstFull = -1;
        for (int f = 0; f < 1024 && firstFull < 0; ++f)
            if (s.block->outputSample(0, 0, f) == 1.0) firstFull = f;
        if (c.fadeFrames == 0) {
            EXPECT_EQ(firstFull, -1) << c.bypass;
            EXPECT_EQ(s.block->outputSample(0, 0, 1023), 0.0);
        } else {
            // The output first reaches 1.0 near frame fadeFrames - 1, and frame 0 carries
            // 1/fadeFrames, for example 1/480 at 48 kHz.
            EXPECT_NEAR(firstFull, c.fadeFrames - 1, 1) << c.rate;
            EXPECT_NEAR(s.block->outputSample(0, 0, 0), 1.0 / c.fadeFrames, 1e-12) << c.rate;
        }
    }
}

TEST(Process, SampleSizesGiveTheSameResult) {
    // The demo gain smooths its gain per sample, so a change mid-block shows on every frame after.
    std::vector<std::vector<double>> results;
    for (int size : {kSample32, kSample64}) {
        Session s(DEMOGAIN_BUNDLE);
        s.prepare(48000, 256, size);
        std::vector<double> out;
        for (int b = 0; b < 8; ++b) {
            for (int ch = 0; ch < 2; ++ch)
                for (int f = 0; f < 256; ++f)
                    s.block->setInputSample(0, ch, f, ((b * 256 + f) % 97 - 48) / 64.0 * (ch ? -1 : 1));
            // The changes land mid-block, at offset 77 of block 2 and offset 200 of block 5.
            if (b == 2) s.change(1, 0.75, 77);   // +12 dB
            if (b == 5) s.change(1, 0.25, 200);  // -12 dB
            s.process(256);
            for (int ch = 0; ch < 2; ++ch)
                for (int f = 0; f < 256; ++f) out.push_back(s.block->outputSample(0, ch, f));
        }
        results.push_back(out);
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t i = 0; i < results[0].size(); ++i)
        ASSERT_EQ(results[0][i], static_cast<double>(static_cast<float>(results[1][i]))) << i;
}

TEST(Process, AskForTheTransportAndStartInitOnPlay) {
    Session s(PROBE_BUNDLE);
    ASSERT_TRUE(s.plugin);
    FUnknownPtr<IProcessContextRequirements> requirements(s.plugin->processor());
    ASSERT_TRUE(requirements);
    const uint32 needed = IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedTimeSignature |
                          IProcessContextRequirements::kNeedProjectTimeMusic |
                          IProcessContextRequirements::kNeedTransportState;
    // Masking with the needed flags lets the processor ask for more than these without failing the
    // check.
    EXPECT_EQ(requirements->getProcessContextRequirements() & needed, needed);

    struct Case {
        bool noInit;
        double extraInits;
    };
    // With No init off, starting playback must run @init once more; with it on, no @init runs.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        Session t(PROBE_BUNDLE);
        t.prepare(48000, 256);
        t.block->setContextEnabled(true);
        ProcessContext& context = t.block->context();
        // Tempo and musical time are flagged valid, so Transport mode outputs 90 and 3.5.
        context.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
        context.tempo = 90;
        context.projectTimeMusic = 3.5;
        t.change(probe::kNoInitSlider, c.noInit ? 1.0 : 0.0);
        t.change(probe::kModeSlider, shelltest::modeValue(probe::kTransport));
        t.process(16);
        EXPECT_EQ(t.sample().first, 90);
        EXPECT_EQ(t.sample().second, 3.5);

        t.change(probe::kModeSlider, shelltest::modeValue(probe::kCounters));
        t.process(16);
        const double inits = t.sample().first;
        // Setting kPlaying starts the transport, and the next block's @init count is compared with
        // the one read before.
        context.state |= ProcessContext::kPlaying;
        t.process(16);
        EXPECT_EQ(t.sample().first - inits, c.extraInits) << "noinit " << c.noInit;
        t.process(16);  // still playing: no further @init
        EXPECT_EQ(t.sample().first - inits, c.extraInits);
    }
}
