// Processor getState/setState: the chunk it writes, what a load restores, what a refused or
// failed stream leaves behind, and the undo history a load starts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "shell_fixture.h"

namespace {

using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using testing_support::ByteStream;
using testing_support::ProcessorUnderTest;

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void put64(std::string& s, double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) s += char((v >> (8 * i)) & 0xFF);
}
std::string floatBytes(float f) {
  std::string s(4, '\0');
  std::memcpy(&s[0], &f, 4);
  return s;
}
// A chunk naming the given sliders, with the program's one serialized value and a bypass word.
std::string chunk(std::initializer_list<std::pair<int32_t, double>> sliders, float kept,
                  uint32_t bypass) {
  std::string s = "JSFXVST3";
  put32(s, 1);
  put32(s, uint32_t(sliders.size()));
  for (const auto& slider : sliders) {
    put32(s, uint32_t(slider.first));
    put64(s, slider.second);
  }
  put32(s, 4);
  s += floatBytes(kept);
  put32(s, bypass);
  return s;
}

TEST(ProcessorState, GetStateWritesSlidersInTableOrderTheBlobAndBypass) {
  ProcessorUnderTest p;
  p.program().slider5 = 0.125;
  p.program().kept = 3;
  p.processor->bypass = true;
  ByteStream out;
  ASSERT_EQ(p.processor->getState(&out), kResultOk);
  EXPECT_EQ(out.data, chunk({{1, 0.25}, {2, 0.5}, {5, 0.125}}, 3, 1));
  EXPECT_EQ(p.shared().lastBlobSize.load(), 4);
}

TEST(ProcessorState, AWriteThatFailsAnywhereIsReported) {
  ProcessorUnderTest p;
  ByteStream whole;
  ASSERT_EQ(p.processor->getState(&whole), kResultOk);
  for (size_t limit = 0; limit < whole.data.size(); ++limit) {
    ByteStream out;
    out.writeLimit = limit;
    EXPECT_EQ(p.processor->getState(&out), kResultFalse) << "stream full after " << limit;
  }
}

TEST(ProcessorState, RoundTripIntoAFreshProcessor) {
  ProcessorUnderTest a, b;
  a.program().slider2 = 0.875;
  a.program().kept = -2.5;
  a.processor->bypass = true;
  ByteStream saved;
  ASSERT_EQ(a.processor->getState(&saved), kResultOk);
  ASSERT_EQ(b.processor->setState(&saved), kResultOk);
  EXPECT_EQ(b.program().slider2, 0.875);
  EXPECT_EQ(b.program().kept, -2.5);
  EXPECT_TRUE(b.processor->bypass.load());
  ByteStream again;
  ASSERT_EQ(b.processor->getState(&again), kResultOk);
  EXPECT_EQ(again.data, saved.data);
}

TEST(ProcessorState, ALoadResetsUnnamedSlidersAndSkipsUnknownNumbers) {
  ProcessorUnderTest p;
  p.program().slider1 = 0.9;
  p.program().slider5 = 0.9;
  ByteStream in(chunk({{2, 0.1}, {0, 0.3}, {300, 0.3}, {3, 0.3}}, 1, 0));
  ASSERT_EQ(p.processor->setState(&in), kResultOk);
  EXPECT_EQ(p.program().slider1, 0.25);  // defaults, not the values before the load
  EXPECT_EQ(p.program().slider5, 0.75);
  EXPECT_EQ(p.program().slider2, 0.1);
  EXPECT_EQ(p.program().slider3, 0.3);  // a slider variable outside the table is still set
  EXPECT_EQ(p.program().kept, 1);
}

// A project file can hold anything: values outside a slider's range are brought into it and a
// NaN takes the default, so a damaged chunk cannot push an absurd value into the effect.
TEST(ProcessorState, ALoadClampsSliderValuesToTheirRanges) {
  ProcessorUnderTest p;
  ByteStream in(chunk({{1, 300.0}, {2, -1e300}, {5, std::nan("")}, {3, 42.0}}, 1, 0));
  ASSERT_EQ(p.processor->setState(&in), kResultOk);
  EXPECT_EQ(p.program().slider1, 1.0);
  EXPECT_EQ(p.program().slider2, 0.0);
  EXPECT_EQ(p.program().slider5, 0.75);
  EXPECT_EQ(p.program().slider3, 42.0);  // no range known outside the table: stored as given
}

TEST(ProcessorState, ALoadStartsANewHistoryAndReportsTheLatency) {
  ProcessorUnderTest p;
  jsfx::vst3::Shared& shared = p.shared();
  shared.snapshots[0] = shared.captureSnapshot();
  shared.snapshots[1] = shared.captureSnapshot();
  shared.currentKey = 1;
  shared.nextKey = 2;
  shared.requestedKey = 0;
  p.program().pdc_delay = 64;
  p.program().automateMask[0] = 1;
  p.program().stateDirty = 1;
  ByteStream in(chunk({}, 0, 0));
  ASSERT_EQ(p.processor->setState(&in), kResultOk);
  EXPECT_TRUE(shared.snapshots.empty());
  EXPECT_EQ(shared.currentKey.load(), 2);
  EXPECT_EQ(shared.nextKey, 3);
  EXPECT_EQ(shared.requestedKey.load(), -1);
  EXPECT_EQ(shared.latencyChanged.load(), 1);
  EXPECT_EQ(shared.latency.load(), 64);
  EXPECT_EQ(p.program().automateMask[0].load(), 0u);
  EXPECT_EQ(p.program().stateDirty.load(), 0);
  EXPECT_FALSE(shared.knowsKey(1)) << "an undo to a key from before the load is refused";
}

