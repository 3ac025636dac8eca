// The renderer's --set values resolved through ZAMP's controller.
#include "abi_support.h"
#include "parameter_settings.h"

using shelltest::Session;

// Each setting is timed at 0.5 s; at 48000 Hz that gives frame 0.5 × 48000 = 24000, and the
// resolved value, turned back into text by the controller, must read as shownAs.
TEST(RenderSettings, ResolveNumbersListNamesAndSwitchTexts) {
    Session s(ZAMP_BUNDLE);
    ASSERT_TRUE(s.plugin);
    struct Case {
        const char* parameter;
        const char* value;
        const char* shownAs;  // the controller's text of the resolved value
    };
    // The forms accepted here: a plain number, a name in other letter case, a number followed by "
    // %", the parameter given as the number "1000", and switch or list texts such as "on" and
    // "console".
    const Case cases[] = {
        {"Depth", "80", "80.0"},
        {"depth", "80 %", "80.0"},
        {"Bypass", "on", "On"},
        {"1000", "Off", "Off"},
        {"Theme", "console", "Console"},
        {"High Split", "3000", "3000"},
    };
    for (const Case& c : cases) {
        std::vector<render::TimedChange> changes;
        std::string error;
        ASSERT_TRUE(render::resolveSettings(*s.plugin, {{c.parameter, c.value, 0.5}}, 48000, &changes, &error))
            << c.parameter << ": " << error;
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].frame, 24000u);
        EXPECT_EQ(s.plugin->valueText(changes[0].id, changes[0].normalized), c.shownAs) << c.parameter;
    }
}

TEST(RenderSettings, RefuseUnknownParametersAndValues) {
    Session s(ZAMP_BUNDLE);
    ASSERT_TRUE(s.plugin);
    // The last case pairs a valid setting with an unknown one: the whole call must still fail, and
    // an error text must be produced.
    const std::vector<render::ParameterSetting> cases[] = {
        {{"No Such", "1", -1}},
        {{"Bypass", "sideways", -1}},
        {{"Depth", "", -1}},
        {{"Depth", "50", -1}, {"Nope", "1", -1}},
    };
    for (const auto& settings : cases) {
        std::vector<render::TimedChange> changes;
        std::string error;
        EXPECT_FALSE(render::resolveSettings(*s.plugin, settings, 48000, &changes, &error)) << settings.back().parameter;
        EXPECT_FALSE(error.empty());
    }
}
