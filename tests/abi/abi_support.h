// Loading a bundle and driving one instance of it through the host library, for the ABI tests.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "host/module.h"
#include "host/plugin.h"
#include "host/process_block.h"
#include "probe_cases.h"

namespace shelltest {

// The one host context of the test process. A module's factory is shared by every load of
// the same library and keeps the context it was last given, so the context must outlive them
// all, as a DAW's does.
vsthost::HostContext& processHost();

// One loaded bundle with one instance. Process helpers use one ProcessBlock made by prepare().
struct Session {
    explicit Session(const std::string& bundle, const vsthost::PluginOptions& options = {});

    // setupProcessing + setActive + setProcessing, then a ProcessBlock matching the buses.
    void prepare(double rate = 48000, int maxBlock = 512, int sampleSize = Steinberg::Vst::kSample64,
                 std::vector<Steinberg::int32> inputChannels = {});
    Steinberg::tresult process(int samples) { return block->process(*plugin->processor(), samples); }
    void change(Steinberg::Vst::ParamID id, double normalized, int offset = 0) {
        ASSERT_TRUE(block->parameterChanges().add(id, offset, normalized));
    }
    // Output channel values at frame 0 after one more block of `samples` frames.
    std::pair<double, double> sample(int frame = 0) const {
        return {block->outputSample(0, 0, frame), block->outputSample(0, 1, frame)};
    }

    vsthost::HostContext& host = processHost();
    std::unique_ptr<vsthost::Module> module;
    std::unique_ptr<vsthost::Plugin> plugin;
    std::unique_ptr<vsthost::ProcessBlock> block;
};

// The probe's list sliders take index k of count values at normalized k / (count - 1).
double listValue(int index, int count);
double modeValue(probe::Mode mode);
// The probe's Value slider spans -1000..1000.
double valueNormalized(double plain);

}  // namespace shelltest
