// The module's factory as a host sees it through GetPluginFactory.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace {

using namespace Steinberg;

// Holds one factory reference for a test.
struct FactoryRef {
  // Each GetPluginFactory call hands out one reference, and the destructor gives it back.
  FactoryRef() : factory(GetPluginFactory()) {}
  ~FactoryRef() { factory->release(); }
  IPluginFactory* factory;
  // queryInterface adds a reference, which is dropped at once; the pointer stays valid because the
  // FactoryRef still holds the factory.
  IPluginFactory3* v3() {
    IPluginFactory3* f = nullptr;
    factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&f));
    if (f) f->release();  // the FactoryRef keeps it alive
    return f;
  }
};

TEST(PluginFactory, LaterCallsShareTheFactoryAndARefreshFollowsTheLastRelease) {
  IPluginFactory* first = GetPluginFactory();
  IPluginFactory* second = GetPluginFactory();
  EXPECT_EQ(first, second);
  // Two references from the calls plus this addRef give 3.
  EXPECT_EQ(first->addRef(), 3u);  // the two calls and this one
  EXPECT_EQ(first->release(), 2u);
  EXPECT_EQ(second->release(), 1u);
  // The count reaching zero ends this factory, so the next call builds a new one.
  EXPECT_EQ(first->release(), 0u);
  IPluginFactory* fresh = GetPluginFactory();
  ASSERT_NE(fresh, nullptr);
  // The fresh factory holds one reference from its call, so addRef returns 2, and the two releases
  // below bring it back to zero.
  EXPECT_EQ(fresh->addRef(), 2u);  // a new factory, starting from one reference
  fresh->release();
  fresh->release();
}

TEST(PluginFactory, DescribesTheProcessorFirstAndThenTheController) {
  FactoryRef ref;
  PFactoryInfo info;
  // kUnicode is the only flag, so hosts are told to use the UTF-16 class info.
  ASSERT_EQ(ref.factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Halvik");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

  IPluginFactory3* f = ref.v3();
  ASSERT_NE(f, nullptr);
  // Index 0 is the processor and index 1 the controller; later tests fetch the class ids by these
  // indices.
  ASSERT_EQ(f->countClasses(), 2);
  PClassInfo2 processor, controller;
  ASSERT_EQ(f->getClassInfo2(0, &processor), kResultOk);
  ASSERT_EQ(f->getClassInfo2(1, &controller), kResultOk);
  EXPECT_STREQ(processor.category, kVstAudioEffectClass);
  EXPECT_STREQ(processor.name, "ZAMP");
  EXPECT_STREQ(processor.subCategories, "Fx|Dynamics");
  // 0x7FFFFFFF is the SDK's value for any number of instances.
  EXPECT_EQ(processor.cardinality, 0x7FFFFFFF);
  EXPECT_EQ(processor.classFlags, 0u);  // not distributable: both halves share one process
  EXPECT_STREQ(processor.version, "1.8.1");
  EXPECT_STREQ(controller.category, kVstComponentControllerClass);
  EXPECT_STREQ(controller.name, "ZAMPController");
  EXPECT_STREQ(controller.subCategories, "");
  EXPECT_EQ(controller.classFlags, 0u);

  PClassInfoW wide;
  // The UTF-16 form carries name, version and SDK version as wide strings, while subCategories
  // stays 8-bit.
  ASSERT_EQ(f->getClassInfoUnicode(0, &wide), kResultOk);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.name)), u"ZAMP");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.version)), u"1.8.1");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.sdkVersion)),
            std::u16string(u"VST 3.8.1"));
  EXPECT_STREQ(wide.subCategories, "Fx|Dynamics");
  // Both forms of class info must name the same class id.
  EXPECT_EQ(std::memcmp(wide.cid, processor.cid, sizeof(TUID)), 0);

  // One past the last class and a negative index are both rejected.
  EXPECT_EQ(f->getClassInfo2(2, &processor), kInvalidArgument);
  EXPECT_EQ(f->getClassInfoUnicode(-1, &wide), kInvalidArgument);
}

