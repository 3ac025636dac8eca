// VST3 event <-> MidiEvent conversion tables.

#include "vst/midi_conversion.h"

#include <gtest/gtest.h>

#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace jsfx::vst3 {
namespace {

using namespace Steinberg::Vst;

// Each helper starts from a zeroed Event, so union members a case does not set stay zero.
Event noteOn(int16_t channel, int16_t pitch, float velocity) {
  Event e{};
  e.type = Event::kNoteOnEvent;
  e.noteOn.channel = channel, e.noteOn.pitch = pitch, e.noteOn.velocity = velocity;
  return e;
}
Event noteOff(int16_t channel, int16_t pitch, float velocity) {
  Event e{};
  e.type = Event::kNoteOffEvent;
  e.noteOff.channel = channel, e.noteOff.pitch = pitch, e.noteOff.velocity = velocity;
  return e;
}
Event polyPressure(int16_t channel, int16_t pitch, float pressure) {
  Event e{};
  e.type = Event::kPolyPressureEvent;
  e.polyPressure.channel = channel, e.polyPressure.pitch = pitch;
  e.polyPressure.pressure = pressure;
  return e;
}
// Fills the midiCCOut member of a legacy CC event: controller number, channel and two data values.
Event legacy(uint8_t control, int8_t channel, int8_t value, int8_t value2) {
  Event e{};
  e.type = Event::kLegacyMIDICCOutEvent;
  e.midiCCOut.controlNumber = control, e.midiCCOut.channel = channel;
  e.midiCCOut.value = value, e.midiCCOut.value2 = value2;
  return e;
}

// taken is the expected return of midiFromVstEvent; msg1..msg3 are the expected status and two
// data bytes when it is true.
struct InCase {
  const char* name;
  Event event;
  bool taken;
  uint8_t msg1, msg2, msg3;
};

TEST(MidiFromVstEvent, ConvertsEveryReceivedKind) {
  // Velocity and pressure scale by 127 and round: 0.5 gives 63.5, so 64; 0.25 gives 31.75, so 32;
  // 1.7 is held at 127. Channel 17 is masked to 17 & 15 = 1, giving status 0x81. The special
  // controller numbers become channel pressure, pitch bend, program change and poly pressure, and
  // controller 140 is refused.
  const InCase cases[] = {
      {"note on", noteOn(3, 60, 1.0f), true, 0x93, 60, 127},
      {"note on, velocity rounded", noteOn(0, 61, 0.5f), true, 0x90, 61, 64},
      {"note on, velocity clamped", noteOn(0, 62, 1.7f), true, 0x90, 62, 127},
      {"note off, channel masked", noteOff(17, 60, 0.0f), true, 0x81, 60, 0},
      {"poly pressure", polyPressure(2, 64, 0.25f), true, 0xA2, 64, 32},
      {"control change", legacy(7, 5, 100, 0), true, 0xB5, 7, 100},
      {"channel pressure", legacy(kAfterTouch, 1, 90, 0), true, 0xD1, 90, 0},
      {"pitch bend", legacy(kPitchBend, 0, 0x12, 0x40), true, 0xE0, 0x12, 0x40},
      {"program change", legacy(kCtrlProgramChange, 9, 42, 0), true, 0xC9, 42, 0},
      {"poly pressure as CC", legacy(kCtrlPolyPressure, 4, 60, 33), true, 0xA4, 60, 33},
      {"other controller", legacy(140, 0, 1, 1), false, 0, 0, 0},
  };
  for (const InCase& c : cases) {
    MidiEvent m{};
    EXPECT_EQ(midiFromVstEvent(c.event, m), c.taken) << c.name;
    // A refused event leaves m unchecked.
    if (!c.taken) continue;
    EXPECT_EQ(m.msg1, c.msg1) << c.name;
    EXPECT_EQ(m.msg2, c.msg2) << c.name;
    EXPECT_EQ(m.msg3, c.msg3) << c.name;
  }
  // A data event has no MIDI channel message to become, so it is refused.
  Event data{};
  data.type = Event::kDataEvent;
  MidiEvent m{};
  EXPECT_FALSE(midiFromVstEvent(data, m));
}

// sent is the expected return of vstEventFromMidi; the remaining fields are the expected
// legacy-event type, channel, controller number and two values.
struct OutCase {
  const char* name;
  MidiEvent midi;
  bool sent;
  uint16_t type;
  int channel;
  int control;  // legacy events: control number
  int value, value2;
};

TEST(VstEventFromMidi, ConvertsEverySentKindWithItsChannel) {
  // The status's low nibble becomes the channel. Poly pressure, program change, channel pressure
  // and pitch bend go out as legacy events under the SDK's special controller numbers, with their
  // data bytes as the values. A system message such as 0xF8 has no channel and is not sent.
  const OutCase cases[] = {
      {"control change", {0, 0xB3, 7, 99, 0}, true, Event::kLegacyMIDICCOutEvent, 3, 7, 99, 0},
      {"poly pressure", {0, 0xA4, 60, 10, 0}, true, Event::kLegacyMIDICCOutEvent, 4,
       kCtrlPolyPressure, 60, 10},
      {"program change", {0, 0xC5, 12, 0, 0}, true, Event::kLegacyMIDICCOutEvent, 5,
       kCtrlProgramChange, 12, 0},
      {"channel pressure", {0, 0xD6, 80, 0, 0}, true, Event::kLegacyMIDICCOutEvent, 6,
       kAfterTouch, 80, 0},
      {"pitch bend", {0, 0xE7, 0x00, 0x40, 0}, true, Event::kLegacyMIDICCOutEvent, 7, kPitchBend,
       0x00, 0x40},
      {"system", {0, 0xF8, 0, 0, 0}, false, 0, 0, 0, 0, 0},
  };
  for (const OutCase& c : cases) {
    Event e{};
    EXPECT_EQ(vstEventFromMidi(c.midi, e), c.sent) << c.name;
    if (!c.sent) continue;
    EXPECT_EQ(e.type, c.type) << c.name;
    EXPECT_EQ(e.midiCCOut.channel, c.channel) << c.name;
    EXPECT_EQ(e.midiCCOut.controlNumber, c.control) << c.name;
    EXPECT_EQ(e.midiCCOut.value, c.value) << c.name;
    EXPECT_EQ(e.midiCCOut.value2, c.value2) << c.name;
  }
}

TEST(VstEventFromMidi, NotesKeepPitchVelocityAndAZeroVelocityNoteOnEndsTheNote) {
  Event e{};
  // Velocity 127 maps to 1.0, and the note id is -1, the SDK's value for no id.
  ASSERT_TRUE(vstEventFromMidi(MidiEvent{0, 0x92, 64, 127, 0}, e));
  EXPECT_EQ(e.type, Event::kNoteOnEvent);
  EXPECT_EQ(e.noteOn.channel, 2);
  EXPECT_EQ(e.noteOn.pitch, 64);
  EXPECT_FLOAT_EQ(e.noteOn.velocity, 1.0f);
  EXPECT_EQ(e.noteOn.noteId, -1);

  // The same note-on with velocity 0 comes out as a note-off on the same channel and pitch.
  ASSERT_TRUE(vstEventFromMidi(MidiEvent{0, 0x92, 64, 0, 0}, e));
  EXPECT_EQ(e.type, Event::kNoteOffEvent);
  EXPECT_EQ(e.noteOff.pitch, 64);
  EXPECT_EQ(e.noteOff.channel, 2);

  // 0x8F is a note-off on channel 15; its velocity 64 is scaled to 64/127.
  ASSERT_TRUE(vstEventFromMidi(MidiEvent{0, 0x8F, 10, 64, 0}, e));
  EXPECT_EQ(e.type, Event::kNoteOffEvent);
  EXPECT_EQ(e.noteOff.channel, 15);
  EXPECT_NEAR(e.noteOff.velocity, 64 / 127.0f, 1e-6);
}

TEST(VstEventFromMidi, DataBytesStaySevenBit) {
  // A controller number above 127 would otherwise name pitch bend or program change.
  Event e{};
  // 0x81 is masked to 0x01 and 0xFF to 0x7F = 127.
  ASSERT_TRUE(vstEventFromMidi(MidiEvent{0, 0xB0, 0x81, 0xFF, 0}, e));
  EXPECT_EQ(e.midiCCOut.controlNumber, 1);
  EXPECT_EQ(e.midiCCOut.value, 127);
}

}  // namespace
}  // namespace jsfx::vst3
