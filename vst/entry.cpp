// The bundle's front door: the exported entry points and the factory with the processor and
// controller classes of the bundle's one plug-in definition. Only entry points are exported.

#include <new>

#include "pluginterfaces/base/fplatform.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "vst/controller.h"
#include "vst/plugin_definition.h"
#include "vst/processor.h"
#include "vst/sdk/module_entry.h"
#include "vst/sdk/plugin_factory.h"

namespace jsfx::vst3 {
namespace {

// The live factory; the factory clears it when the host releases it completely. Hosts call
// GetPluginFactory from one thread at load time.
PluginFactory* liveFactory = nullptr;

void registerClasses(PluginFactory& factory, const PluginDefinition& definition,
                     const PluginClassTexts& texts) {
  using namespace Steinberg;
  // Processor and controller find each other through the process-wide registry, so the
  // classes are not distributable: both must live in one process.
  TUID cid;
  definition.processorClassId.toTUID(cid);
  factory.registerClass(PClassInfo2(cid, PClassInfo::kManyInstances, kVstAudioEffectClass,
                                    texts.processorName, 0, texts.subCategories, "",
                                    definition.version, texts.sdkVersion),
                        &Processor::createInstance, nullptr);
  definition.controllerClassId.toTUID(cid);
  factory.registerClass(PClassInfo2(cid, PClassInfo::kManyInstances, kVstComponentControllerClass,
                                    texts.controllerName, 0, "", "", definition.version,
                                    texts.sdkVersion),
                        &Controller::createInstance, nullptr);
}

PluginFactory* buildFactory() {
  using namespace Steinberg;
  const PluginDefinition& definition = pluginDefinition();
  const PluginClassTexts& texts = pluginClassTexts();
  const PFactoryInfo info(texts.vendor, texts.url, texts.email, PFactoryInfo::kUnicode);
  auto* factory = new PluginFactory(info, &liveFactory);
  try {
    registerClasses(*factory, definition, texts);
  } catch (...) {
    factory->release();
    throw;
  }
  return factory;
}

}  // namespace
}  // namespace jsfx::vst3

extern "C" {

SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
  using jsfx::vst3::liveFactory;
  if (liveFactory) {
    liveFactory->addRef();
    return liveFactory;
  }
  try {
    liveFactory = jsfx::vst3::buildFactory();
  } catch (const std::bad_alloc&) {
    liveFactory = nullptr;
  }
  return liveFactory;
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle) {
  jsfx::vst3::moduleEntered(sharedLibraryHandle);
  return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit() { return jsfx::vst3::moduleExited(); }

SMTG_EXPORT_SYMBOL bool InitDll() {
  jsfx::vst3::moduleEntered(nullptr);
  return true;
}

SMTG_EXPORT_SYMBOL bool ExitDll() { return jsfx::vst3::moduleExited(); }

}  // extern "C"
