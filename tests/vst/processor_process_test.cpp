// Processor::process: block splitting at parameter offsets, parameter handling, bypass,
// the instance lock, transport, MIDI and the real-time rules.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "alloc_counter.h"
#include "probe_program.h"
#include "test_definition.h"
#include "test_host.h"
#include "vst/shared.h"

namespace testing_vst {
namespace {

using jsfx::vst3::Processor;
using jsfx::vst3::QuickSaveLock;

// Given to DescriptorScope as the program factory, so the shared program is a ProbeProgram;
// probe() depends on that for its static_cast.
std::unique_ptr<jsfx::Program> makeProbe() { return std::make_unique<ProbeProgram>(); }

// A processor around the probe program, set up and active.
struct Rig {
  // setupProcessing fixes rate and maximum block before setActive, and bypass is stored before
  // activation so a bypassed rig starts out bypassed.
  explicit Rig(double rate = 48000, int32 block = 1024, bool bypassed = false)
      : scope(&kProbeDescriptor, &makeProbe) {
    ProcessSetup setup = setupOf(rate, block);
    EXPECT_EQ(p()->setupProcessing(setup), kResultOk);
    p()->bypass = bypassed;
    p()->setActive(true);
  }
  // Runs before the members are destroyed, so the processor is deactivated while the descriptor
  // scope still stands.
  ~Rig() { p()->setActive(false); }
  Processor* p() { return f.processor; }
  ProbeProgram& probe() { return static_cast<ProbeProgram&>(f.processor->shared->program()); }
  // Resets the count so the next process call's chunks start at index 0.
  void clearChunks() { probe().chunkCount = 0; }

