// The DemoGain test bundle: the demonstration gain program behind the generic shell.

#include "demo_program.h"
#include "vst/plugin_definition.h"

namespace jsfx::vst3 {
namespace {
// Handed to the definition as function pointers; each createProgram call makes a fresh program.
const EffectDescriptor& descriptor() { return demo::kDemoDescriptor; }
std::unique_ptr<Program> createProgram() { return std::make_unique<demo::DemoGain_Program>(); }
}  // namespace

const PluginDefinition& pluginDefinition() {
  // A function-local static is built on the first call and the same object is returned after that.
  static const PluginDefinition definition{
      Steinberg::FUID(0x6A1E0D42, 0x3C7B4E19, 0x8F2D5A60, 0xB94C7E13),
      Steinberg::FUID(0x6A1E0D42, 0x3C7B4E19, 0x8F2D5A60, 0xB94C7E14),
      &descriptor,
      &createProgram,
      "1.0.0",
      nullptr,
      nullptr,
  };
  return definition;
}

const PluginClassTexts& pluginClassTexts() {
  // The category "Fx" lists this bundle as an effect only.
  static const PluginClassTexts texts{"Halvik", "", "", "DemoGain", "DemoGainController", "Fx",
                                      "VST 3.8.1"};
  return texts;
}

}  // namespace jsfx::vst3
