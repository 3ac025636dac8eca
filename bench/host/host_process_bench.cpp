// Cost of ZAMP's process call through the host library, by sample rate, block size and sample
// size, steady and with Low Split automated once per block. The "realtime" counter is seconds
// of audio processed per second of wall time.
#include <benchmark/benchmark.h>

#include "bundle_stream.h"

namespace {

// Arguments: rate, block frames, sample bits, Low Split automated (0 or 1).
void processBlocks(benchmark::State& state) {
  const double rate = double(state.range(0));
  const int block = int(state.range(1));
  const Steinberg::int32 sampleSize =
      state.range(2) == 64 ? Steinberg::Vst::kSample64 : Steinberg::Vst::kSample32;
  const bool automate = state.range(3) != 0;
  bundle_bench::BundleStream stream(rate, block, bundle_bench::kWarmUpSeconds + 2, sampleSize);
  if (!stream.ok()) {
    state.SkipWithError(stream.error().c_str());
    return;
  }
  const size_t warmUp = stream.warmUpBlocks();
  stream.run(0, warmUp, false);
  size_t next = warmUp;
  // prepare() only points the input at the next block (and queues the automation point), so
  // it stays inside the timing rather than pay for pausing the clock.
  for (auto _ : state) {
    if (next == stream.blocks()) next = warmUp;
    stream.prepare(next++, automate);
    stream.process();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * block);
  state.counters["realtime"] = benchmark::Counter(double(state.iterations()) * block / rate,
                                                  benchmark::Counter::kIsRate);
}

void blockMatrix(benchmark::internal::Benchmark* b) {
  for (int64_t rate : {44100, 48000, 96000, 192000})
    for (int64_t block : {32, 128, 1024}) b->Args({rate, block, 32, 0});
  b->Args({48000, 1024, 64, 0});
  for (int64_t rate : {48000, 96000}) b->Args({rate, 128, 32, 1});
  b->ArgNames({"rate", "block", "bits", "automated"});
}

}  // namespace

BENCHMARK(processBlocks)->Apply(blockMatrix);

BENCHMARK_MAIN();
