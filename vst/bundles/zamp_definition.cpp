// The ZAMP bundle's plug-in definition: class IDs, texts and the effect's entry point.

#include "effect/effect_entry.h"
#include "vst/plugin_definition.h"

namespace jsfx::vst3 {

const PluginDefinition& pluginDefinition() {
  static const PluginDefinition definition{
      Steinberg::FUID(0x5B8B14D1, 0xD14944BB, 0x9DAF34FC, 0xF63E068F),
      Steinberg::FUID(0x4ADC72B2, 0x6F7946F9, 0xB6ADF1CF, 0x257CC370),
      &::effectDescriptor,
      &::createEffectProgram,
      "1.8.1",
      nullptr,
      &::effectRunsAtRate,
  };
  return definition;
}

const PluginClassTexts& pluginClassTexts() {
  static const PluginClassTexts texts{"Halvik", "", "", "ZAMP", "ZAMPController", "Fx|Dynamics",
                                      "VST 3.8.1"};
  return texts;
}

}  // namespace jsfx::vst3
