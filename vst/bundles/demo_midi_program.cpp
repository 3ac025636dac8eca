// The MIDI echo demonstration program.

#include "demo_midi_program.h"

namespace demo {

static const jsfx::SliderInfo kMidiSliders[] = {
    {1, "", 0.0, -24.0, 24.0, 0.1, "", nullptr, "Gain (dB)", 1},
};

const jsfx::EffectDescriptor kDemoMidiDescriptor = {
    "Demo MIDI", 4, 2, 0, 0, 30, kMidiSliders, 1, 1, "DemoMidi", 0x10000, 1, 1};

void DemoMidi_Program::onBlock() {
  double offset = 0, msg1 = 0, msg2 = 0, msg3 = 0;
  // midirecv writes each event through these pointers and returns 0 when none is left; each event
  // is passed unchanged to midisend.
  double* args[4] = {&offset, &msg1, &msg2, &msg3};
  while (jsfx::midirecv(this, 4, args) != 0.0) jsfx::midisend(this, 4, args);
}

}  // namespace demo