TEST(PluginFactory, ProcessorClassIdKeepsTheLogicalIdOfEveryPlatform) {
  FactoryRef ref;
  PClassInfo info;
  ASSERT_EQ(ref.factory->getClassInfo(0, &info), kResultOk);
#if COM_COMPATIBLE
  // The raw bytes of a class id depend on COM_COMPATIBLE, so each branch lists them as that build
  // stores them.
  const uint8_t expected[16] = {0xD1, 0x14, 0x8B, 0x5B, 0x49, 0xD1, 0xBB, 0x44,
                                0x9D, 0xAF, 0x34, 0xFC, 0xF6, 0x3E, 0x06, 0x8F};
#else
  const uint8_t expected[16] = {0x5B, 0x8B, 0x14, 0xD1, 0xD1, 0x49, 0x44, 0xBB,
                                0x9D, 0xAF, 0x34, 0xFC, 0xF6, 0x3E, 0x06, 0x8F};
#endif
  EXPECT_EQ(std::memcmp(info.cid, expected, 16), 0);
  char text[33];
  // FUID reads the stored bytes back as the logical id, so its text form is the same on every
  // platform; 33 chars hold 32 hex digits and the terminator.
  FUID::fromTUID(info.cid).toString(text);
  EXPECT_STREQ(text, "5B8B14D1D14944BB9DAF34FCF63E068F");
}

TEST(PluginFactory, CreatesBothClassesThroughTheirInterfaces) {
  FactoryRef ref;
  PClassInfo processorInfo, controllerInfo;
  ref.factory->getClassInfo(0, &processorInfo);
  ref.factory->getClassInfo(1, &controllerInfo);

  Vst::IComponent* component = nullptr;
  ASSERT_EQ(ref.factory->createInstance(processorInfo.cid, Vst::IComponent::iid,
                                        reinterpret_cast<void**>(&component)),
            kResultOk);
  ASSERT_NE(component, nullptr);
  // The processor also offers IProcessContextRequirements; the reference this query adds is
  // released next.
  Vst::IProcessContextRequirements* requirements = nullptr;
  EXPECT_EQ(component->queryInterface(Vst::IProcessContextRequirements::iid,
                                      reinterpret_cast<void**>(&requirements)),
            kResultOk);
  if (requirements) requirements->release();
  TUID controllerId;
  // The component must name exactly the class the factory lists at index 1.
  EXPECT_EQ(component->getControllerClassId(controllerId), kResultOk);
  EXPECT_EQ(std::memcmp(controllerId, controllerInfo.cid, sizeof(TUID)), 0);
  component->release();

  Vst::IEditController* controller = nullptr;
  ASSERT_EQ(ref.factory->createInstance(controllerInfo.cid, Vst::IEditController::iid,
                                        reinterpret_cast<void**>(&controller)),
            kResultOk);
  controller->release();

  // Preset to a non-null value, so the test sees a failed createInstance clear the output pointer.
  void* nothing = reinterpret_cast<void*>(1);
  // The processor class offers no IEditController, so the request fails with kNoInterface.
  EXPECT_EQ(ref.factory->createInstance(processorInfo.cid, Vst::IEditController::iid, &nothing),
            kNoInterface);
  EXPECT_EQ(nothing, nullptr);
  TUID unknown = {};
  EXPECT_EQ(ref.factory->createInstance(unknown, Vst::IComponent::iid, &nothing), kNoInterface);
  EXPECT_EQ(nothing, nullptr);
}

}  // namespace

// Module entry and exit functions exported with C linkage by the module under test.
extern "C" bool ModuleEntry(void*);
extern "C" bool ModuleExit();

namespace {

// Entries are counted: two entries need two exits before the count is back at zero.
TEST(ModuleEntry, ExitsMustMatchEntries) {
  int handle = 0;
  EXPECT_TRUE(ModuleEntry(&handle));
  EXPECT_TRUE(ModuleEntry(nullptr));
  EXPECT_TRUE(ModuleExit());
  EXPECT_TRUE(ModuleExit());
  EXPECT_FALSE(ModuleExit());  // one exit too many is refused, the count stays at zero
  // A fresh entry and exit still pair up after the refused exit.
  EXPECT_TRUE(ModuleEntry(nullptr));
  EXPECT_TRUE(ModuleExit());
}

}  // namespace
