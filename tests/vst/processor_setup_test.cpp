// Processor set-up: buses, arrangements, the processing set-up and its re-initialisation,
// activation, latency, tail and the folder settings.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "jsfx/gmem.h"
#include "probe_program.h"
#include "test_definition.h"
#include "test_host.h"
#include "vst/folders.h"
#include "vst/shared.h"

namespace testing_vst {
namespace {

using jsfx::vst3::Processor;

// Handed to DescriptorScope so that each processor built in that scope runs a ProbeProgram, whose
// counters and fields the tests read back.
std::unique_ptr<jsfx::Program> makeProbe() { return std::make_unique<ProbeProgram>(); }

// The static_cast is only valid for processors whose shared program really is a ProbeProgram, as
// under a DescriptorScope using makeProbe.
ProbeProgram& probeOf(Processor* p) { return static_cast<ProbeProgram&>(p->shared->program()); }

std::string busName(Processor* p, MediaType type, BusDirection dir, int32 index, BusInfo* out) {
  BusInfo info{};
  if (p->getBusInfo(type, dir, index, info) != kResultOk) return "<none>";
  if (out) *out = info;
  std::string name;
  // Narrows each TChar to char, which keeps only ASCII names intact. The loop stops at the
  // terminating zero of the name.
  for (const TChar* c = info.name; *c; ++c) name.push_back(static_cast<char>(*c));
  return name;
}

// Copies the probe descriptor and overrides only the input channel count and the two MIDI flags.
jsfx::EffectDescriptor withInputs(int32_t inputs, uint8_t midiIn, uint8_t midiOut) {
  jsfx::EffectDescriptor d = kProbeDescriptor;
  d.numInputs = inputs;
  d.midiIn = midiIn;
  d.midiOut = midiOut;
  return d;
}

// Each case turns an input channel count and two MIDI flags into the expected buses. The 40-input
// case expects only eight audio input buses, ending at "Input 15-16", so the processor stops
// adding input buses there.
TEST(ProcessorBuses, FollowTheDescriptionRecord) {
  const struct {
    int32_t inputs;
    uint8_t midiIn, midiOut;
    std::vector<std::string> audioIn;
    int32_t eventIn, eventOut;
  } cases[] = {
      {2, 0, 0, {"Stereo In"}, 0, 0},
      {4, 1, 0, {"Stereo In", "Sidechain"}, 1, 0},
      {6, 0, 1, {"Stereo In", "Input 3-4", "Input 5-6"}, 0, 1},
      {40, 1, 1,
       {"Stereo In", "Input 3-4", "Input 5-6", "Input 7-8", "Input 9-10", "Input 11-12",
        "Input 13-14", "Input 15-16"},
       1, 1},
  };
  for (const auto& c : cases) {
    const jsfx::EffectDescriptor d = withInputs(c.inputs, c.midiIn, c.midiOut);
    DescriptorScope scope(&d, &makeProbe);
    ProcessorFixture f;
    Processor* p = f.processor;
    // ASSERT rather than EXPECT: with a wrong count, the per-bus loop below would compare against
    // buses that do not exist.
    ASSERT_EQ(p->getBusCount(kAudio, kInput), int32(c.audioIn.size())) << c.inputs;
    for (size_t i = 0; i < c.audioIn.size(); ++i) {
      BusInfo info{};
      EXPECT_EQ(busName(p, kAudio, kInput, int32(i), &info), c.audioIn[i]) << c.inputs;
      EXPECT_EQ(info.channelCount, 2);
      EXPECT_EQ(info.busType, i == 0 ? kMain : kAux);
      // Only the main bus starts active. Aux buses such as the sidechain report no flags.
      EXPECT_EQ(info.flags, i == 0 ? uint32(BusInfo::kDefaultActive) : 0u);
    }
    EXPECT_EQ(p->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(busName(p, kAudio, kOutput, 0, nullptr), "Stereo Out");
    ASSERT_EQ(p->getBusCount(kEvent, kInput), c.eventIn);
    ASSERT_EQ(p->getBusCount(kEvent, kOutput), c.eventOut);
    BusInfo info{};
    // The "MIDI In" bus is expected to report 16 channels, one per MIDI channel.
    if (c.eventIn) {
      EXPECT_EQ(busName(p, kEvent, kInput, 0, &info), "MIDI In");
      EXPECT_EQ(info.channelCount, 16);
    }
    if (c.eventOut) {
      EXPECT_EQ(busName(p, kEvent, kOutput, 0, nullptr), "MIDI Out");
    }
  }
}

// A mono output is accepted only with a mono input, an empty input list is accepted, and every
// output other than a single mono or stereo bus is refused.
TEST(ProcessorBuses, ArrangementsAreStereoOrMonoWithOneOutput) {
  ProcessorFixture f;
  using namespace SpeakerArr;
  const struct {
    std::vector<SpeakerArrangement> in, out;
    tresult result;
  } cases[] = {
      {{kStereo}, {kStereo}, kResultTrue},     {{kMono}, {kStereo}, kResultTrue},
      {{kMono}, {kMono}, kResultTrue},         {{}, {kStereo}, kResultTrue},
      {{kStereo}, {kMono}, kResultFalse},      {{kStereo}, {kStereo, kStereo}, kResultFalse},
      {{kStereo}, {k51}, kResultFalse},        {{k51}, {kStereo}, kResultFalse},
      {{kStereo}, {}, kResultFalse},
  };
  for (const auto& c : cases) {
    // Copied into locals because setBusArrangements takes non-const pointers.
    auto in = c.in;
    auto out = c.out;
    EXPECT_EQ(f.processor->setBusArrangements(in.data(), int32(in.size()), out.data(),
                                              int32(out.size())),
              c.result);
  }
  SpeakerArrangement mono = kMono, stereo = kStereo;
  ASSERT_EQ(f.processor->setBusArrangements(&mono, 1, &stereo, 1), kResultTrue);
  SpeakerArrangement now = 0;
  f.processor->getBusArrangement(kInput, 0, now);
  EXPECT_EQ(now, kMono);
  SpeakerArrangement surround = k51;
  // The refused 5.1 output must not undo the mono input set on the line above, as the second
  // getBusArrangement shows.
  EXPECT_EQ(f.processor->setBusArrangements(&stereo, 1, &surround, 1), kResultFalse);
  f.processor->getBusArrangement(kInput, 0, now);
  EXPECT_EQ(now, kMono);  // a refused arrangement changes nothing
}

// The first case repeats the rate and block the fixture's own set-up already used, so no @init is
// added. A new rate runs @init even when ext_noinit is set, while a new block size alone runs it
// only without ext_noinit.
TEST(ProcessorSetup, ReinitialisesOnlyWhenRateOrBlockChange) {
  const struct {
    double rate;
    int32 block;
    bool noinit;
    int initsAdded;
  } cases[] = {
      {48000, 1024, false, 0},  // the set-up initialize already ran @init for
      {44100, 1024, true, 1},   // a new rate forces @init past ext_noinit
      {48000, 256, true, 0},    // a new block size honours ext_noinit
      {48000, 256, false, 1},
  };
  for (const auto& c : cases) {
    DescriptorScope scope(&kProbeDescriptor, &makeProbe);
    ProcessorFixture f;
    ProbeProgram& probe = probeOf(f.processor);
    // Set after the fixture is built, so only the setupProcessing call below sees this ext_noinit
    // value.
    probe.ext_noinit = c.noinit ? 1.0 : 0.0;
    const int before = probe.inits;
    ProcessSetup setup = setupOf(c.rate, c.block);
    ASSERT_EQ(f.processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(probe.inits - before, c.initsAdded) << c.rate << "/" << c.block;
    EXPECT_EQ(probe.srate, c.rate);
    EXPECT_EQ(f.processor->maxBlock, c.block);
    // rateChangeInit is expected to be back at zero once setupProcessing returns, whether or not
    // @init ran.
    EXPECT_EQ(f.processor->shared->rateChangeInit.load(), 0);
  }
}

// Both 48000 and 44100 expect 131072 slots (2^17) at different block sizes, so the ring size
// follows the rate, not the block. A 0.25 Hz rate still gets 2 slots.
TEST(ProcessorSetup, SizesTheDryRingToAPowerOfTwo) {
  const struct {
    double rate;
    int32 block;
    size_t ring;
    int32 maxBlock;
  } cases[] = {
      {48000, 512, 131072, 512}, {44100, 1024, 131072, 1024}, {48000, 0, 131072, 1},
      {0.25, 0, 2, 1},
  };
  for (const auto& c : cases) {
    ProcessorFixture f;
    ProcessSetup setup = setupOf(c.rate, c.block);
    ASSERT_EQ(f.processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(f.processor->dryRing[0].size(), c.ring) << c.rate;
    EXPECT_EQ(f.processor->dryRing[1].size(), c.ring) << c.rate;
    // A block size of 0 is raised to 1 rather than refused, and the output buffer is sized to that
    // maxBlock.
    EXPECT_EQ(f.processor->maxBlock, c.maxBlock);
    EXPECT_EQ(f.processor->inBuffers.size(), 2u);
    EXPECT_EQ(f.processor->outBuffers[0].size(), size_t(c.maxBlock));
  }
}

// NaN, infinite, zero, negative and very large rates, and a block of 1<<30, all return
// kInvalidArgument. Rate, block and ring must still hold the values from the good set-up.
TEST(ProcessorSetup, RefusesUnusableSetupsBeforeAnythingChanges) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  ProcessorFixture f;
  ProcessSetup good = setupOf(44100, 256);
  ASSERT_EQ(f.processor->setupProcessing(good), kResultOk);
  const size_t ring = f.processor->dryRing[0].size();
  for (ProcessSetup bad : {setupOf(kNaN, 256), setupOf(kInf, 256), setupOf(0, 256),
                           setupOf(-48000, 256), setupOf(1e12, 256), setupOf(48000, 1 << 30)}) {
    EXPECT_EQ(f.processor->setupProcessing(bad), kInvalidArgument) << bad.sampleRate;
    EXPECT_EQ(f.processor->sampleRate, 44100);
    EXPECT_EQ(f.processor->maxBlock, 256);
    EXPECT_EQ(f.processor->dryRing[0].size(), ring);
  }
  // This set-up, built with a third argument, is refused with kResultFalse rather than
  // kInvalidArgument and also leaves the rate alone. 64-bit samples are still reported as
  // supported.
  ProcessSetup wrongSize = setupOf(48000, 256, 7);
  EXPECT_EQ(f.processor->setupProcessing(wrongSize), kResultFalse);
  EXPECT_EQ(f.processor->sampleRate, 44100);
  EXPECT_EQ(f.processor->canProcessSampleSize(kSample64), kResultTrue);
}

// Activation zeroes the dry ring. It sets fadeGain to 1 while bypassed and to 0 otherwise, with no
// fade carried over from before.
TEST(ProcessorSetup, ActivationClearsTheRingAndSnapsTheFade) {
  ProcessorFixture f;
  ProcessSetup setup = setupOf(48000, 64);
  f.processor->setupProcessing(setup);
  f.processor->dryRing[0][5] = 1.0;
  f.processor->bypass = true;
  f.processor->fadeGain = 0.3;
  f.processor->setActive(true);
  EXPECT_EQ(f.processor->dryRing[0][5], 0.0);
  EXPECT_EQ(f.processor->fadeGain, 1.0);
  f.processor->setActive(false);
  f.processor->bypass = false;
  f.processor->setActive(true);
  EXPECT_EQ(f.processor->fadeGain, 0.0);
}

// Tails round to the nearest sample, with 1.4 giving 1 and 1.5 giving 2. A negative tail maps to
// 0xFFFFFFFF, and a huge finite tail is clamped one below that value, so it never equals the
// negative-tail answer. NaN gives 0.
TEST(ProcessorSetup, TailAndLatencyAnswers) {
  ProcessorFixture f;
  const struct {
    double tail;
    uint32 samples;
  } tails[] = {{-1, 0xFFFFFFFFu}, {0.7, 0}, {1.4, 1}, {1.5, 2}, {1e12, 4294967294u},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : tails) {
    f.processor->shared->tail = c.tail;
    EXPECT_EQ(f.processor->getTailSamples(), c.samples) << c.tail;
  }
  const struct {
    double latency;
    uint32 samples;
  } latencies[] = {{2047.5, 2048}, {0, 0}, {1e300, 0xFFFFFFFFu}};
  for (const auto& c : latencies) {
    f.processor->shared->latency = c.latency;
    EXPECT_EQ(f.processor->getLatencySamples(), c.samples) << c.latency;
  }
  // A processor that was never initialised answers zero for both.
  auto* bare = new Processor();
  EXPECT_EQ(bare->getLatencySamples(), 0u);
  EXPECT_EQ(bare->getTailSamples(), 0u);
  bare->release();
}

TEST(ProcessorSetup, InitializePublishesLatencyWithoutFlaggingAChange) {
  DescriptorScope scope(&kProbeDescriptor, &makeProbe);
  // ProbeProgram::latency is static, so it must be set before the fixture builds its program. It
  // is reset afterwards so later fixtures start from 0.
  ProbeProgram::latency = -5;
  {
    ProcessorFixture f;
    // A negative latency from the program is published as 0.
    EXPECT_EQ(f.processor->shared->latency.load(), 0.0);
  }
  ProbeProgram::latency = 2047.5;
  ProcessorFixture f;
  ProbeProgram::latency = 0;
  // The program's latency was reset to 0 before this check, so 2048 shows that the value was
  // captured during initialize.
  EXPECT_EQ(f.processor->getLatencySamples(), 2048u);
  // Publishing the first latency at initialize is not counted as a latency change.
  EXPECT_EQ(f.processor->shared->latencyChanged.load(), 0);
  EXPECT_EQ(probeOf(f.processor).gfxContext, &f.processor->shared->gfx);
}

TEST(ProcessorSetup, AsksForTheTransportItReads) {
  ProcessorFixture f;
  const uint32 flags = f.processor->getProcessContextRequirements();
  for (uint32 need : {IProcessContextRequirements::kNeedTempo,
                      IProcessContextRequirements::kNeedTimeSignature,
                      IProcessContextRequirements::kNeedProjectTimeMusic,
                      IProcessContextRequirements::kNeedTransportState})
    EXPECT_TRUE(flags & need) << need;
}

// Sets or clears environment variables for one test.
struct EnvironmentScope {
  // Records each variable's previous value, or nullopt if it was unset, before changing it. A null
  // value unsets the variable.
  explicit EnvironmentScope(std::vector<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      // Copied into a string now, because the pointer from getenv may not survive the setenv or
      // unsetenv that follows.
      saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
  }
  // Puts back every saved value and unsets the variables that did not exist before.
  ~EnvironmentScope() {
    for (const auto& [name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// An empty JSFX_GMEM_DIR yields an empty gmem directory. With the presets override unset, presets
// fall under APPDATA, and an explicit override wins. Without APPDATA, the gmem folder falls under
// XDG_DATA_HOME.
TEST(Folders, EnvironmentOverridesComeFirstAndAnEmptyGmemFolderDisablesIt) {
  {
    EnvironmentScope env({{"JSFX_GMEM_DIR", ""}, {"APPDATA", "/data"},
                          {"HALVIK_PRESETS_DIR", nullptr}});
    EXPECT_EQ(jsfx::vst3::gmemDirectory(), "");
    EXPECT_EQ(jsfx::vst3::presetsDirectory(), "/data/Halvik Audio/Presets");
  }
  {
    EnvironmentScope env({{"JSFX_GMEM_DIR", nullptr}, {"APPDATA", "/data"},
                          {"HALVIK_PRESETS_DIR", "/p"}});
    EXPECT_EQ(jsfx::vst3::gmemDirectory(), "/data/Halvik/JSFX");
    EXPECT_EQ(jsfx::vst3::presetsDirectory(), "/p");
  }
  {
    EnvironmentScope env({{"JSFX_GMEM_DIR", nullptr}, {"APPDATA", nullptr},
                          {"XDG_DATA_HOME", "/xdg"}});
    EXPECT_EQ(jsfx::vst3::gmemDirectory(), "/xdg/Halvik/JSFX");
  }
}

TEST(Folders, InitializeCreatesTheGmemFolder) {
  char pattern[] = "/tmp/vst_folders_XXXXXX";
  // mkdtemp rewrites the XXXXXX in pattern in place, so pattern then names the created directory.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // Two levels below the temporary directory, so initialize must also create the intermediate
  // folder.
  const std::string folder = std::string(pattern) + "/a/b";
  {
    EnvironmentScope env({{"JSFX_GMEM_DIR", folder.c_str()}, {"HALVIK_PRESETS_DIR", ""}});
    ProcessorFixture f;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  // Clears the gmem folder that initialize set before the temporary tree under it is removed.
  jsfx::setGmemDirectory("");
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace testing_vst