  // Declared before f, so descriptor and factory are installed before ProcessorFixture creates the
  // processor.
  DescriptorScope scope;
  ProcessorFixture f;
};

// Writes start + i + 1 + 10000 × c: for start 1024, channel 1, frame 0 that is 11025. No ramp
// sample is zero, so delayed dry audio is told from the silence before the latency, and the 10000
// step tells channels apart.
template <typename Sample>
void fillRamp(Buses<Sample>& buses, int32 bus, int32 channels, int32 frames, int32 start) {
  for (int32 c = 0; c < channels; ++c)
    for (int32 i = 0; i < frames; ++i)
      buses.channel(bus, c)[i] = Sample(start + i + 1 + 10000 * c);
}

// One parameter point for ParamChanges::add: id, sample offset in the block and normalized value.
struct Point {
  ParamID id;
  int32 offset;
  double value;
};

// Slider 1 spans 0..100, so normalized 0.3 reads 30. In the first case the 512 frames split once
// at 100: 100 frames at 10, then 412 at 30, the later point at 100 winning. With a maximum block
// of 64 the same stretches run as 64 + 36 and 6 × 64 + 28 frames.
TEST(ProcessBlock, SplitsAtParameterOffsetsAndChunksByTheMaximumBlock) {
  const struct {
    const char* name;
    int32 maxBlock;
    std::vector<Point> points;
    std::vector<ProbeProgram::Chunk> chunks;
  } cases[] = {
      {"two changes at one offset, the later wins", 1024,
       {{1, 0, 0.1}, {1, 100, 0.2}, {1, 100, 0.3}},
       {{100, 10, 0}, {412, 30, 0}}},
      {"sub-blocks run as chunks of the maximum block", 64,
       {{1, 0, 0.1}, {1, 100, 0.2}, {1, 100, 0.3}},
       {{64, 10, 0}, {36, 10, 0}, {64, 30, 0}, {64, 30, 0}, {64, 30, 0}, {64, 30, 0},
        {64, 30, 0}, {64, 30, 0}, {28, 30, 0}}},
      {"an offset at the block's end is dropped", 1024, {{1, 512, 0.5}}, {{512, 0, 0}}},
      {"a negative offset is dropped", 1024, {{1, -1, 0.5}}, {{512, 0, 0}}},
      {"different sliders at one offset", 1024, {{2, 200, 1.0}, {1, 200, 0.5}},
       {{200, 0, 0}, {312, 50, 1}}},
      {"unknown ids are ignored but still split", 1024, {{77, 300, 1.0}},
       {{300, 0, 0}, {212, 0, 0}}},
  };
  for (const auto& c : cases) {
    Rig rig(48000, c.maxBlock);
    // The input has a main and a second two-channel bus, for the probe's four inputs.
    Buses<float> in({2, 2}, 512), out({2}, 512);
    ParamChanges changes;
    for (const Point& pt : c.points) changes.add(pt.id, pt.offset, pt.value);
    rig.clearChunks();
    ProcessData data = blockData(in, out, 512, &changes);
    ASSERT_EQ(rig.p()->process(data), kResultOk);
    const ProbeProgram& probe = rig.probe();
    ASSERT_EQ(probe.chunkCount, c.chunks.size()) << c.name;
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      EXPECT_EQ(probe.chunks[i].length, c.chunks[i].length) << c.name << " chunk " << i;
      EXPECT_NEAR(probe.chunks[i].slider1, c.chunks[i].slider1, 1e-9) << c.name << " " << i;
      EXPECT_EQ(probe.chunks[i].slider2, c.chunks[i].slider2) << c.name << " chunk " << i;
    }
  }
}

// With zero frames there is no offset to split at, so every point is applied, offset 700 included,
// and no chunk runs; 0.25 reads 25 and the bypass point turns bypass on.
TEST(ProcessBlock, AnEmptyBlockAppliesItsChangesAndRunsNothing) {
  Rig rig;
  Buses<float> in({2}, 1), out({2}, 1);
  ParamChanges changes;
  changes.add(1, 700, 0.25);  // any offset counts in an empty block
  changes.add(1000, 0, 1.0);
  rig.clearChunks();
  ProcessData data = blockData(in, out, 0, &changes);
  rig.p()->process(data);
  EXPECT_EQ(rig.probe().chunkCount, 0u);
  EXPECT_EQ(rig.probe().slider1, 25.0);
  EXPECT_TRUE(rig.p()->bypass.load());
}

// The queue holds (10, 0.5) then (20, 0.7); failing index 0 makes the first read fail, so only 20
// splits the block into 20 and 44 frames, and slider 1 ends at 70.
TEST(ProcessBlock, FailedPointsAreSkipped) {
  Rig rig;
  Buses<float> in({2}, 64), out({2}, 64);
  ParamChanges changes;
  ParamQueue& queue = changes.add(1, 10, 0.5);
  int32 index = 0;
  queue.addPoint(20, 0.7, index);
  queue.failing.push_back(0);
  rig.clearChunks();
  ProcessData data = blockData(in, out, 64, &changes);
  rig.p()->process(data);
  ASSERT_EQ(rig.probe().chunkCount, 2u);
  EXPECT_EQ(rig.probe().chunks[0].length, 20);
  EXPECT_NEAR(rig.probe().slider1, 70.0, 1e-9);
}

// @slider runs only when a value moves by more than a threshold: 1e-12 from the held 0 adds no
// run, while 0.5, which reads 50, adds exactly one.
TEST(ProcessBlock, AValueTheProgramAlreadyHoldsDoesNotRunSlider) {
  Rig rig;
  Buses<float> in({2}, 64), out({2}, 64);
  ProcessData first = blockData(in, out, 64);
  rig.p()->process(first);  // runs the @slider of the first @init
  const int runs = rig.probe().sliderRuns;
  ParamChanges same;
  same.add(1, 0, 0.0 + 1e-12);  // within the threshold of the program's 0
  ProcessData echo = blockData(in, out, 64, &same);
  rig.p()->process(echo);
  EXPECT_EQ(rig.probe().sliderRuns, runs);
  ParamChanges moved;
  moved.add(1, 0, 0.5);
  ProcessData change = blockData(in, out, 64, &moved);
  rig.p()->process(change);
  EXPECT_EQ(rig.probe().sliderRuns, runs + 1);
}

// Edit state scales the value by 65535: 3/65535 gives key 3, 0.5 × 65535 = 32767.5 rounds to 32768
// and 7.0 is held at 65535. Bypass points leave the key at -1 and turn bypass on from 0.5 up.
TEST(ProcessBlock, BypassAndEditStateValues) {
  const struct {
    ParamID id;
    double value;
    int32 requestedKey;
    bool bypass;
  } cases[] = {
      {1001, 3.0 / 65535.0, 3, false}, {1001, 0.5, 32768, false}, {1001, 7.0, 65535, false},
      {1000, 0.49, -1, false},         {1000, 0.5, -1, true},     {1000, 1.0, -1, true},
  };
  for (const auto& c : cases) {
    Rig rig;
    Buses<float> in({2}, 1), out({2}, 1);
    ParamChanges changes;
    changes.add(c.id, 0, c.value);
    ProcessData data = blockData(in, out, 0, &changes);
    rig.p()->process(data);
    EXPECT_EQ(rig.p()->shared->requestedKey.load(), c.requestedKey) << c.id << " " << c.value;
    EXPECT_EQ(rig.p()->bypass.load(), c.bypass) << c.id << " " << c.value;
  }
}

TEST(ProcessBlock, AnEditStateRequestAfterAMillionSliderPointsIsKept) {
  // An undo key only an editor gesture makes, so this is checked at the processor: the
  // request that follows a queue far beyond the point list still reaches the controller.
  Rig rig;
  Buses<float> in({2}, 512), out({2}, 512);
  ParamChanges changes;
  ParamQueue& slider = changes.add(1, 0, 0.0);
  int32 index = 0;
  // Offsets p × 512 / 1000000 in integer arithmetic run from 0 to 511; every point but the last
  // holds 0.25, so slider 1 reads 75 only if the queue's final point is taken.
  for (int p = 1; p < 1000000; ++p) slider.addPoint(p * 512 / 1000000, p < 999999 ? 0.25 : 0.75, index);
  // Read after the long queue, at the block's last frame; its key 5 must still reach requestedKey.
  changes.add(1001, 511, 5.0 / 65535.0);
  ProcessData data = blockData(in, out, 512, &changes);
  rig.p()->process(data);
  EXPECT_EQ(rig.p()->shared->requestedKey.load(), 5);
  EXPECT_EQ(rig.probe().slider1, 75);
}

// The fade lasts 10 ms, 480 frames at 48 kHz: 240 frames reach 0.5, 479 reach 479/480 and 481 end
// it at 1. At 50 Hz 10 ms is half a frame, so one frame completes it.
TEST(ProcessBypass, FadesOverTenMilliseconds) {
  const struct {
    double rate;
    int32 frames;
    double gain;
  } cases[] = {{48000, 240, 0.5}, {48000, 479, 479.0 / 480.0}, {48000, 481, 1.0}, {50, 1, 1.0}};
  for (const auto& c : cases) {
    Rig rig(c.rate, 1024);
    Buses<float> in({2}, c.frames), out({2}, c.frames);
    ParamChanges changes;
    changes.add(1000, 0, 1.0);
    ProcessData data = blockData(in, out, c.frames, &changes);
    rig.p()->process(data);
    EXPECT_NEAR(rig.p()->fadeGain, c.gain, 1e-9) << c.rate << " " << c.frames;
  }
}

// Runs `blocks` blocks of `frames` frames of a ramp through a bypassed rig and checks the
// output against the input `latency` frames earlier (the probe inverts, so processed audio
// would show).
template <typename Sample>
void expectDelayedDry(int32 inputChannels, bool inPlace, bool viaParameter, int32 frames = 512,
                      int32 blocks = 8, double rate = 48000) {
  // The probe copies latency into pdc_delay at @init, so it is set before the rig activates and
  // reset right after so later rigs report none.
  constexpr int32 kLatency = 2048;
  ProbeProgram::latency = kLatency;
  Rig rig(rate, frames, !viaParameter);
  ProbeProgram::latency = 0;
  // The reported latency follows the program's pdc_delay.
  ASSERT_EQ(rig.p()->getLatencySamples(), uint32(kLatency));
  Buses<Sample> in({inputChannels}, frames), out({2}, frames);
  // Output channel pointers point into the input's buffers, as an in-place host gives them.
  if (inPlace) out.alias(in);
  const int32 settle = viaParameter ? 1 : 0;  // the fade ends within the first block
  for (int32 b = 0; b < blocks; ++b) {
    fillRamp(in, 0, inputChannels, frames, b * frames);
    ParamChanges changes;
    if (viaParameter && b == 0) changes.add(1000, 0, 1.0);
    // An in-place block passes the input buses as the output as well.
    ProcessData data = blockData(in, inPlace ? in : out, frames, &changes);
    rig.p()->process(data);
    if (b < settle) continue;
    for (int32 c = 0; c < 2; ++c) {
      // With one input channel both outputs carry channel 0.
      const int32 source = std::min(c, inputChannels - 1);
      for (int32 i = 0; i < frames; ++i) {
        // The input frame due at this output frame: with 512-frame blocks, block 4 frame 0 gives t
        // = 0, whose ramp sample is 1; earlier frames come out as silence.
        const int32 t = b * frames + i - kLatency;
        const Sample expected = t < 0 ? Sample(0) : Sample(t + 1 + 10000 * source);
        // In place, output channel c overwrote input channel min(c, inputChannels - 1), so the
        // result is read back from the input.
        const Sample got = inPlace ? in.channel(0, std::min(c, inputChannels - 1))[i]
                                   : out.channel(0, c)[i];
        ASSERT_EQ(got, expected) << "block " << b << " channel " << c << " frame " << i;
        if (inPlace && inputChannels == 1) break;
      }
    }
  }
}

TEST(ProcessBypass, OutputsTheInputDelayedByTheReportedLatency) {
  expectDelayedDry<float>(2, false, false);
  expectDelayedDry<double>(2, false, false);
  expectDelayedDry<float>(2, false, true);
  // At 1 kHz the dry ring holds 4096 frames, which blocks of 300 do not divide: it wraps
  // inside a block.
  expectDelayedDry<float>(2, false, false, 300, 24, 1000);
  expectDelayedDry<double>(1, false, false, 300, 24, 1000);
}

TEST(ProcessBypass, MonoInputFeedsBothChannels) { expectDelayedDry<float>(1, false, false); }

TEST(ProcessBypass, InPlaceHostsStillGetTheDrySignal) {
  expectDelayedDry<float>(2, true, false);
  expectDelayedDry<double>(2, true, true);
}

// Both rigs get the same integer ramp, a bypass point at 100 and a slider point at 150; each float
// output must equal the double output narrowed to float.
TEST(ProcessBlock, ThirtyTwoAndSixtyFourBitPathsAgree) {
  Rig rig32(48000, 128), rig64(48000, 128);
  Buses<float> in32({2, 2}, 300), out32({2}, 300);
  Buses<double> in64({2, 2}, 300), out64({2}, 300);
  for (int32 b = 0; b < 3; ++b) {
    fillRamp(in32, 0, 2, 300, b * 300);
    fillRamp(in64, 0, 2, 300, b * 300);
    ParamChanges c32, c64;
    for (ParamChanges* c : {&c32, &c64}) {
      c->add(1000, 100, b == 1 ? 1.0 : 0.0);
      c->add(1, 150, 0.3);
    }
    ProcessData d32 = blockData(in32, out32, 300, &c32);
    ProcessData d64 = blockData(in64, out64, 300, &c64);
    rig32.p()->process(d32);
    rig64.p()->process(d64);
    for (int32 c = 0; c < 2; ++c)
      for (int32 i = 0; i < 300; ++i)
        ASSERT_EQ(out32.channel(0, c)[i], float(out64.channel(0, c)[i])) << b << " " << i;
  }
}

TEST(ProcessLock, ABusyLockGivesSilenceAndDropsTheBlock) {
  Rig rig;
  Buses<float> in({2}, 256), out({2}, 256);
  fillRamp(in, 0, 2, 256, 0);
  // Prefilled with 7 so the zeros prove the dropped block wrote silence.
  for (int c = 0; c < 2; ++c) std::fill(out.channel(0, c), out.channel(0, c) + 256, 7.0f);
  ParamChanges changes;
  changes.add(1, 0, 0.5);
  // The dry ring position before the block; a dropped block must leave it where it was.
  const int32 ring = rig.p()->ringPos;
  {
    std::lock_guard<std::mutex> held(rig.p()->shared->mutex);  // as a state load holds it
    // The block must meet the mutex held by someone else, so it runs on another thread while this
    // one holds it.
    std::thread audio([&] {
      ProcessData data = blockData(in, out, 256, &changes);
      rig.p()->process(data);
    });
    audio.join();
  }
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(out.channel(0, c)[i], 0.0f);
  EXPECT_EQ(rig.probe().slider1, 0.0);  // not applied in the dropped block; it waits for the next
  EXPECT_EQ(rig.p()->ringPos, ring);
}

// Runs one block on another thread; `done` tells whether it has returned.
struct AudioThread {
  // The change list is a member so it outlives the thread that reads it; the thread starts only
  // after every member is built.
  AudioThread(Rig& rig, Buses<float>& in, Buses<float>& out) {
    changes.add(1, 0, 0.5);
    thread = std::thread([&rig, &in, &out, this] {
      ProcessData data = blockData(in, out, 256, &changes);
      rig.p()->process(data);
      // Set after process returns, so the test can tell from outside whether the block is still
      // waiting.
      done = true;
    });
  }
  void join() { thread.join(); }
  ParamChanges changes;
  std::atomic<bool> done{false};
  std::thread thread;
};

// Ramp frame 10 is 11 and the probe inverts it to -11, while the queued 0.5 reads 50; together
// they show the block ran in full.
void expectProcessed(Rig& rig, Buses<float>& out) {
  EXPECT_EQ(out.channel(0, 0)[10], -11.0f);
  EXPECT_EQ(rig.probe().slider1, 50.0);
}

TEST(ProcessLock, AQuickSaveHolderMakesTheBlockWait) {
  Rig rig;
  Buses<float> in({2}, 256), out({2}, 256);
  fillRamp(in, 0, 2, 256, 0);
  std::unique_ptr<AudioThread> audio;
  {
    // While a quick-save holder has the lock, the block waits instead of going silent.
    QuickSaveLock lock(*rig.p()->shared);
    audio = std::make_unique<AudioThread>(rig, in, out);
    // 30 ms gives the block time to finish had it not been waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(audio->done.load());
  }
  audio->join();
  expectProcessed(rig, out);
  // Each quick-save holder counts itself in quickSaveInProgress, and the count is back at 0 once
  // the last one leaves.
  EXPECT_EQ(rig.p()->shared->quickSaveInProgress.load(), 0);
}

TEST(ProcessLock, OverlappingQuickSaveHoldersKeepTheBlockWaiting) {
  Rig rig;
  jsfx::vst3::Shared& shared = *rig.p()->shared;
  Buses<float> in({2}, 256), out({2}, 256);
  fillRamp(in, 0, 2, 256, 0);
  std::atomic<bool> secondHolds{false}, releaseSecond{false};
  std::thread second;
  {
    QuickSaveLock first(shared);
    second = std::thread([&] {
      // Counts itself before it gets the lock, so the wait below sees 2 while the first still
      // holds.
      QuickSaveLock lock(shared);
      secondHolds = true;
      while (!releaseSecond) std::this_thread::yield();
    });
    while (shared.quickSaveInProgress.load() < 2) std::this_thread::yield();
  }
  while (!secondHolds) std::this_thread::yield();
  AudioThread audio(rig, in, out);  // the first holder is gone, the second still holds
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(audio.done.load());
  releaseSecond = true;
  second.join();
  audio.join();
  expectProcessed(rig, out);
}

TEST(ProcessLock, AWaitingBlockRunsBeforeTheNextQuickSaveHolder) {
  Rig rig;
  jsfx::vst3::Shared& shared = *rig.p()->shared;
  Buses<float> in({2}, 256), out({2}, 256);
  fillRamp(in, 0, 2, 256, 0);
  std::unique_ptr<AudioThread> audio;
  {
    QuickSaveLock first(shared);
    // The loop that follows waits until the block has counted itself as waiting before the first
    // holder leaves.
    audio = std::make_unique<AudioThread>(rig, in, out);
    while (shared.blockWaiting.load() == 0) std::this_thread::yield();
  }
  {
    // Captures back to back: the block that waited for the first one is already done.
    QuickSaveLock second(shared);
    expectProcessed(rig, out);
  }
  audio->join();
}

// A block waits only for a quick-save holder. When the last one leaves while the lock stays
// busy (here a state load's plain lock), the block stops waiting and goes silent.
TEST(ProcessLock, AWaitingBlockGoesSilentWhenOnlyAPlainHolderIsLeft) {
  Rig rig;
  jsfx::vst3::Shared& shared = *rig.p()->shared;
  Buses<float> in({2}, 256), out({2}, 256);
  fillRamp(in, 0, 2, 256, 0);
  // A plain holder: it owns the mutex without adding to quickSaveInProgress.
  std::unique_lock<std::mutex> plain(shared.mutex);
  ++shared.quickSaveInProgress;  // a quick-save holder queued behind the plain one
  AudioThread audio(rig, in, out);
  while (shared.blockWaiting.load() == 0) std::this_thread::yield();
  --shared.quickSaveInProgress;  // it gave up
  // Polls for up to five seconds for the block to give up.
  for (int i = 0; i < 500 && !audio.done.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(audio.done.load());
  // The block gave up with silence and no longer counts as waiting.
  EXPECT_EQ(out.channel(0, 0)[10], 0.0f);
  EXPECT_EQ(shared.blockWaiting.load(), 0);
  plain.unlock();  // a block still waiting gets through, so the test never hangs
  audio.join();
}

// A change from stopped to playing runs @init, unless ext_noinit is set.
TEST(ProcessTransport, PlaybackStartRunsInitUnlessTheEffectOptsOut) {
  for (bool noinit : {false, true}) {
    Rig rig;
    rig.probe().ext_noinit = noinit ? 1.0 : 0.0;
    Buses<float> in({2}, 64), out({2}, 64);
    ProcessContext stopped{};
    stopped.sampleRate = 48000;
    ProcessData a = blockData(in, out, 64, nullptr, &stopped);
    rig.p()->process(a);
    // Counted after the stopped block, so only the start of playback is measured.
    const int inits = rig.probe().inits;
    ProcessContext playing = stopped;
    playing.state = ProcessContext::kPlaying;
    ProcessData b = blockData(in, out, 64, nullptr, &playing);
    rig.p()->process(b);
    EXPECT_EQ(rig.probe().inits - inits, noinit ? 0 : 1) << noinit;
  }
}

// With no valid flags the program sees tempo 120, 4/4 and beat 0, while play_position comes from
// projectTimeSamples / sampleRate = 96000 / 48000 = 2.0, which needs no flag.
TEST(ProcessTransport, ReadsOnlyTheValidFields) {
  Rig rig;
  Buses<float> in({2}, 64), out({2}, 64);
  ProcessContext c{};
  c.sampleRate = 48000;
  c.projectTimeSamples = 96000;
  c.tempo = 90, c.projectTimeMusic = 8, c.timeSigNumerator = 3, c.timeSigDenominator = 8;
  ProcessData none = blockData(in, out, 64, nullptr, &c);
  rig.p()->process(none);
  const ProbeProgram& p = rig.probe();
  EXPECT_EQ(p.tempo, 120);
  EXPECT_EQ(p.ts_num, 4);
  EXPECT_EQ(p.ts_denom, 4);
  EXPECT_EQ(p.beat_position, 0);
  EXPECT_EQ(p.play_position, 2.0);
  EXPECT_EQ(p.play_state, 0);
  // Once flagged, tempo, signature and musical position are taken, and kPlaying sets play_state to
  // 1.
  c.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
            ProcessContext::kProjectTimeMusicValid | ProcessContext::kPlaying;
  ProcessData all = blockData(in, out, 64, nullptr, &c);
  rig.p()->process(all);
  EXPECT_EQ(p.tempo, 90);
  EXPECT_EQ(p.ts_num, 3);
  EXPECT_EQ(p.ts_denom, 8);
  EXPECT_EQ(p.beat_position, 8);
  EXPECT_EQ(p.play_state, 1);
}

// Builds a full-velocity note-on at a block offset on a bus index the processor ignores.
Event noteAt(int32 offset, int16 channel, int16 pitch) {
  Event e{};
  e.type = Event::kNoteOnEvent;
  e.sampleOffset = offset;
  e.busIndex = 3;  // not looked at
  e.noteOn.channel = channel, e.noteOn.pitch = pitch, e.noteOn.velocity = 1.0f;
  return e;
}

// Offsets 512 and -1 lie outside the 512-frame block and are dropped. The others are handed out
// per 64-frame chunk, yet the echoes come back at their block offsets and on bus 0.
TEST(ProcessMidi, EventsReachTheProgramPerChunkAndComeBackAtTheirOffsets) {
  Rig rig(48000, 64);
  Buses<float> in({2}, 512), out({2}, 512);
  EventList events, sent;
  events.events = {noteAt(10, 2, 60), noteAt(70, 3, 61), noteAt(511, 4, 62), noteAt(512, 5, 63),
                   noteAt(-1, 6, 64)};
  ProcessData data = blockData(in, out, 512);
  data.inputEvents = &events;
  data.outputEvents = &sent;
  rig.p()->process(data);
  ASSERT_EQ(sent.events.size(), 3u);
  const int32 offsets[] = {10, 70, 511};
  const int16 channels[] = {2, 3, 4};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent.events[i].type, Event::kNoteOnEvent);
    EXPECT_EQ(sent.events[i].sampleOffset, offsets[i]);
    EXPECT_EQ(sent.events[i].noteOn.channel, channels[i]);
    EXPECT_EQ(sent.events[i].busIndex, 0);
  }
}

