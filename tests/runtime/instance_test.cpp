// EffectInstance: the init decisions, transport, sliders, serialized state and block runner.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "jsfx/effect_instance.h"
#include "test_program.h"

namespace {

using testing_support::TestProgram;

struct Fixture {
  // descriptor is declared before instance, so it is built first, and the instance receives its
  // address.
  explicit Fixture(jsfx::EffectDescriptor d = testing_support::testDescriptor())
      : descriptor(d), instance(std::make_unique<TestProgram>(), &descriptor) {}
  // The cast holds because the constructor always installs a TestProgram.
  TestProgram& program() { return static_cast<TestProgram&>(*instance.program); }
  jsfx::EffectDescriptor descriptor;
  jsfx::EffectInstance instance;
};

// The slider values come from testDescriptor's defaults; construction also attaches gmem and
// leaves a first init pending.
TEST(EffectInstance, ConstructionAppliesDefaultsAndTransport) {
  Fixture f;
  EXPECT_EQ(f.program().slider1, 0.5);
  EXPECT_EQ(f.program().slider3, -6.0);
  EXPECT_EQ(f.program().ts_num, 0);  // not 4: the instance starts without a time signature
  EXPECT_EQ(f.program().gmemName, "RuntimeTest");
  EXPECT_NE(f.program().gmem, nullptr);
  EXPECT_TRUE(f.instance.reinitPending);
  EXPECT_TRUE(f.instance.firstInit);
}

// The init decision table: first init, keep-variables, ext_noinit and force.
TEST(EffectInstance, InitDecisionTable) {
  // keep=0 gives "RI" on re-init and keep=1 only "I". Any nonzero ext_noinit, NaN included, skips
  // both unless force is set.
  const struct {
    uint8_t keep;
    double noinit;
    bool force;
    const char* secondInit;  // sections the second init runs
  } cases[] = {
      {0, 0, false, "RI"}, {1, 0, false, "I"}, {0, 1, false, ""}, {1, 1, false, ""},
      {0, 1, true, "RI"},  {1, 1, true, "I"},  {0, std::numeric_limits<double>::quiet_NaN(), false, ""},
  };
  for (const auto& c : cases) {
    Fixture f(testing_support::testDescriptor(2, 2, c.keep));
    // A nonzero latency set before the first init shows that init clears it.
    f.program().pdc_delay = 5;
    f.instance.setRate(44100, 128);
    f.instance.init(false);
    EXPECT_EQ(f.program().sections, "I");
    EXPECT_EQ(f.program().pdc_delay, 0);
    f.program().ext_noinit = c.noinit;
    f.program().sections.clear();
    f.instance.setRate(96000, 64);
    f.instance.init(c.force);
    EXPECT_EQ(f.program().sections, c.secondInit) << int(c.keep) << " " << c.noinit << " " << c.force;
    EXPECT_EQ(f.program().srate, 96000);  // updated even when @init is skipped
    EXPECT_EQ(f.program().samplesblock, 64);
    // In every row, init clears the reinit request and leaves an @slider pass pending.
    EXPECT_FALSE(f.instance.reinitPending);
    EXPECT_TRUE(f.instance.sliderPending);
  }
}

TEST(EffectInstance, FirstInitWithNoinitSkipsInitButClearsPdc) {
  Fixture f;
  f.program().ext_noinit = 1;
  f.program().pdc_midi = 3;
  f.instance.init(false);
  EXPECT_EQ(f.program().sections, "");
  EXPECT_EQ(f.program().pdc_midi, 0);
  EXPECT_FALSE(f.instance.firstInit);
}

// A re-init is requested only when the previous play_state is 0 or 2, the new state is playing,
// and ext_noinit is 0. States 1 and 5 count as already playing.
TEST(EffectInstance, TransportStartsReinitOnlyOnPlaybackStart) {
  const struct {
    double playState, noinit;
    bool playing, reinit;
  } cases[] = {{0, 0, true, true}, {1, 0, true, false}, {5, 0, true, false},
               {0, 1, true, false}, {0, 0, false, false}, {2, 0, true, true}};
  for (const auto& c : cases) {
    Fixture f;
    // The first init clears reinitPending, so only setTransport can set it again.
    f.instance.init(false);
    f.program().play_state = c.playState;
    f.program().ext_noinit = c.noinit;
    // The arguments are tempo, playing, play_position, beat_position, ts_num and ts_denom, in that
    // order.
    f.instance.setTransport(90, c.playing, 1.5, 3.0, 3, 8);
    EXPECT_EQ(bool(f.instance.reinitPending), c.reinit) << c.playState;
    EXPECT_EQ(f.program().play_state, c.playing ? 1 : 0);
    EXPECT_EQ(f.program().tempo, 90);
    EXPECT_EQ(f.program().play_position, 1.5);
    EXPECT_EQ(f.program().beat_position, 3.0);
    EXPECT_EQ(f.program().ts_num, 3);
    EXPECT_EQ(f.program().ts_denom, 8);
  }
}

TEST(EffectInstance, SetSliderMarksOnlyChanges) {
  Fixture f;
  f.instance.init(false);
  f.instance.sliderPending = 0;
  // A marked set raises sliderPending only when the value actually differs.
  f.instance.setSlider(1, 0.5, true);  // already held
  EXPECT_FALSE(f.instance.sliderPending);
  f.instance.setSlider(1, 0.25, true);
  EXPECT_TRUE(f.instance.sliderPending);
  EXPECT_EQ(f.program().slider1, 0.25);
  // An unmarked change neither sets nor clears the mark.
  f.instance.setSlider(1, std::numeric_limits<double>::quiet_NaN(), false);
  EXPECT_TRUE(f.instance.sliderPending);
  EXPECT_TRUE(std::isnan(f.program().slider1));
  f.instance.sliderPending = 0;
  f.instance.setSlider(1, 0.75, false);
  EXPECT_FALSE(f.instance.sliderPending);
  EXPECT_EQ(f.program().slider1, 0.75);
  // resetSliders restores the descriptor defaults.
  f.instance.resetSliders();
  EXPECT_EQ(f.program().slider1, 0.5);
}

TEST(SerializeStream, WritesFloatsInMachineOrder) {
  Fixture f;
  f.program().serialize = [](TestProgram& p) {
    double zero = 0;
    // While saving, each value goes out as a 4-byte float; the bytes below are little-endian 1.0f,
    // 2.0f and 3.0f.
    for (double v : {1.0, 2.0, 3.0}) jsfx::file_var(&p, &zero, &v);
  };
  const std::string bytes = f.instance.saveSerializedState();
  const unsigned char expected[] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,
                                    0x00, 0x00, 0x40, 0x40};
  ASSERT_EQ(bytes.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
  // The stream pointer is cleared once the save ends.
  EXPECT_EQ(f.program().serializeStream.data, nullptr);
}

TEST(SerializeStream, ShortReadsYieldZeroAndStopAtTheEnd) {
  Fixture f;
  std::vector<double> got;
  f.program().serialize = [&](TestProgram& p) {
    double zero = 0, a = 9, b = 9;
    got.push_back(jsfx::file_avail(&p, &zero));
    got.push_back(jsfx::file_var(&p, &zero, &a));
    got.push_back(a);
    // Six bytes arrive: one float and two spare bytes. The second read is short, so it returns 0
    // and stores 0 in b, after which file_avail reports 0.
    got.push_back(jsfx::file_avail(&p, &zero));  // two bytes left: still 1
    got.push_back(jsfx::file_var(&p, &zero, &b));
    got.push_back(b);
    got.push_back(jsfx::file_avail(&p, &zero));
  };
  const float one = 1.0f;
  std::string bytes(reinterpret_cast<const char*>(&one), 4);
  bytes += "xy";
  f.instance.sliderPending = 0;
  f.instance.loadSerializedState(bytes);
  EXPECT_EQ(got, (std::vector<double>{1, 1, 1, 1, 0, 0, 0}));
  // Loading state also schedules an @slider pass.
  EXPECT_TRUE(f.instance.sliderPending);
}

TEST(SerializeStream, FileMemMovesMemoryAndClipsAtItsEnd) {
  Fixture f;
  TestProgram& p = f.program();
  const double m = p.ramSize;
  for (uint32_t i = 0; i < p.ramSize; ++i) p.ram[i] = i + 1;
  double results[4];
  p.serialize = [&](TestProgram& q) {
    // Starting at m-8, ten values run two past the end. A negative offset moves nothing, and a
    // count of 0 returns 0.
    double zero = 0, off = m - 8, count = 10, neg = -1, none = 0;
    results[0] = jsfx::file_mem(&q, &zero, &off, &count);
    results[1] = jsfx::file_mem(&q, &zero, &neg, &count);
    results[2] = jsfx::file_mem(&q, &zero, &off, &none);
  };
  const std::string bytes = f.instance.saveSerializedState();
  EXPECT_EQ(results[0], 10);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], 0);
  // 10 floats × 4 bytes = 40. Float 7 is element m-1, which holds m because ram[i] = i+1.
  ASSERT_EQ(bytes.size(), 40u);
  float last[3];
  std::memcpy(last, bytes.data() + 28, 12);
  EXPECT_EQ(last[0], float(m));  // element M-1
  EXPECT_EQ(last[1], 0.0f);      // beyond the array: zeros
  EXPECT_EQ(last[2], 0.0f);

  for (uint32_t i = 0; i < p.ramSize; ++i) p.ram[i] = 0;
  size_t positionAfterRejected = 0;
  p.serialize = [&](TestProgram& q) {
    double zero = 0, off = m - 8, count = 10, neg = -5;
    jsfx::file_mem(&q, &zero, &neg, &count);
    // The rejected negative offset leaves the read position at 0, so the next call still reads
    // from the start.
    positionAfterRejected = q.serializeStream.position;
    results[3] = jsfx::file_mem(&q, &zero, &off, &count);
  };
  f.instance.loadSerializedState(bytes);
  EXPECT_EQ(positionAfterRejected, 0u);
  EXPECT_EQ(results[3], 10);
  EXPECT_EQ(p.ram[p.ramSize - 1], m);
  EXPECT_EQ(p.dummy, 0);  // values beyond the array are read and dropped
}