TEST(ProcessorState, APendingInitRunsBeforeTheLoadedStateIsPutIn) {
  ProcessorUnderTest p;
  p.shared().instance.reinitPending = 1;
  const double inits = p.program().inits;
  ByteStream in(chunk({}, 9, 0));
  ASSERT_EQ(p.processor->setState(&in), kResultOk);
  EXPECT_EQ(p.program().inits, inits + 1);
  EXPECT_EQ(p.program().kept, 9);
}

TEST(ProcessorState, ARefusedChunkChangesNothing) {
  const std::string good = chunk({{1, 0.5}, {2, 0.5}}, 7, 1);
  std::vector<std::string> bad = {"", "JSFXVST2" + good.substr(8), good.substr(0, 8)};
  for (size_t end = 9; end + 4 < good.size(); end += 3) bad.push_back(good.substr(0, end));
  std::string hugeCount = good;
  hugeCount[13] = 0x10;  // 4097 and more pairs
  bad.push_back(hugeCount);
  for (const std::string& bytes : bad) {
    ProcessorUnderTest p;
    p.program().slider1 = 0.9;
    p.program().kept = 4;
    p.shared().snapshots[0] = p.shared().captureSnapshot();
    ByteStream in(bytes);
    EXPECT_EQ(p.processor->setState(&in), kResultFalse) << bytes.size();
    EXPECT_EQ(p.program().slider1, 0.9);
    EXPECT_EQ(p.program().kept, 4);
    EXPECT_FALSE(p.processor->bypass.load());
    EXPECT_EQ(p.shared().snapshots.size(), 1u);
    EXPECT_EQ(p.shared().currentKey.load(), 0);
  }
  ProcessorUnderTest p;
  ByteStream stalled(good);
  stalled.stallForever = true;
  EXPECT_EQ(p.processor->setState(&stalled), kResultFalse);
}

TEST(ProcessorState, WithoutAStreamOrAnInitializeBothRefuse) {
  ProcessorUnderTest p;
  EXPECT_EQ(p.processor->getState(nullptr), kResultFalse);
  EXPECT_EQ(p.processor->setState(nullptr), kResultFalse);
  auto* bare = new jsfx::vst3::Processor();
  ByteStream s(chunk({}, 0, 0));
  EXPECT_EQ(bare->getState(&s), kResultFalse);
  EXPECT_EQ(bare->setState(&s), kResultFalse);
  bare->release();
}

}  // namespace

namespace {

// Whether the audio thread would wait (quick-save flag raised) during each save of the program.
std::vector<bool> quickFlagsDuringSaves(ProcessorUnderTest& p, int saves) {
  std::vector<bool> raised;
  state_test::StateTest_Program::serializeHook = [&] {
    raised.push_back(p.shared().quickSaveInProgress.load() > 0);
  };
  for (int i = 0; i < saves; ++i) {
    ByteStream out;
    EXPECT_EQ(p.processor->getState(&out), kResultOk);
  }
  state_test::StateTest_Program::serializeHook = nullptr;
  return raised;
}

// The file work a state implies must not hold up the audio thread: it runs after the load
// has let go of the instance lock, once per load.
TEST(ProcessorState, ALoadLeavesTheWorkAfterTheReadUntilTheLockIsFree) {
  ProcessorUnderTest p;
  ByteStream saved;
  ASSERT_EQ(p.processor->getState(&saved), kResultOk);
  state_test::StateReadSteps recorded(p.shared().mutex);
  for (int load = 0; load < 2; ++load) {
    saved.position = 0;
    EXPECT_EQ(p.processor->setState(&saved), kResultOk);
  }
  EXPECT_EQ(recorded.steps,
            (std::vector<std::string>{"read", "after, unlocked", "read", "after, unlocked"}));
}

TEST(ProcessorState, ALargeStateOfAnEffectThatKeepsVariablesIsSavedUnderThePlainLock) {
  struct Case {
    const jsfx::EffectDescriptor* descriptor;
    double padding;
    std::vector<bool> quick;
  };
  const Case cases[] = {
      {&state_test::kKeepingDescriptor, 20000, {true, false, false}},  // 80004 bytes
      {&state_test::kKeepingDescriptor, 10, {true, true, true}},
      {&state_test::kDescriptor, 20000, {true, true, true}},
  };
  for (const Case& c : cases) {
    state_test::activeDescriptor = c.descriptor;
    {
      ProcessorUnderTest p;
      p.program().padding = c.padding;
      EXPECT_EQ(quickFlagsDuringSaves(p, 3), c.quick) << c.padding;
    }
    state_test::activeDescriptor = &state_test::kDescriptor;
  }
}

}  // namespace
