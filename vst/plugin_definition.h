#pragma once
// PluginDefinition: everything the generic shell knows about the one compiled effect. Each
// bundle links exactly one definition file that provides pluginDefinition(); every shell class
// reaches the effect only through it and through the jsfx::Program interface.

#include <memory>
#include <string>

#include "jsfx/descriptor.h"
#include "jsfx/program.h"
#include "pluginterfaces/base/funknown.h"

namespace jsfx::vst3 {

class Shared;

struct PluginDefinition {
  Steinberg::FUID processorClassId;
  Steinberg::FUID controllerClassId;
  const EffectDescriptor& (*descriptor)();
  std::unique_ptr<Program> (*createProgram)();
  const char* version;
  // Optional: the path of a file the user may drag out of the editor ("" for none).
  std::string (*dragOutFile)(Shared& shared);
  // Optional: whether the effect runs at a sample rate; set-up refuses the rates it does not.
  // Without it, every rate the shell accepts.
  bool (*runsAtRate)(double sampleRate);
};

// Factory and class texts of the bundle, registered by GetPluginFactory.
struct PluginClassTexts {
  const char* vendor;           // factory vendor
  const char* url;
  const char* email;
  const char* processorName;
  const char* controllerName;
  const char* subCategories;    // of the processor class, e.g. "Fx|Dynamics"
  const char* sdkVersion;
};

// The bundle's one definition; built on first use, safe to call from any thread.
const PluginDefinition& pluginDefinition();
const PluginClassTexts& pluginClassTexts();

}  // namespace jsfx::vst3
