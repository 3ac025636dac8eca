// Bundle loading: dlopen, ModuleEntry/ModuleExit, GetPluginFactory and the class list.
#include "host/module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <cstring>
#include "host/strings.h"

namespace vsthost {

using namespace Steinberg;

namespace {

// A failed stat, such as on a missing path, counts as not a directory, so such a path is left to
// the suffix test in isBundlePath.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A bundle is a folder; a path ending in .vst3 names one even when it is missing, so the
// error shows the library path that was looked for.
bool isBundlePath(const std::string& path) {
    // Trailing slashes are stripped, keeping a lone "/", so "Synth.vst3/" still matches the
    // suffix. Any existing directory counts as a bundle. Otherwise the name needs at least one
    // character before ".vst3".
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const std::string suffix = ".vst3";
    return isDirectory(p) ||
           (p.size() > suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// Factory info texts live in fixed char arrays that need not end in NUL; strnlen stops at N, so a
// full field gives N characters without reading past the array.
template <size_t N>
std::string fixedText(const char8 (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// Keeps the class id as 16 raw bytes; Plugin::create copies them back into a TUID for
// createInstance.
void copyCid(const TUID cid, std::array<uint8_t, 16>& out) { std::memcpy(out.data(), cid, 16); }

}  // namespace

// Example: "/x/Synth.vst3/" gives bundle "/x/Synth.vst3" and name "Synth", so the result is
// "/x/Synth.vst3/Contents/x86_64-linux/Synth.so". With no slash, find_last_of gives npos and npos
// + 1 wraps to 0, so the whole string is the name. A name without the suffix is kept whole.
std::string bundleLibraryPath(const std::string& bundlePath) {
    std::string bundle = bundlePath;
    while (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();
    std::string name = bundle.substr(bundle.find_last_of('/') + 1);
    const std::string suffix = ".vst3";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

// Each failure returns null through fail(), and the unique_ptr then destroys the half-built
// module. That releases a factory already fetched, calls ModuleExit only if entered_ is set, and
// closes a library that was opened.
std::unique_ptr<Module> Module::load(const std::string& path, FUnknown* hostContext, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Module> {
        if (error) *error = why;
        return nullptr;
    };
    std::unique_ptr<Module> module(new Module());
    module->libraryPath_ = isBundlePath(path) ? bundleLibraryPath(path) : path;

    // RTLD_NOW resolves every symbol now, so a missing dependency is reported here through
    // dlerror. RTLD_LOCAL keeps the library's symbols out of the global lookup.
    module->handle_ = dlopen(module->libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module->handle_) {
        const char* why = dlerror();
        return fail("cannot load " + module->libraryPath_ + ": " + (why ? why : "unknown error"));
    }
    using EntryFunction = bool (*)(void*);
    // ModuleEntry is optional. Without it the library is used as is, and entered_ stays false so
    // ModuleExit is never called. If it returns false, loading stops before any factory is
    // fetched.
    if (auto entry = reinterpret_cast<EntryFunction>(module->symbol("ModuleEntry"))) {
        if (!entry(module->handle_)) return fail("ModuleEntry failed in " + module->libraryPath_);
        module->entered_ = true;
    }
    module->getFactory_ = reinterpret_cast<GetFactoryFunction>(module->symbol("GetPluginFactory"));
    if (!module->getFactory_) return fail("no GetPluginFactory in " + module->libraryPath_);
    // The module owns the reference that comes with this factory and gives it back in
    // releaseFactory.
    module->factory_ = module->getFactory_();
    if (!module->factory_) return fail("GetPluginFactory returned no factory");

    // If getFactoryInfo fails, factoryInfo_ keeps its empty texts and zero flags.
    PFactoryInfo info{};
    if (module->factory_->getFactoryInfo(&info) == kResultOk) {
        module->factoryInfo_.vendor = fixedText(info.vendor);
        module->factoryInfo_.url = fixedText(info.url);
        module->factoryInfo_.email = fixedText(info.email);
        module->factoryInfo_.flags = info.flags;
    }

    // Each FUnknownPtr is null when the factory lacks that interface, so the version 2 and 3 steps
    // below test it first.
    FUnknownPtr<IPluginFactory2> factory2(module->factory_);
    FUnknownPtr<IPluginFactory3> factory3(module->factory_);
    // The context is handed over before any class info is read.
    if (factory3 && hostContext) factory3->setHostContext(hostContext);

    const int32 count = module->factory_->countClasses();
    for (int32 i = 0; i < count; ++i) {
        ClassInfo c;
        PClassInfo basic{};
        // A class whose basic info fails is skipped, so positions in classes_ can differ from
        // factory indices.
        if (module->factory_->getClassInfo(i, &basic) != kResultOk) continue;
        copyCid(basic.cid, c.cid);
        c.cardinality = basic.cardinality;
        c.category = fixedText(basic.category);
        c.name = fixedText(basic.name);
        PClassInfo2 info2{};
        if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk) {
            c.hasInfo2 = true;
            c.classFlags = info2.classFlags;
            c.subCategories = fixedText(info2.subCategories);
            c.vendor = fixedText(info2.vendor);
            c.version = fixedText(info2.version);
            c.sdkVersion = fixedText(info2.sdkVersion);
        }
        PClassInfoW infoW{};
        if (factory3 && factory3->getClassInfoUnicode(i, &infoW) == kResultOk) {
            c.hasUnicode = true;
            c.unicodeName = utf16ToUtf8(infoW.name, PClassInfo::kNameSize);
            c.unicodeVendor = utf16ToUtf8(infoW.vendor, PClassInfoW::kVendorSize);
            c.unicodeVersion = utf16ToUtf8(infoW.version, PClassInfoW::kVersionSize);
            c.unicodeSdkVersion = utf16ToUtf8(infoW.sdkVersion, PClassInfoW::kVersionSize);
        }
        module->classes_.push_back(std::move(c));
    }
    return module;
}

// The factory is released while the library is still loaded, since release runs plug-in code.
// ModuleExit comes next and dlclose last.
Module::~Module() {
    releaseFactory();
    if (entered_) {
        using ExitFunction = bool (*)();
        if (auto exitFn = reinterpret_cast<ExitFunction>(symbol("ModuleExit"))) exitFn();
    }
    if (handle_) dlclose(handle_);
}

void Module::releaseFactory() {
    if (factory_) factory_->release();
    factory_ = nullptr;
}

void* Module::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

// Returns the first match in factory order, or null.
const ClassInfo* Module::findClass(const std::string& category) const {
    for (const ClassInfo& c : classes_)
        if (c.category == category) return &c;
    return nullptr;
}

}  // namespace vsthost
