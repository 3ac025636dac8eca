// The host library's plug-in lifecycle, class list, parameters and state, on the fixture bundle.
#include "host/plugin.h"

#include <cstring>
#include "fixture.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

// Before the body calls anything, the log already holds the whole creation order: the module's
// entry, both parts initialized, the controller given its handler, the two connected, and the
// controller given the component's state.
TEST_F(FixtureTest, CreatesConnectsAndTearsDownInAHostsOrder) {
    EXPECT_EQ(log(),
              "module.entry;component.initialize;controller.initialize;controller.handler;"
              "component.connect;controller.hello;controller.connect;controller.setComponentState;");
    ASSERT_EQ(plugin->setupProcessing(48000, 256), kResultOk);
    ASSERT_EQ(plugin->setActive(true), kResultOk);
    plugin->setProcessing(true);
    // Activating and starting processing first means the teardown has to undo them, and clearing
    // the log leaves only the teardown's entries to compare.
    clearLog();
    plugin.reset();
    // Teardown runs in reverse: processing stops and the component deactivates before any
    // disconnect, and the controller is terminated and destroyed before the component.
    EXPECT_EQ(log(),
              "processor.stop;component.deactivate;component.disconnect;controller.disconnect;"
              "controller.nohandler;controller.terminate;component.terminate;controller.destroy;"
              "component.destroy;");
    module.reset();
    // The module exits only once its own pointer is reset; the last 12 characters are exactly
    // "module.exit;".
    EXPECT_EQ(log().substr(log().size() - 12), "module.exit;");
}

TEST_F(FixtureTest, ReadsFactoryAndClassInfo) {
    EXPECT_EQ(module->factoryInfo().vendor, "Fixture Works");
    ASSERT_EQ(module->classes().size(), 2u);
    const vsthost::ClassInfo* audio = module->findClass(kVstAudioEffectClass);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->name, "Fixture Delay");
    EXPECT_TRUE(audio->hasInfo2);
    EXPECT_FALSE(audio->hasUnicode);  // the fixture has no IPluginFactory3
    EXPECT_EQ(audio->subCategories, "Fx|Delay");
    EXPECT_EQ(audio->cid[0], 0x11);
    EXPECT_EQ(module->findClass("No Such Category"), nullptr);
}

TEST_F(FixtureTest, FindsParametersByTitleOrIdAndConvertsThroughTheController) {
    // A title matches whatever its case, and an id matches as decimal text; a partial title, an
    // unknown id or empty text finds nothing.
    ASSERT_NE(plugin->findParameter("gain"), nullptr);
    EXPECT_EQ(plugin->findParameter("1"), plugin->findParameter("Gain"));
    EXPECT_EQ(plugin->findParameter("2"), nullptr);
    EXPECT_EQ(plugin->findParameter("Gai"), nullptr);
    EXPECT_EQ(plugin->findParameter(""), nullptr);
    const vsthost::ParameterDescription& gain = *plugin->findParameter("Gain");
    EXPECT_EQ(gain.units, "x");
    // The controller's conversions agree with plain = 2 × normalized: 0.25 shows as "0.50", "1.5"
    // parses to 0.75, and plain 1.0 gives 0.5.
    EXPECT_EQ(plugin->valueText(gain.id, 0.25), "0.50");
    double normalized = -1;
    EXPECT_TRUE(plugin->parseValueText(gain.id, "1.5", &normalized));
    EXPECT_DOUBLE_EQ(normalized, 0.75);
    EXPECT_FALSE(plugin->parseValueText(gain.id, "loud", &normalized));
    EXPECT_DOUBLE_EQ(plugin->plainToNormalized(gain.id, 1.0), 0.5);
}

TEST_F(FixtureTest, StateGoesToTheComponentAndThenTheController) {
    std::vector<char> chunk;
    ASSERT_TRUE(plugin->saveState(&chunk));
    // The saved state is one double; writing 1.5 into it and loading it reaches the controller as
    // normalized 0.75.
    ASSERT_EQ(chunk.size(), sizeof(double));
    const double gain = 1.5;
    std::memcpy(chunk.data(), &gain, sizeof gain);
    ASSERT_EQ(plugin->loadState(chunk), kResultOk);
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(1), 0.75);

    std::vector<char> again;
    ASSERT_TRUE(plugin->saveState(&again));
    // A second save that returns the same bytes shows the component now holds the loaded state.
    EXPECT_EQ(again, chunk);
    EXPECT_EQ(plugin->loadState(std::vector<char>(3, 0)), kResultFalse);  // too short
}
