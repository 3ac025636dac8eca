#pragma once
// A demonstration program for shell tests that the compressor cannot exercise: four inputs
// (a sidechain bus), MIDI in and out. It applies the demo gain and echoes every MIDI event it
// receives, unchanged, at the same offset.

#include "demo_program.h"

namespace demo {

extern const jsfx::EffectDescriptor kDemoMidiDescriptor;

class DemoMidi_Program : public DemoGain_Program {
 public:
  void onBlock() override;
};

}  // namespace demo
