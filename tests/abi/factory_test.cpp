// The ZAMP module's front door: exported entry points, the factory and its two classes.
#include <gtest/gtest.h>
#include "abi_support.h"
#include "host/host_context.h"
#include "host/module.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include <cstring>

using namespace Steinberg;

namespace {

struct Loaded {
    vsthost::HostContext& host = shelltest::processHost();
    std::unique_ptr<vsthost::Module> module;
    Loaded() {
        std::string error;
        module = vsthost::Module::load(ZAMP_BUNDLE, &host, &error);
        EXPECT_TRUE(module) << error;
    }
};

}  // namespace

TEST(Factory, ExportsTheModuleEntryPoints) {
    Loaded z;
    ASSERT_TRUE(z.module);
    for (const char* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit"})
        EXPECT_NE(z.module->symbol(name), nullptr) << name;
    // The shell's own classes stay hidden.
    EXPECT_EQ(z.module->symbol("_ZN4jsfx5vst3316pluginDefinitionEv"), nullptr);
    EXPECT_EQ(z.module->symbol("_ZN4jsfx5vst3316pluginClassTextsEv"), nullptr);
}

TEST(Factory, HandsOutOneFactoryAndBuildsANewOneAfterItsRelease) {
    Loaded z;
    ASSERT_TRUE(z.module);
    auto getFactory = z.module->getFactoryFunction();
    IPluginFactory* held = z.module->factory();  // the module holds one reference
    IPluginFactory* again = getFactory();
    EXPECT_EQ(again, held);
    EXPECT_EQ(again->addRef(), 3u);  // module's, the second call's, and this one
    EXPECT_EQ(again->release(), 2u);
    again->release();
    z.module->releaseFactory();  // the last reference: the factory frees itself

    IPluginFactory* fresh = getFactory();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->addRef(), 2u);  // a new factory starts with one reference
    EXPECT_EQ(fresh->countClasses(), 2);
    fresh->release();
    EXPECT_EQ(fresh->release(), 0u);
}

TEST(Factory, DescribesTheProcessorAndTheController) {
    Loaded z;
    ASSERT_TRUE(z.module);
    EXPECT_EQ(z.module->factoryInfo().vendor, "Halvik");
    EXPECT_EQ(z.module->factoryInfo().url, "");
    EXPECT_EQ(z.module->factoryInfo().flags, PFactoryInfo::kUnicode);

    const auto& classes = z.module->classes();
    ASSERT_EQ(classes.size(), 2u);
    struct Expected {
        const char* category;
        const char* name;
        const char* subCategories;
    };
    const Expected expected[] = {
        {"Audio Module Class", "ZAMP", "Fx|Dynamics"},
        {"Component Controller Class", "ZAMPController", ""},
    };
    for (size_t i = 0; i < 2; ++i) {
        const vsthost::ClassInfo& c = classes[i];
        EXPECT_EQ(c.category, expected[i].category);
        EXPECT_EQ(c.name, expected[i].name);
        EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
        ASSERT_TRUE(c.hasInfo2);
        // Processor and controller meet through a process-wide registry: not distributable.
        EXPECT_EQ(c.classFlags, 0u);
        EXPECT_EQ(c.subCategories, expected[i].subCategories);
        EXPECT_EQ(c.vendor, "");
        EXPECT_EQ(c.version, "1.8.1");
        EXPECT_EQ(c.sdkVersion, "VST 3.8.1");
        ASSERT_TRUE(c.hasUnicode);
        EXPECT_EQ(c.unicodeName, expected[i].name);
        EXPECT_EQ(c.unicodeVersion, "1.8.1");
        EXPECT_EQ(c.unicodeSdkVersion, "VST 3.8.1");
    }
}

TEST(Factory, ClassIdsHaveThisPlatformsByteOrder) {
    // On Linux the SDK keeps each 32-bit word big-endian (the Windows build stores the first
    // three in COM order); the logical IDs are the same words either way.
    Loaded z;
    ASSERT_TRUE(z.module);
    const std::array<uint8_t, 16> processor = {0x5B, 0x8B, 0x14, 0xD1, 0xD1, 0x49, 0x44, 0xBB,
                                               0x9D, 0xAF, 0x34, 0xFC, 0xF6, 0x3E, 0x06, 0x8F};
    const std::array<uint8_t, 16> controller = {0x4A, 0xDC, 0x72, 0xB2, 0x6F, 0x79, 0x46, 0xF9,
                                                0xB6, 0xAD, 0xF1, 0xCF, 0x25, 0x7C, 0xC3, 0x70};
    EXPECT_EQ(z.module->classes()[0].cid, processor);
    EXPECT_EQ(z.module->classes()[1].cid, controller);

    // The component names the controller class, and the factory makes both.
    TUID cid;
    std::memcpy(cid, processor.data(), 16);
    Vst::IComponent* component = nullptr;
    ASSERT_EQ(z.module->factory()->createInstance(cid, Vst::IComponent::iid.toTUID(),
                                                  reinterpret_cast<void**>(&component)),
              kResultOk);
    TUID named{};
    EXPECT_EQ(component->getControllerClassId(named), kResultOk);
    EXPECT_EQ(std::memcmp(named, controller.data(), 16), 0);
    component->release();

    TUID unknown{};
    void* nothing = reinterpret_cast<void*>(1);
    EXPECT_NE(z.module->factory()->createInstance(unknown, Vst::IComponent::iid.toTUID(), &nothing), kResultOk);
}
