// VST3 event <-> MidiEvent tables.

#include "vst/midi_conversion.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <cmath>
#include <cstdint>

namespace jsfx::vst3 {

using namespace Steinberg::Vst;

namespace {

// A 0..1 level as a 7-bit MIDI value; out-of-range and NaN levels are clamped.
uint8_t level7(float level) {
  // Testing level > 0 turns NaN into 0, as every comparison with NaN is false. lround rounds
  // halves away from zero: a level of 0.5 gives 63.5, which is sent as 64.
  float v = level > 0.0f ? level : 0.0f;
  if (v > 1.0f) v = 1.0f;
  return static_cast<uint8_t>(std::lround(v * 127.0f));
}

// Keeps the low four bits, so channel 17 becomes 1.
uint8_t channelOf(int32_t channel) { return static_cast<uint8_t>(channel & 0x0F); }
// Clears the top bit so a data byte never looks like a status byte.
Steinberg::int8 data7(uint8_t byte) { return static_cast<Steinberg::int8>(byte & 0x7F); }

}  // namespace

bool midiFromVstEvent(const Event& e, MidiEvent& m) {
  switch (e.type) {
    case Event::kNoteOnEvent:
      m.msg1 = static_cast<uint8_t>(0x90 | channelOf(e.noteOn.channel));
      m.msg2 = static_cast<uint8_t>(e.noteOn.pitch);
      m.msg3 = level7(e.noteOn.velocity);
      return true;
    case Event::kNoteOffEvent:
      m.msg1 = static_cast<uint8_t>(0x80 | channelOf(e.noteOff.channel));
      m.msg2 = static_cast<uint8_t>(e.noteOff.pitch);
      m.msg3 = level7(e.noteOff.velocity);
      return true;
    case Event::kPolyPressureEvent:
      m.msg1 = static_cast<uint8_t>(0xA0 | channelOf(e.polyPressure.channel));
      m.msg2 = static_cast<uint8_t>(e.polyPressure.pitch);
      m.msg3 = level7(e.polyPressure.pressure);
      return true;
    // Control numbers below 128 are ordinary controllers; the named larger numbers carry the other
    // channel messages, with value filling the first data byte and value2 the second where there
    // is one.
    case Event::kLegacyMIDICCOutEvent: {
      const LegacyMIDICCOutEvent& cc = e.midiCCOut;
      const uint8_t ch = channelOf(cc.channel);
      const uint8_t value = static_cast<uint8_t>(cc.value);
      const uint8_t value2 = static_cast<uint8_t>(cc.value2);
      if (cc.controlNumber < 128) {
        m.msg1 = 0xB0 | ch, m.msg2 = cc.controlNumber, m.msg3 = value;
      } else if (cc.controlNumber == kAfterTouch) {
        m.msg1 = 0xD0 | ch, m.msg2 = value, m.msg3 = 0;
      } else if (cc.controlNumber == kPitchBend) {
        m.msg1 = 0xE0 | ch, m.msg2 = value, m.msg3 = value2;
      } else if (cc.controlNumber == kCtrlProgramChange) {
        m.msg1 = 0xC0 | ch, m.msg2 = value, m.msg3 = 0;
      } else if (cc.controlNumber == kCtrlPolyPressure) {
        m.msg1 = 0xA0 | ch, m.msg2 = value, m.msg3 = value2;
      } else {
        // Any other controller number gives false and leaves m unwritten.
        return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// The status is the high nibble of msg1 and the channel its low nibble: 0x93 gives status 0x90 and
// channel 3.
bool vstEventFromMidi(const MidiEvent& m, Event& e) {
  const uint8_t status = m.msg1 & 0xF0;
  const Steinberg::int16 ch = m.msg1 & 0x0F;
  // Every message other than a note goes out as a legacy CC event, with both data bytes masked to
  // 7 bits.
  const auto legacy = [&](uint8_t controlNumber, uint8_t value, uint8_t value2) {
    e.type = Event::kLegacyMIDICCOutEvent;
    e.midiCCOut.controlNumber = controlNumber;
    e.midiCCOut.channel = static_cast<Steinberg::int8>(ch);
    e.midiCCOut.value = data7(value);
    e.midiCCOut.value2 = data7(value2);
    return true;
  };
  switch (status) {
    case 0x90:
      // A note on with velocity 0 counts as a note off in MIDI, so it falls through to the 0x80
      // case.
      if (m.msg3 > 0) {
        e.type = Event::kNoteOnEvent;
        e.noteOn.channel = ch;
        e.noteOn.pitch = m.msg2 & 0x7F;
        e.noteOn.tuning = 0.0f;
        // Velocity 100 becomes 100 / 127, about 0.787.
        e.noteOn.velocity = (m.msg3 & 0x7F) / 127.0f;
        e.noteOn.length = 0;
        e.noteOn.noteId = -1;
        return true;
      }
      [[fallthrough]];
    case 0x80:
      e.type = Event::kNoteOffEvent;
      e.noteOff.channel = ch;
      e.noteOff.pitch = m.msg2 & 0x7F;
      e.noteOff.velocity = (m.msg3 & 0x7F) / 127.0f;
      e.noteOff.noteId = -1;
      e.noteOff.tuning = 0.0f;
      return true;
    case 0xB0:
      return legacy(m.msg2 & 0x7F, m.msg3, 0);
    case 0xA0:
      return legacy(kCtrlPolyPressure, m.msg2, m.msg3);
    case 0xC0:
      return legacy(kCtrlProgramChange, m.msg2, m.msg3);
    case 0xD0:
      return legacy(kAfterTouch, m.msg2, m.msg3);
    case 0xE0:
      return legacy(kPitchBend, m.msg2, m.msg3);
    // System messages (0xF0..0xFF) end here, and so does a msg1 without its status bit (below
    // 0x80).
    default:
      return false;
  }
}

}  // namespace jsfx::vst3
