// PluginFactory: class list, instance creation and the Unicode class information.

#include "vst/sdk/plugin_factory.h"

#include <cstring>
#include <new>

#include "vst/sdk/utf.h"

namespace jsfx::vst3 {

using namespace Steinberg;

namespace {

// The char8 fields of the class information are zero-terminated within their size.
std::string_view fieldText(const char8* field, size_t size) {
  // A field filled to its size with no zero byte yields all size bytes.
  size_t n = 0;
  while (n < size && field[n] != 0) ++n;
  return std::string_view(field, n);
}

template <size_t N>
void toUtf16Field(const char8 (&from)[N], char16 (&to)[N]) {
  // Both fields have N units, but copyUtf8ToField keeps one for the terminator, so at most N-1
  // UTF-16 units survive and a longer text is cut at a character boundary.
  copyUtf8ToField(fieldText(from, N), reinterpret_cast<char16_t*>(to), N);
}

}  // namespace

PluginFactory::PluginFactory(const PFactoryInfo& info, PluginFactory** owner)
    : info_(info), owner_(owner) {}

PluginFactory::~PluginFactory() {
  // Gives back the host context reference taken in setHostContext.
  if (hostContext_) hostContext_->release();
  if (owner_ && *owner_ == this) *owner_ = nullptr;
}

void PluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context) {
  // Classes keep their registration order as indices; with a duplicate cid, createInstance uses
  // the one registered first.
  classes_.push_back(Entry{info, create, context});
}

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
      FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
      FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
      FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid)) {
    // Every accepted iid answers the same IPluginFactory3 pointer, which also serves the base
    // interfaces, and the caller gets its own reference.
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API PluginFactory::addRef() { return ++refCount_; }

uint32 PLUGIN_API PluginFactory::release() {
  const uint32 left = --refCount_;
  // left comes from the atomic decrement, so it is returned without touching the deleted object.
  if (left == 0) delete this;
  return left;
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (info == nullptr) return kInvalidArgument;
  *info = info_;
  return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses() { return static_cast<int32>(classes_.size()); }

const PluginFactory::Entry* PluginFactory::entry(int32 index) const {
  // Negative and out-of-range indices give null, which the getClassInfo methods report as
  // kInvalidArgument.
  if (index < 0 || static_cast<size_t>(index) >= classes_.size()) return nullptr;
  return &classes_[static_cast<size_t>(index)];
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  const Entry* e = entry(index);
  if (info == nullptr) return kInvalidArgument;
  if (e == nullptr) return kInvalidArgument;
  *info = {};
  std::memcpy(info->cid, e->info.cid, sizeof(TUID));
  info->cardinality = e->info.cardinality;
  std::memcpy(info->category, e->info.category, sizeof(info->category));
  std::memcpy(info->name, e->info.name, sizeof(info->name));
  return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  const Entry* e = entry(index);
  if (info == nullptr || e == nullptr) return kInvalidArgument;
  *info = e->info;
  return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  const Entry* e = entry(index);
  if (info == nullptr || e == nullptr) return kInvalidArgument;
  *info = {};
  std::memcpy(info->cid, e->info.cid, sizeof(TUID));
  info->cardinality = e->info.cardinality;
  std::memcpy(info->category, e->info.category, sizeof(info->category));
  // category and subCategories stay byte copies; name, vendor, version and sdkVersion are
  // converted to UTF-16.
  toUtf16Field(e->info.name, info->name);
  info->classFlags = e->info.classFlags;
  std::memcpy(info->subCategories, e->info.subCategories, sizeof(info->subCategories));
  toUtf16Field(e->info.vendor, info->vendor);
  toUtf16Field(e->info.version, info->version);
  toUtf16Field(e->info.sdkVersion, info->sdkVersion);
  return kResultOk;
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (cid == nullptr || iid == nullptr) return kInvalidArgument;
  for (const Entry& e : classes_) {
    if (std::memcmp(e.info.cid, cid, sizeof(TUID)) != 0) continue;
    FUnknown* instance = nullptr;
    // Only std::bad_alloc is caught here; it and a null result both answer kOutOfMemory.
    try {
      instance = e.create(e.context);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
    if (instance == nullptr) return kOutOfMemory;
    // The new object holds one reference; the caller gets its own through queryInterface.
    const tresult result = instance->queryInterface(iid, obj);
    // This release drops the creation reference, so on success the object lives on the caller's
    // reference alone.
    instance->release();
    if (result != kResultOk) *obj = nullptr;
    return result == kResultOk ? kResultOk : kNoInterface;
  }
  // No registered class has this cid.
  return kNoInterface;
}

tresult PLUGIN_API PluginFactory::setHostContext(FUnknown* context) {
  // Taking the new reference before releasing the old keeps a context passed twice from reaching
  // zero in between; null just drops the held one.
  if (context) context->addRef();
  if (hostContext_) hostContext_->release();
  hostContext_ = context;
  return kResultOk;
}

}  // namespace jsfx::vst3