TEST(ProcessMidi, OutputOffsetsStayInsideTheirChunk) {
  Rig rig(48000, 64);
  // A static switch, cleared again before the assertions so a failure leaves later tests
  // unaffected.
  ProbeProgram::strayMidi = true;
  Buses<float> in({2}, 100), out({2}, 100);
  EventList sent;
  ProcessData data = blockData(in, out, 100);
  data.outputEvents = &sent;
  rig.p()->process(data);
  ProbeProgram::strayMidi = false;
  ASSERT_EQ(sent.events.size(), 4u);  // two per chunk: 0..63 and 64..99
  // Offsets are held inside their chunk: 100000 becomes its last frame (63, then 99) and -7 its
  // first (0, then 64).
  EXPECT_EQ(sent.events[0].sampleOffset, 63);
  EXPECT_EQ(sent.events[1].sampleOffset, 0);
  EXPECT_EQ(sent.events[2].sampleOffset, 99);
  EXPECT_EQ(sent.events[3].sampleOffset, 64);
}

TEST(ProcessMidi, AnEffectWithoutMidiTakesAndSendsNone) {
  jsfx::EffectDescriptor d = kProbeDescriptor;
  // With neither MIDI input nor output, received events are ignored and nothing is sent.
  d.midiIn = d.midiOut = 0;
  DescriptorScope scope(&d, &makeProbe);
  ProcessorFixture f;
  ProcessSetup setup = setupOf(48000, 64);
  f.processor->setupProcessing(setup);
  Buses<float> in({2}, 64), out({2}, 64);
  EventList events, sent;
  events.events = {noteAt(10, 2, 60)};
  ProcessData data = blockData(in, out, 64);
  data.inputEvents = &events;
  data.outputEvents = &sent;
  f.processor->process(data);
  EXPECT_TRUE(sent.events.empty());
}

