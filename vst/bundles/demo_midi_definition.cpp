// The DemoMidi test bundle: four inputs, MIDI in and out, MIDI echoed back.

#include "demo_midi_program.h"
#include "vst/plugin_definition.h"

namespace jsfx::vst3 {
namespace {
// Handed to the definition as function pointers; each createProgram call makes a fresh program.
const EffectDescriptor& descriptor() { return demo::kDemoMidiDescriptor; }
std::unique_ptr<Program> createProgram() { return std::make_unique<demo::DemoMidi_Program>(); }
}  // namespace

const PluginDefinition& pluginDefinition() {
  // A function-local static is built on the first call and the same object is returned after that.
  static const PluginDefinition definition{
      Steinberg::FUID(0x7B2F1E53, 0x4D8C5F2A, 0x903E6B71, 0xCA5D8F24),
      Steinberg::FUID(0x7B2F1E53, 0x4D8C5F2A, 0x903E6B71, 0xCA5D8F25),
      &descriptor,
      &createProgram,
      "1.0.0",
      nullptr,
      nullptr,
  };
  return definition;
}

const PluginClassTexts& pluginClassTexts() {
  // The category lists both Fx and Instrument.
  static const PluginClassTexts texts{"Halvik", "", "", "DemoMidi", "DemoMidiController",
                                      "Fx|Instrument", "VST 3.8.1"};
  return texts;
}

}  // namespace jsfx::vst3
