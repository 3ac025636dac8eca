// The audio-thread paths allocate nothing, and strings are safe between two threads.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/allocation_counter.h"
#include "jsfx/effect_instance.h"
#include "test_program.h"

namespace {

using testing_support::CountAllocations;
using testing_support::TestProgram;

// The echo hook forwards every MIDI message it receives, so output size can be checked against
// input size.
TEST(Realtime, RunBlockAndMidiInputDoNotAllocate) {
  const jsfx::EffectDescriptor descriptor = testing_support::testDescriptor();
  jsfx::EffectInstance instance(std::make_unique<TestProgram>(), &descriptor);
  auto& program = static_cast<TestProgram&>(*instance.program);
  program.sample = [](TestProgram& p) {
    double o, m1, m23;
    // midirecv writes offset, first byte and the combined second and third bytes through these
    // pointers, and returns false once the block's input is used up.
    double* args[3] = {&o, &m1, &m23};
    while (jsfx::midirecv(&p, 3, args)) jsfx::midisend(&p, 3, args);
  };
  std::vector<double> a(256, 0.1), b(256, 0.2), oa(256), ob(256);
  const double* in[2] = {a.data(), b.data()};
  double* out[2] = {oa.data(), ob.data()};
  std::vector<jsfx::MidiEvent> events;
  // Offsets (i * 37) % 256 arrive out of order (0, 37, 74 ... 259 % 256 = 3), so setMidiInput must
  // sort them.
  for (int i = 0; i < 300; ++i) events.push_back({(i * 37) % 256, 0x90, 60, 1, 0});
  std::vector<jsfx::MidiEvent> midiOut;
  // Reserved up front so the echoes appended during runBlock never grow the vector under the
  // counter.
  midiOut.reserve(jsfx::Program::kMidiCapacity);
  // The first block runs @init, which may allocate, before any allocation is counted.
  instance.runBlock(in, 2, out, 2, 256, &events, &midiOut);  // first init outside the count

  CountAllocations counter;
  for (int block = 0; block < 8; ++block) {
    instance.setSlider(1, block * 0.1, true);
    instance.setTransport(120, true, block, block, 4, 4);
    instance.runBlock(in, 2, out, 2, 256, &events, &midiOut);
  }
  // Sorting the event list is counted too and must not allocate.
  program.setMidiInput(events, 256);
  EXPECT_EQ(counter.count(), 0u);
  // Only one block's worth of echoes remains after nine blocks, so each runBlock starts midiOut
  // afresh.
  EXPECT_EQ(midiOut.size(), events.size());
  for (size_t i = 1; i < program.midiInput.size(); ++i)
    ASSERT_LE(program.midiInput[i - 1].offset, program.midiInput[i].offset);
}

// @init on the audio thread rewrites a named string while @gfx on the user-interface thread
// copies it; under the string lock each copy sees one whole value.
TEST(Realtime, StringTablesAreSafeAcrossThreads) {
  TestProgram program;
  // 200 characters is past any short-string buffer, so alternating the two values makes the writer
  // reallocate.
  const std::string shortText = "short", longText(200, 'x');
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      jsfx::StringAccess lock(&program);
      *program.writableString(90000) = (i % 2) ? longText : shortText;
      // Also creates and rewrites slot strings while the reader reads other slots.
      program.writableString(i % 1024)->assign(i % 3 ? "a" : "bb");
    }
    done = true;
  });
  size_t reads = 0;
  while (!done) {
    std::string copy;
    {
      jsfx::StringAccess lock(&program);
      copy = *program.readString(90000);
      (void)program.readString(reads % 1024)->size();
    }
    // An empty copy is allowed because the reader can run before the first write.
    ASSERT_TRUE(copy.empty() || copy == shortText || copy == longText);
    ++reads;
  }
  writer.join();
}

}  // namespace
