// Realtime factor of the compressor: 10 s of stereo noise in 128-frame blocks, steady and
// with a split frequency automated every block (1 Low Split, 2 High Split).

#include <benchmark/benchmark.h>

#include "effect_stream.h"

namespace {

void processTenSeconds(benchmark::State& state) {
  const double rate = double(state.range(0));
  const int automation = int(state.range(1));
  constexpr double kSeconds = 10;
  effect_bench::EffectStream stream(rate, kSeconds);
  for (auto _ : state) {
    stream.processAll(automation);
    benchmark::DoNotOptimize(stream.outLeft.data());
  }
  // Seconds of audio per second of processing: the realtime factor.
  state.counters["realtime_x"] =
      benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(stream.frames));
}

BENCHMARK(processTenSeconds)
    ->ArgNames({"rate", "automated"})
    ->Args({48000, 0})
    ->Args({48000, 1})
    ->Args({48000, 2})
    ->Args({96000, 0})
    ->Args({96000, 1})
    ->Args({96000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
