// Loading a VST3 bundle the way a host does: dlopen, module entry, factory and class infos.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "pluginterfaces/base/ipluginbase.h"

namespace vsthost {

struct FactoryInfo {
    std::string vendor, url, email;
    int32_t flags = 0;
};

// What the factory says about one class, merged from IPluginFactory, IPluginFactory2 and, for
// the texts it carries in UTF-16, IPluginFactory3 (converted to UTF-8).
struct ClassInfo {
    std::array<uint8_t, 16> cid{};
    int32_t cardinality = 0;
    std::string category, name;
    bool hasInfo2 = false;
    uint32_t classFlags = 0;
    std::string subCategories, vendor, version, sdkVersion;
    bool hasUnicode = false;
    std::string unicodeName, unicodeVendor, unicodeVersion, unicodeSdkVersion;
};

// One loaded module. Load and unload on one thread (a host's main thread). The module keeps
// one reference to the factory; destruction releases it, calls ModuleExit when ModuleEntry
// succeeded and closes the library.
class Module {
public:
    // `path` is a NAME.vst3 bundle folder (the library is Contents/x86_64-linux/NAME.so) or a
    // shared library. `hostContext` (may be null) goes to IPluginFactory3::setHostContext. A
    // library loaded twice hands both loads one factory, which keeps the context it was given
    // last: keep one host context for the whole process, alive until every module is gone.
    static std::unique_ptr<Module> load(const std::string& path, Steinberg::FUnknown* hostContext,
                                        std::string* error);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The factory, or null after releaseFactory.
    Steinberg::IPluginFactory* factory() const { return factory_; }
    const FactoryInfo& factoryInfo() const { return factoryInfo_; }
    const std::vector<ClassInfo>& classes() const { return classes_; }
    // The first class of a category ("Audio Module Class", "Component Controller Class").
    const ClassInfo* findClass(const std::string& category) const;
    const std::string& libraryPath() const { return libraryPath_; }

    // The exported GetPluginFactory, for callers that check the factory's own reference rules.
    using GetFactoryFunction = Steinberg::IPluginFactory* (*)();
    GetFactoryFunction getFactoryFunction() const { return getFactory_; }
    // Gives up the module's own factory reference (the class list stays).
    void releaseFactory();
    // Any exported symbol, null when missing.
    void* symbol(const char* name) const;

private:
    Module() = default;

    void* handle_ = nullptr;
    bool entered_ = false;
    GetFactoryFunction getFactory_ = nullptr;
    Steinberg::IPluginFactory* factory_ = nullptr;
    FactoryInfo factoryInfo_;
    std::vector<ClassInfo> classes_;
    std::string libraryPath_;
};

// The library inside a bundle folder: <bundle>/Contents/x86_64-linux/<bundle name without .vst3>.so.
std::string bundleLibraryPath(const std::string& bundlePath);

}  // namespace vsthost
