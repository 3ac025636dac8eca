// A host rendering a minute of stereo audio from memory through the built bundle: each block's
// input and output buffers lie at the block's place in one long recording (32-bit, 48 kHz),
// so the plug-in meets the host's audio as it streams past rather than the same small buffers
// again and again. Reports CPU time per frame ("cpu_per_frame") to compare block sizes:
//   taskset -c 3 build/plain/bench/host/host_stream_bench --benchmark_repetitions=8
//     --benchmark_enable_random_interleaving=true
// With ZAMP_BASELINE_BUNDLE naming another build's ZAMP.vst3, the same runs of that bundle
// interleave with these ones, so that two builds compare on the same machine load.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bundle_stream.h"

namespace {

constexpr double kRecordingSeconds = 60;

void streamFromMemory(benchmark::State& state, const std::string& bundle) {
  const int block = int(state.range(0));
  bundle_bench::BundleStream stream(48000, block, bundle_bench::kWarmUpSeconds + kRecordingSeconds,
                                    Steinberg::Vst::kSample32, true, bundle);
  if (!stream.ok()) {
    state.SkipWithError(stream.error().c_str());
    return;
  }
  const size_t warmUp = stream.warmUpBlocks();
  stream.run(0, warmUp, false);
  size_t next = warmUp;
  for (auto _ : state) {
    if (next == stream.blocks()) next = warmUp;
    stream.prepare(next++, false);
    stream.process();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * block);
  state.counters["cpu_per_frame"] =
      benchmark::Counter(double(block), benchmark::Counter::kIsIterationInvariantRate |
                                            benchmark::Counter::kInvert);
}

// Argument: block frames. Each run lasts long enough to stream through the whole recording.
void blockSizes(benchmark::internal::Benchmark* b) {
  b->ArgName("block")->Arg(128)->Arg(1024)->MinTime(1.0);
}

}  // namespace

int main(int argc, char** argv) {
  blockSizes(benchmark::RegisterBenchmark("streamFromMemory", streamFromMemory, std::string(ZAMP_BUNDLE)));
  if (const char* baseline = std::getenv("ZAMP_BASELINE_BUNDLE"))
    blockSizes(benchmark::RegisterBenchmark("baseline/streamFromMemory", streamFromMemory,
                                            std::string(baseline)));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
