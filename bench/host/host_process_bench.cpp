// Cost of ZAMP's process call through the host library, per block size and sample size. The
// "realtime" counter is seconds of audio processed per second of wall time at 48 kHz.
#include <benchmark/benchmark.h>
#include <cmath>
#include "host/module.h"
#include "host/plugin.h"
#include "host/process_block.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

static void processBlocks(benchmark::State& state) {
    const int32 block = static_cast<int32>(state.range(0));
    const int32 sampleSize = state.range(1) == 64 ? kSample64 : kSample32;
    static vsthost::HostContext host("host_process_bench");
    std::string error;
    auto module = vsthost::Module::load(ZAMP_BUNDLE, &host, &error);
    if (!module) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto plugin = vsthost::Plugin::create(*module, host, &error);
    if (!plugin || plugin->setupProcessing(48000, block, sampleSize) != kResultOk || plugin->setActive(true) != kResultOk) {
        state.SkipWithError("cannot set the plug-in up");
        return;
    }
    plugin->setProcessing(true);
    vsthost::BlockLayout layout;
    layout.sampleSize = sampleSize;
    layout.maxSamples = block;
    layout.inputChannels = plugin->audioChannels(kInput);
    layout.outputChannels = plugin->audioChannels(kOutput);
    vsthost::ProcessBlock io(layout);
    long frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32 c = 0; c < 2; ++c)
            for (int32 f = 0; f < block; ++f)
                io.setInputSample(0, c, f, 0.3 * std::sin(0.05 * (frame + f)) * (1 + ((frame / 48000) % 2)));
        state.ResumeTiming();
        io.process(*plugin->processor(), block);
        frame += block;
    }
    state.SetItemsProcessed(state.iterations() * block);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(processBlocks)->Args({64, 32})->Args({512, 32})->Args({512, 64})->Args({4096, 32});

BENCHMARK_MAIN();