TEST(ProcessSafety, ProcessingBeforeSetupIsSilent) {
  DescriptorScope scope(&kProbeDescriptor, &makeProbe);
  ProcessorFixture f;
  Buses<float> in({2}, 4096), out({2}, 4096);
  fillRamp(in, 0, 2, 4096, 0);
  std::fill(out.channel(0, 0), out.channel(0, 0) + 4096, 7.0f);
  ParamChanges changes;
  changes.add(1, 5, 0.5);
  ProcessData data = blockData(in, out, 4096, &changes);
  EXPECT_EQ(f.processor->process(data), kResultOk);
  EXPECT_EQ(out.channel(0, 0)[4095], 0.0f);
  EXPECT_EQ(static_cast<ProbeProgram&>(f.processor->shared->program()).slider1, 50.0);

  // A processor that was never initialised still answers kResultOk.
  auto* bare = new Processor();  // not even initialised
  EXPECT_EQ(bare->process(data), kResultOk);
  bare->release();
}

// Null pointers at each level: a whole bus, one input channel, one output channel, then the output
// bus list and finally no outputs at all; process must return without touching any of them.
TEST(ProcessSafety, MissingChannelPointersAreSkipped) {
  Rig rig(48000, 64);
  Buses<float> in({2, 2}, 64), out({2}, 64);
  fillRamp(in, 0, 2, 64, 0);
  in.buffers()[1].channelBuffers32 = nullptr;  // sidechain without buffers
  float* outPointers[2] = {out.channel(0, 0), nullptr};
  out.buffers()[0].channelBuffers32 = outPointers;
  float* inPointers[2] = {nullptr, in.channel(0, 1)};
  in.buffers()[0].channelBuffers32 = inPointers;
  ProcessData data = blockData(in, out, 64);
  rig.p()->process(data);
  // The missing input counts as silence, which the inversion keeps at 0.
  EXPECT_NEAR(out.channel(0, 0)[3], 0.0f, 1e-12);  // channel 0 had no input
  out.buffers()[0].channelBuffers32 = nullptr;
  data = blockData(in, out, 64);
  rig.p()->process(data);
  data.numOutputs = 0;
  rig.p()->process(data);
}

