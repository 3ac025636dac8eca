#pragma once
// PluginFactory: the module's VST3 class factory (IPluginFactory, 2 and 3). It lists the
// registered classes, creates instances of them and converts their texts to UTF-16 for hosts
// that ask for the Unicode class information.
//
// Reference counted like every VST3 object: it starts with one reference, and the last release
// deletes it and clears the owner's pointer to it, so the module can build a fresh one later.
// Hosts call it from one thread at a time.

#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace jsfx::vst3 {

class PluginFactory : public Steinberg::IPluginFactory3 {
 public:
  using CreateFunction = Steinberg::FUnknown* (*)(void* context);

  // owner, when given, is cleared when this factory is destroyed (if it still points here).
  PluginFactory(const Steinberg::PFactoryInfo& info, PluginFactory** owner);
  PluginFactory(const PluginFactory&) = delete;
  PluginFactory& operator=(const PluginFactory&) = delete;

  void registerClass(const Steinberg::PClassInfo2& info, CreateFunction create, void* context);

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPluginFactory
  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  Steinberg::int32 PLUGIN_API countClasses() override;
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index,
                                             Steinberg::PClassInfo* info) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                               void** obj) override;
  // IPluginFactory2
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                              Steinberg::PClassInfo2* info) override;
  // IPluginFactory3
  Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                    Steinberg::PClassInfoW* info) override;
  Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

 private:
  struct Entry {
    Steinberg::PClassInfo2 info;
    CreateFunction create;
    void* context;
  };

  virtual ~PluginFactory();
  const Entry* entry(Steinberg::int32 index) const;

  std::atomic<Steinberg::uint32> refCount_{1};
  Steinberg::PFactoryInfo info_;
  PluginFactory** owner_;
  std::vector<Entry> classes_;
  Steinberg::FUnknown* hostContext_ = nullptr;  // one reference held while set
};

}  // namespace jsfx::vst3
