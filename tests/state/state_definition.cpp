// The plug-in definition of the state and controller tests: the shell around the small state
// test program.

#include "tests/state/state_test_program.h"
#include "vst/plugin_definition.h"

namespace jsfx::vst3 {
namespace {
const EffectDescriptor& descriptor() { return *state_test::activeDescriptor; }
std::unique_ptr<Program> createProgram() {
  return std::make_unique<state_test::StateTest_Program>();
}
}  // namespace

const PluginDefinition& pluginDefinition() {
  static const PluginDefinition definition{
      Steinberg::FUID(0x5B8B14D1, 0xD14944BB, 0x9DAF34FC, 0xF63E068F),
      Steinberg::FUID(0x4ADC72B2, 0x6F7946F9, 0xB6ADF1CF, 0x257CC370),
      &descriptor,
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
