#pragma once
// Conversion between VST3 events and the runtime's MidiEvent. Audio thread; pure functions.

#include "jsfx/descriptor.h"
#include "pluginterfaces/vst/ivstevents.h"

namespace jsfx::vst3 {

// Fills msg1..msg3 from a host event (offset and bus are left to the caller). False for an
// event kind the program does not receive.
bool midiFromVstEvent(const Steinberg::Vst::Event& event, MidiEvent& midi);

// Fills type and payload of a host event from a program event (bus, offset, position and
// flags are left to the caller). False for messages that are not sent (system messages).
bool vstEventFromMidi(const MidiEvent& midi, Steinberg::Vst::Event& event);

}  // namespace jsfx::vst3