TEST(SerializeStream, FileBuiltinsOutsideSerializeDoNothing) {
  Fixture f;
  double zero = 0, v = 5, neg = -1;
  // Outside @serialize the file built-ins return 0 and leave their targets unchanged; during a
  // save, file_avail returns -1.
  EXPECT_EQ(jsfx::file_avail(&f.program(), &zero), 0);
  EXPECT_EQ(jsfx::file_var(&f.program(), &zero, &v), 0);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(jsfx::file_avail(&f.program(), &neg), 0);
  f.program().serialize = [&](TestProgram& p) { v = jsfx::file_avail(&p, &zero); };
  f.instance.saveSerializedState();
  EXPECT_EQ(v, -1);  // writing
}

TEST(RunBlock, SectionOrderAndDenormalOffset) {
  Fixture f;
  std::vector<double> in0(4, 0.25), in1(4, -0.5), out0(4), out1(4);
  const double* in[2] = {in0.data(), in1.data()};
  double* out[2] = {out0.data(), out1.data()};
  f.program().sample = [](TestProgram& p) {
    p.spl0 *= 2;
    p.spl1 *= 2;
  };
  f.instance.runBlock(in, 2, out, 2, 4, nullptr, nullptr);
  // A first block runs the I, S and B sections once each and the sample code once per sample.
  EXPECT_EQ(f.program().sections, "ISB");
  EXPECT_EQ(f.program().samples, 4);
  // Each input gets 1e-16 added before the sample code runs, so 0.25 doubles to (0.25 + 1e-16) ×
  // 2.
  EXPECT_EQ(out0[3], (0.25 + 1e-16) * 2);
  EXPECT_EQ(out1[0], (-0.5 + 1e-16) * 2);
  f.instance.runBlock(in, 2, out, 2, 4, nullptr, nullptr);
  EXPECT_EQ(f.program().sections, "ISBB");  // @slider only when pending
  f.program().ext_nodenorm = 1;
  f.instance.runBlock(in, 2, out, 2, 4, nullptr, nullptr);
  // ext_nodenorm=1 turns the offset off, and 0.25 doubles to exactly 0.5.
  EXPECT_EQ(out0[0], 0.5);
}

