// A host rendering a minute of stereo audio from memory through the built bundle: each block's
// input and output buffers lie at the block's place in one long recording (32-bit, 48 kHz),
// so the plug-in meets the host's audio as it streams past rather than the same small buffers
// again and again. Reports CPU time per frame:
//   streamFromMemory/block:N   one block size per run ("cpu_per_frame");
//   streamBothBlockSizes       128- and 1024-frame blocks taking turns every quarter second
//                              of audio within each run, so that both meet the same machine
//                              load ("cpu_per_frame_128", "cpu_per_frame_1024" and their
//                              "ratio_1024_to_128", below 1 when the larger block is faster).
//   taskset -c 3 build/plain/bench/host/host_stream_bench --benchmark_repetitions=8
//     --benchmark_enable_random_interleaving=true
// With ZAMP_BASELINE_BUNDLE naming another build's ZAMP.vst3, the same runs of that bundle
// interleave with these ones, so that two builds compare on the same machine load.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bundle_stream.h"

namespace {

constexpr double kRecordingSeconds = 60;

std::unique_ptr<bundle_bench::BundleStream> openStream(int block, const std::string& bundle) {
  auto stream = std::make_unique<bundle_bench::BundleStream>(
      48000, block, bundle_bench::kWarmUpSeconds + kRecordingSeconds, Steinberg::Vst::kSample32,
      true, bundle);
  if (stream->ok()) stream->run(0, stream->warmUpBlocks(), 0);
  return stream;
}

// The host's loop: the next `count` blocks of the recording, starting again after the warm-up
// at its end.
void streamBlocks(bundle_bench::BundleStream& stream, size_t& next, size_t count) {
  for (size_t b = 0; b < count; ++b) {
    if (next == stream.blocks()) next = stream.warmUpBlocks();
    stream.prepare(next++, 0);
    stream.process();
  }
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void streamFromMemory(benchmark::State& state, const std::string& bundle) {
  const int block = int(state.range(0));
  const auto stream = openStream(block, bundle);
  if (!stream->ok()) {
    state.SkipWithError(stream->error().c_str());
    return;
  }
  size_t next = stream->warmUpBlocks();
  for (auto _ : state) streamBlocks(*stream, next, 1);
  state.SetItemsProcessed(int64_t(state.iterations()) * block);
  state.counters["cpu_per_frame"] =
      benchmark::Counter(double(block), benchmark::Counter::kIsIterationInvariantRate |
                                            benchmark::Counter::kInvert);
}

void streamBothBlockSizes(benchmark::State& state, const std::string& bundle) {
  constexpr int kSmall = 128, kLarge = 1024;
  const auto small = openStream(kSmall, bundle), large = openStream(kLarge, bundle);
  if (!small->ok() || !large->ok()) {
    state.SkipWithError((small->ok() ? large : small)->error().c_str());
    return;
  }
  // A quarter second of audio per turn, the two sizes in turns small, large, large, small.
  constexpr size_t kTurnFrames = 12288;
  size_t nextSmall = small->warmUpBlocks(), nextLarge = large->warmUpBlocks();
  double smallSeconds = 0, largeSeconds = 0;
  const auto turn = [&](bool isLarge) {
    const double start = threadSeconds();
    if (isLarge)
      streamBlocks(*large, nextLarge, kTurnFrames / kLarge);
    else
      streamBlocks(*small, nextSmall, kTurnFrames / kSmall);
    (isLarge ? largeSeconds : smallSeconds) += threadSeconds() - start;
  };
  for (auto _ : state) {
    turn(false);
    turn(true);
    turn(true);
    turn(false);
  }
  const double frames = double(state.iterations()) * 2 * kTurnFrames;
  state.SetItemsProcessed(int64_t(2 * frames));
  state.counters["cpu_per_frame_128"] = smallSeconds / frames;
  state.counters["cpu_per_frame_1024"] = largeSeconds / frames;
  state.counters["ratio_1024_to_128"] = largeSeconds / smallSeconds;
}

// Each run lasts long enough to stream through the whole recording.
void registerFor(const std::string& prefix, const std::string& bundle) {
  benchmark::RegisterBenchmark((prefix + "streamFromMemory").c_str(), streamFromMemory, bundle)
      ->ArgName("block")
      ->Arg(128)
      ->Arg(1024)
      ->MinTime(1.0);
  benchmark::RegisterBenchmark((prefix + "streamBothBlockSizes").c_str(), streamBothBlockSizes,
                               bundle)
      ->MinTime(2.0);
}

}  // namespace

int main(int argc, char** argv) {
  registerFor("", ZAMP_BUNDLE);
  if (const char* baseline = std::getenv("ZAMP_BASELINE_BUNDLE")) registerFor("baseline/", baseline);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
