// The renderer's command line.
#include "options.h"

#include <gtest/gtest.h>

using render::Options;

// Two bare words are input and output; -s and --set both add a setting, written Name=value or
// Name@seconds=value, with -1 meaning no time; -c turns on compensation.
TEST(RenderOptions, ParsesFilesSettingsAndSwitches) {
    Options o;
    std::string error;
    ASSERT_TRUE(render::parseOptions({"in.wav", "out.flac", "-s", "Depth=50", "--set", "Bypass@1.5=On", "-c",
                                      "--block", "256", "--double", "--bits", "16", "--load-state", "a.state"},
                                     &o, &error))
        << error;
    EXPECT_EQ(o.input, "in.wav");
    EXPECT_EQ(o.output, "out.flac");
    ASSERT_EQ(o.settings.size(), 2u);
    EXPECT_EQ(o.settings[0].parameter, "Depth");
    EXPECT_EQ(o.settings[0].value, "50");
    EXPECT_EQ(o.settings[0].atSeconds, -1);
    EXPECT_EQ(o.settings[1].parameter, "Bypass");
    EXPECT_EQ(o.settings[1].value, "On");
    EXPECT_EQ(o.settings[1].atSeconds, 1.5);
    EXPECT_TRUE(o.compensate);
    EXPECT_TRUE(o.doublePrecision);
    EXPECT_EQ(o.block, 256);
    EXPECT_EQ(o.bits, "16");
    EXPECT_EQ(o.loadState, "a.state");
}

// Each line is refused with a message: a switch missing its value, a block that is zero or not a
// whole number, an unsupported bit depth, a setting without "=" or a name, a negative or
// non-numeric time, a NaN rate, zero seconds, a third file, or an unknown switch.
TEST(RenderOptions, RefusesUnusableCommandLines) {
    const std::vector<std::vector<std::string>> cases = {
        {"--block"},           {"--block", "0"},        {"--block", "12.5"},  {"--block", "many"},
        {"--bits", "20"},      {"-s", "Depth"},         {"-s", "=3"},          {"-s", "@2=3"},
        {"-s", "Depth@-1=3"},  {"-s", "Depth@x=3"},     {"--rate", "nan"},    {"--seconds", "0"},
        {"a", "b", "c"},       {"a", "b", "-o", "c"},   {"--frobnicate"},
    };
    for (const auto& args : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(render::parseOptions(args, &o, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}
