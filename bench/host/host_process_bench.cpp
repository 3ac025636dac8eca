// Cost of ZAMP's process call through the host library, by sample rate, block size and sample
// size, steady and with Low Split automated once per block; and the cost of many Low Split
// points in one block against one point. The "realtime" counter is seconds of audio processed
// per second of wall time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bundle_stream.h"

namespace {

// Arguments: rate, block frames, sample bits, Low Split points per block (0 or 1).
void processBlocks(benchmark::State& state) {
  const double rate = double(state.range(0));
  const int block = int(state.range(1));
  const Steinberg::int32 sampleSize =
      state.range(2) == 64 ? Steinberg::Vst::kSample64 : Steinberg::Vst::kSample32;
  const int points = int(state.range(3));
  bundle_bench::BundleStream stream(rate, block, bundle_bench::kWarmUpSeconds + 2, sampleSize);
  if (!stream.ok()) {
    state.SkipWithError(stream.error().c_str());
    return;
  }
  const size_t warmUp = stream.warmUpBlocks();
  stream.run(0, warmUp, 0);
  size_t next = warmUp;
  // prepare() only points the input at the next block (and queues the automation points), so
  // it stays inside the timing rather than pay for pausing the clock.
  for (auto _ : state) {
    if (next == stream.blocks()) next = warmUp;
    stream.prepare(next++, points);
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
  b->ArgNames({"rate", "block", "bits", "points"});
}

// Arguments: Low Split points per 128-frame block at 48 kHz, Clean XOV (0 or 1). Every
// iteration times a block with that many points and, beside it, a block with one point; the
// reported time is the first, "x_one_point" the ratio of the two sums.
void lowSplitPoints(benchmark::State& state) {
  const int points = int(state.range(0));
  const int block = 128;
  bundle_bench::BundleStream stream(48000, block, bundle_bench::kWarmUpSeconds + 2);
  if (!stream.ok()) {
    state.SkipWithError(stream.error().c_str());
    return;
  }
  stream.queueParameter(bundle_bench::kCleanXovId, double(state.range(1)));
  const size_t warmUp = stream.warmUpBlocks();
  stream.run(0, warmUp, 0);
  using Clock = std::chrono::steady_clock;
  const auto timed = [&stream](size_t index, int n) {
    stream.prepare(index, n);
    const Clock::time_point start = Clock::now();
    stream.process();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  size_t next = warmUp;
  double many = 0, one = 0;
  for (auto _ : state) {
    if (next + 2 > stream.blocks()) next = warmUp;
    const double t = timed(next++, points);
    one += timed(next++, 1);
    many += t;
    state.SetIterationTime(t);
  }
  state.counters["x_one_point"] = one > 0 ? many / one : 0;
}

}  // namespace

BENCHMARK(processBlocks)->Apply(blockMatrix);
BENCHMARK(lowSplitPoints)
    ->ArgsProduct({{1, 16, 128}, {0, 1}})
    ->ArgNames({"points", "clean_xov"})
    ->UseManualTime();

BENCHMARK_MAIN();
