// The probe bundles' plug-in definition; PROBE_INPUTS and PROBE_NAME tell the variants apart.
#include "probe_program.h"
#include "vst/plugin_definition.h"

namespace jsfx::vst3 {
namespace {
// Both functions are handed to the definition as pointers, so the shell fetches the shared
// descriptor and builds a new Probe_Program each time it asks.
const EffectDescriptor& descriptor() { return probe::kDescriptor; }
std::unique_ptr<Program> createProgram() { return std::make_unique<probe::Probe_Program>(); }
}  // namespace

const PluginDefinition& pluginDefinition() {
    // The static is built on the first call and reused after. The two FUIDs differ only in their
    // last word, and PROBE_INPUTS in the second word gives each probe variant its own class IDs.
    static const PluginDefinition definition{
        Steinberg::FUID(0x50524F42, PROBE_INPUTS, 0x0A0B0C0D, 1),
        Steinberg::FUID(0x50524F42, PROBE_INPUTS, 0x0A0B0C0D, 2),
        &descriptor,
        &createProgram,
        "0.0.1",
        nullptr,
        nullptr,
    };
    return definition;
}

const PluginClassTexts& pluginClassTexts() {
    // PROBE_NAME "Controller" joins two string literals, so the controller class name is the probe
    // name with Controller appended.
    static const PluginClassTexts texts{"Probe Works", "", "", PROBE_NAME, PROBE_NAME "Controller", "Fx",
                                        "VST 3.8.1"};
    return texts;
}

}  // namespace jsfx::vst3
