// The MIDI lists: sorted input, bus filtering, output clamping.

#include <gtest/gtest.h>

#include <vector>

#include "test_program.h"

namespace {

using testing_support::TestProgram;

TEST(Midi, InputIsSortedStably) {
  TestProgram p;
  // Events are ordered by offset, and ties keep their input order, so the two events at 5 come out
  // as 1, then 3.
  const std::vector<jsfx::MidiEvent> events = {{5, 1, 0, 0, 0}, {0, 2, 0, 0, 0}, {5, 3, 0, 0, 0}};
  p.setMidiInput(events, 512);
  ASSERT_EQ(p.midiInput.size(), 3u);
  EXPECT_EQ(p.midiInput[0].msg1, 2);
  EXPECT_EQ(p.midiInput[1].msg1, 1);
  EXPECT_EQ(p.midiInput[2].msg1, 3);
  EXPECT_EQ(p.blockLength, 512);
}

TEST(Midi, ReceiveSkipsOtherBusesForGood) {
  TestProgram p;
  p.setMidiInput({{0, 0x90, 1, 2, 0}, {1, 0x91, 3, 4, 1}, {2, 0x92, 5, 6, 0}}, 64);
  double o, a, b, c;
  double* three[3] = {&o, &a, &b};
  double* four[4] = {&o, &a, &b, &c};
  p.midi_bus = 1;
  // With midi_bus 1, the bus-0 event at offset 0 is consumed and skipped, and in the 3-argument
  // form the two data bytes come packed as msg2 + 256 × msg3.
  ASSERT_EQ(jsfx::midirecv(&p, 3, three), 1);
  EXPECT_EQ(o, 1);
  EXPECT_EQ(a, 0x91);
  EXPECT_EQ(b, 3 + 256 * 4);
  p.midi_bus = 0;
  ASSERT_EQ(jsfx::midirecv(&p, 4, four), 1);  // the bus-0 event at 0 was passed over
  EXPECT_EQ(o, 2);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(jsfx::midirecv(&p, 4, four), 0);
  // At the end of the list midirecv returns 0, and it returns 0 for fewer than 3 arguments as
  // well.
  EXPECT_EQ(jsfx::midirecv(&p, 2, four), 0);
}

TEST(Midi, SendTable) {
  const struct {
    double offset;
    int blockLength;
    int argc;
    double m1, m2, m3;
    int storedOffset, msg1, msg2, msg3;
    double result;
  } cases[] = {
      {-5, 512, 4, 0x90, 60, 100, 0, 0x90, 60, 100, 0x90},
      {10000, 512, 4, 0x90, 1, 2, 511, 0x90, 1, 2, 0x90},
      {10000, 0, 4, 0x90, 1, 2, 10000, 0x90, 1, 2, 0x90},
      {0, 512, 3, 0xB0, 0x1234, 0, 0, 0xB0, 0x34, 0x12, 176},
      {3.99995, 512, 4, 0x1FF, 0x100, -2, 4, 0xFF, 0, 0xFF, 255},
  };
  // With a block length, offsets clamp to 0..length-1; with 0, no clamp applies. Each message byte
  // keeps its low 8 bits, so 0x1FF becomes 0xFF and -2 becomes 0xFF. The 3-argument form splits
  // 0x1234 into 0x34 and 0x12. The return value is the stored status byte.
  for (const auto& c : cases) {
    TestProgram p;
    p.setMidiInput(nullptr, 0, c.blockLength);
    double o = c.offset, a = c.m1, b = c.m2, d = c.m3;
    double* args[4] = {&o, &a, &b, &d};
    EXPECT_EQ(jsfx::midisend(&p, c.argc, args), c.result);
    ASSERT_EQ(p.midiOutput.size(), 1u);
    EXPECT_EQ(p.midiOutput[0].offset, c.storedOffset);
    EXPECT_EQ(p.midiOutput[0].msg1, c.msg1);
    EXPECT_EQ(p.midiOutput[0].msg2, c.msg2);
    EXPECT_EQ(p.midiOutput[0].msg3, c.msg3);
  }
  TestProgram p;
  double o = 0;
  double* args[2] = {&o, &o};
  // Fewer than 3 arguments return 0 and store nothing.
  EXPECT_EQ(jsfx::midisend(&p, 2, args), 0);
  EXPECT_TRUE(p.midiOutput.empty());
}

}  // namespace
