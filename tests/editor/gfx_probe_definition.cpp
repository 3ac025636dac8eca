// The plug-in definition around the gfx probe: the GfxProbe test bundle and the editor tests.
#include "gfx_probe_program.h"
#include "vst/plugin_definition.h"
#include "vst/shared.h"

namespace jsfx::vst3 {
namespace {
const EffectDescriptor& descriptor() { return gfx_probe::kDescriptor; }
std::unique_ptr<Program> createProgram() { return std::make_unique<gfx_probe::GfxProbe_Program>(); }
// The file the probe offers for dragging out of its window.
std::string dragOutFile(Shared& shared) {
    return static_cast<gfx_probe::GfxProbe_Program&>(shared.program()).dragOutPath;
}
}  // namespace

const PluginDefinition& pluginDefinition() {
    static const PluginDefinition definition{
        Steinberg::FUID(0x47465850, 0x524F4245, 0x0A0B0C0D, 1),
        Steinberg::FUID(0x47465850, 0x524F4245, 0x0A0B0C0D, 2),
        &descriptor,
        &createProgram,
        "0.0.1",
        &dragOutFile,
        nullptr,
    };
    return definition;
}

const PluginClassTexts& pluginClassTexts() {
    static const PluginClassTexts texts{"Probe Works", "", "", "GfxProbe", "GfxProbeController", "Fx",
                                        "VST 3.8.1"};
    return texts;
}

}  // namespace jsfx::vst3
