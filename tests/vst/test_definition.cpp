// The tests' plug-in definition: a program that follows the current description record.

#include "test_definition.h"

#include <atomic>
#include <cstdlib>

#include "demo_midi_program.h"
#include "vst/plugin_definition.h"

namespace testing_vst {
namespace {
std::atomic<const jsfx::EffectDescriptor*> current{nullptr};
std::atomic<ProgramFactory> currentFactory{nullptr};

// The tests write no gmem or preset files into the user's folders unless a test asks.
const bool hermetic = [] {
  setenv("JSFX_GMEM_DIR", "", 0);
  setenv("HALVIK_PRESETS_DIR", "", 0);
  return true;
}();
}  // namespace

void useDescriptor(const jsfx::EffectDescriptor* d) { current = d; }
void useProgramFactory(ProgramFactory factory) { currentFactory = factory; }

const jsfx::EffectDescriptor& currentDescriptor() {
  const jsfx::EffectDescriptor* d = current.load();
  return d ? *d : demo::kDemoDescriptor;
}

}  // namespace testing_vst

namespace jsfx::vst3 {
namespace {
// The MIDI demo echoes MIDI and applies the gain; with a MIDI-less record it is the gain alone.
std::unique_ptr<Program> createProgram() {
  if (testing_vst::ProgramFactory f = testing_vst::currentFactory.load()) return f();
  return std::make_unique<demo::DemoMidi_Program>();
}
}  // namespace

const PluginDefinition& pluginDefinition() {
  static const PluginDefinition definition{
      Steinberg::FUID(0x5B8B14D1, 0xD14944BB, 0x9DAF34FC, 0xF63E068F),
      Steinberg::FUID(0x4ADC72B2, 0x6F7946F9, 0xB6ADF1CF, 0x257CC370),
      &testing_vst::currentDescriptor,
      &createProgram,
      "1.8.1",
      nullptr,
      nullptr,
  };
  return definition;
}

const PluginClassTexts& pluginClassTexts() {
  static const PluginClassTexts texts{"Halvik", "", "", "ZAMP", "ZAMPController", "Fx|Dynamics",
                                      "VST 3.8.1"};
  return texts;
}

}  // namespace jsfx::vst3