// The counter is opened around process only, so setup stays out of the count; sent is reserved so
// the echoed notes do not grow its vector.
TEST(ProcessRealTime, ProcessAllocatesNothing) {
  Rig rig(48000, 128);
  Buses<float> in({2, 2}, 1000), out({2}, 1000);
  fillRamp(in, 0, 2, 1000, 0);
  EventList events, sent;
  sent.events.reserve(64);
  events.events = {noteAt(5, 1, 60), noteAt(600, 1, 61)};
  ProcessContext context{};
  context.sampleRate = 48000;
  context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
  context.tempo = 100;
  std::vector<ParamChanges> changes(4);
  for (int b = 0; b < 4; ++b) {
    // Forty slider points per block at scattered offsets (k × 97 + b) % 1000, plus a bypass flip
    // at 500 and an edit-state request, so splitting, fades and key requests all run under the
    // counter.
    for (int32 k = 0; k < 40; ++k) changes[size_t(b)].add(1, (k * 97 + b) % 1000, k / 40.0);
    changes[size_t(b)].add(1000, 500, b % 2);
    changes[size_t(b)].add(1001, 0, 0.25);
  }
  for (int b = 0; b < 4; ++b) {
    ProcessData data = blockData(in, out, 1000, &changes[size_t(b)], &context);
    data.inputEvents = &events;
    data.outputEvents = &sent;
    AllocationCounter counter;
    rig.p()->process(data);
    EXPECT_EQ(counter.count(), 0u) << "block " << b;
  }
  // Two notes echoed in each of the four blocks.
  EXPECT_EQ(sent.events.size(), 8u);
}

}  // namespace
}  // namespace testing_vst