// A 2-in/2-out description fed 1 input and 3 outputs, and 4 inputs and 4 outputs.
TEST(RunBlock, ChannelRules) {
  Fixture f;
  f.program().sample = [](TestProgram& p) { p.spl1 += 10; };
  std::vector<double> a(3, 1.0), b(3, 2.0), c(3, 3.0), d(3, 4.0);
  std::vector<double> o0(3, 9), o1(3, 9), o2(3, 9), o3(3, 9);
  {
    const double* in[1] = {a.data()};
    double* out[3] = {o0.data(), o1.data(), o2.data()};
    // With one input, num_ch becomes 1 and spl1 holds only the offset before +10. An output beyond
    // the effect's two is zeroed.
    f.instance.runBlock(in, 1, out, 3, 3, nullptr, nullptr);
    EXPECT_EQ(f.program().num_ch, 1);
    EXPECT_EQ(o0[0], 1.0 + 1e-16);
    EXPECT_EQ(o1[0], 1e-16 + 10);
    EXPECT_EQ(o2, std::vector<double>(3, 0.0));
  }
  {
    const double* in[4] = {a.data(), b.data(), c.data(), d.data()};
    double* out[4] = {o0.data(), o1.data(), o2.data(), o3.data()};
    // Extra inputs pass straight to matching outputs, with no offset added.
    f.instance.runBlock(in, 4, out, 4, 3, nullptr, nullptr);
    EXPECT_EQ(f.program().num_ch, 2);
    EXPECT_EQ(o2, c);  // pass-through of channels the effect does not produce
    EXPECT_EQ(o3, d);
  }
}

TEST(RunBlock, MidiFlowsThroughTheChunk) {
  Fixture f;
  // The fields are offset, status, two data bytes and bus; the sample code rewrites note-on 0x90
  // as 0x80.
  std::vector<jsfx::MidiEvent> in = {{2, 0x90, 60, 100, 0}}, out;
  out.reserve(jsfx::Program::kMidiCapacity);
  f.program().sample = [](TestProgram& p) {
    double o, m1, m23;
    double* args[3] = {&o, &m1, &m23};
    while (jsfx::midirecv(&p, 3, args)) {
      m1 = 0x80;
      jsfx::midisend(&p, 3, args);
    }
  };
  std::vector<double> buf(8);
  const double* inputs[2] = {buf.data(), buf.data()};
  std::vector<double> o0(8), o1(8);
  double* outputs[2] = {o0.data(), o1.data()};
  // Offset and data bytes survive the round trip, and out receives exactly one event.
  f.instance.runBlock(inputs, 2, outputs, 2, 8, &in, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].offset, 2);
  EXPECT_EQ(out[0].msg1, 0x80);
  EXPECT_EQ(out[0].msg2, 60);
  EXPECT_EQ(out[0].msg3, 100);
}

}  // namespace
