// Bundle path resolution and the ways loading a module fails.
#include "host/module.h"

#include <gtest/gtest.h>

// The library path is the bundle folder plus Contents/x86_64-linux/ plus the folder name, with
// ".vst3" dropped and ".so" added. A trailing slash is ignored, and a name without the suffix is
// used whole, e.g. "Odd" gives "Odd.so".
TEST(Module, BundleFolderNamesItsLibrary) {
    EXPECT_EQ(vsthost::bundleLibraryPath("/x/ZAMP.vst3"), "/x/ZAMP.vst3/Contents/x86_64-linux/ZAMP.so");
    EXPECT_EQ(vsthost::bundleLibraryPath("/x/ZAMP.vst3/"), "/x/ZAMP.vst3/Contents/x86_64-linux/ZAMP.so");
    EXPECT_EQ(vsthost::bundleLibraryPath("Odd"), "Odd/Contents/x86_64-linux/Odd.so");
}

TEST(Module, LoadFailuresAreReportedNotThrown) {
    struct Case {
        std::string path;
        std::string expectedError;
    };
    const Case cases[] = {
        {"/nonexistent/Nothing.vst3", "cannot load /nonexistent/Nothing.vst3/Contents/x86_64-linux/Nothing.so"},
        {"/tmp", "cannot load /tmp/Contents/x86_64-linux/tmp.so"},
        {NOT_A_PLUGIN_PATH, "no GetPluginFactory in "},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(vsthost::Module::load(c.path, nullptr, &error), nullptr) << c.path;
        // rfind at position 0 checks only the prefix, so the third message may continue with the
        // library path after "in ".
        EXPECT_EQ(error.rfind(c.expectedError, 0), 0u) << error;
    }
}
