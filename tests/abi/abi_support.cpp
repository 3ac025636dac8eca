// Bundle sessions for the ABI tests.
#include "abi_support.h"
#include <algorithm>
#include <cstdlib>

namespace shelltest {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
// The bundles write no gmem or preset files into the user's folders unless a test asks.
const bool hermetic = [] {
    // The overwrite flag 0 keeps any value the environment already has, and this initializer runs
    // during static initialization, before any test makes a Session.
    setenv("JSFX_GMEM_DIR", "", 0);
    setenv("HALVIK_PRESETS_DIR", "", 0);
    return true;
}();
}  // namespace

// A function-local static, built on the first call and destroyed only at process exit, so every
// Session in the run shares this one context.
vsthost::HostContext& processHost() {
    static vsthost::HostContext host("abi_test");
    return host;
}

// Failures are recorded with ADD_FAILURE rather than asserted, so the test goes on with null
// module or plugin members and its own ASSERT_TRUE(s.plugin) decides whether to stop.
Session::Session(const std::string& bundle, const vsthost::PluginOptions& options) {
    std::string error;
    module = vsthost::Module::load(bundle, &host, &error);
    if (!module) {
        ADD_FAILURE() << error;
        return;
    }
    plugin = vsthost::Plugin::create(*module, host, &error, options);
    if (!plugin) ADD_FAILURE() << error;
}

// A failing ASSERT here returns only from prepare, not from the test, and leaves block null.
void Session::prepare(double rate, int maxBlock, int sampleSize, std::vector<int32> inputChannels) {
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->setupProcessing(rate, maxBlock, sampleSize), kResultOk);
    ASSERT_EQ(plugin->setActive(true), kResultOk);
    plugin->setProcessing(true);
    vsthost::BlockLayout layout;
    layout.sampleSize = sampleSize;
    // A maxBlock of zero or less still gives a one-frame layout.
    layout.maxSamples = maxBlock > 0 ? maxBlock : 1;
    // The queue capacity is raised to at least maxSamples, so a parameter can take a point at
    // every frame of a full block.
    layout.maxPointsPerQueue = std::max(layout.maxPointsPerQueue, layout.maxSamples);  // one per frame
    // An empty list means the plug-in's own input bus channel counts are used.
    layout.inputChannels = inputChannels.empty() ? plugin->audioChannels(kInput) : inputChannels;
    layout.outputChannels = plugin->audioChannels(kOutput);
    block = std::make_unique<vsthost::ProcessBlock>(layout);
}

// For example, index 2 of 5 gives 2 / 4 = 0.5; a count of 1 or less gives 0 and avoids dividing by
// zero.
double listValue(int index, int count) { return count > 1 ? static_cast<double>(index) / (count - 1) : 0.0; }
double modeValue(probe::Mode mode) { return listValue(mode, probe::kModeCount); }
// For example, -1000 maps to 0, 0 to 0.5 and 1000 to 1.
double valueNormalized(double plain) { return (plain + 1000.0) / 2000.0; }

}  // namespace shelltest
