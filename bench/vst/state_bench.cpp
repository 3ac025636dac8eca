// The compressor's state work on the user-interface thread with its largest layout: A and B
// used and all 98 user presets named, in the bank and on disk. Measures an undo snapshot's
// capture and recall and a state load, and how long the audio thread waits at most for the
// instance lock while snapshots are captured back to back (the audio thread waits for the
// lock during a capture instead of going silent).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/vst/stereo_block.h"
#include "effect/linear_vxr_program.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/runtime/temp_folder.h"
#include "tests/state/byte_stream.h"
#include "vst/processor.h"
#include "vst/shared.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;

constexpr int32 kBlock = 128;
constexpr double kRate = 48000.0;

// One processor whose program holds the full layout; the presets live in a temporary folder.
class FullState {
 public:
  FullState() {
    setenv("JSFX_GMEM_DIR", "", 1);
    setenv("HALVIK_PRESETS_DIR", folder_.path().c_str(), 1);
    processor->initialize(&host_);
    ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
    processor->setupProcessing(setup);
    processor->setActive(true);
    for (size_t i = 0; i < size_t(kBlock); ++i)
      block_.in[0][i] = block_.in[1][i] = float(0.3 * std::sin(0.01 * double(i)));
    auto& p = static_cast<LinearVXR_Program&>(processor->shared->program());
    p.pollBank();
    p.selectAB(1);
    p.selectAB(0);
    for (int k = 0; k < 98; ++k) {
      p.slider1 = k;
      const std::string name = "Preset number " + std::to_string(k + 1);
      {
        jsfx::StringAccess access(&p);
        *p.writableString(jsfx::Program::kNamedBase + 8) = name;  // the name dialog's text
      }
      p.name_edit_slot = k;
      p.commitNameEntry();
      p.saveCommittedUserPreset();
    }
    testing_support::ByteStream out;
    processor->getState(&out);
    chunk = out.data;
  }
  ~FullState() {
    processor->setActive(false);
    processor->terminate();
    processor->release();
  }

  jsfx::vst3::Shared& shared() { return *processor->shared; }

  // One audio block through process(), as a host's audio thread calls it.
  void processBlock() { processor->process(block_.data); }

  std::string chunk;  // the state chunk of the full layout
  jsfx::vst3::Processor* processor = new jsfx::vst3::Processor();

 private:
  testing_support::TempFolder folder_;
  HostApplication host_;
  bench_support::StereoBlock block_{kBlock};
};

void BM_SnapshotCapture(benchmark::State& state) {
  FullState s;
  size_t bytes = 0;
  for (auto _ : state) {
    jsfx::vst3::QuickSaveLock lock(s.shared());
    const jsfx::vst3::Snapshot snapshot = s.shared().captureSnapshot();
    bytes = snapshot.blob.size();
    benchmark::DoNotOptimize(snapshot.blob.data());
  }
  state.counters["blob_bytes"] = double(bytes);
}

void BM_SnapshotRecall(benchmark::State& state) {
  FullState s;
  {
    jsfx::vst3::QuickSaveLock lock(s.shared());
    s.shared().snapshots[7] = s.shared().captureSnapshot();
  }
  for (auto _ : state) {
    jsfx::vst3::QuickSaveLock lock(s.shared());
    s.shared().recallSnapshot(7);
  }
}

void BM_StateLoad(benchmark::State& state) {
  FullState s;
  for (auto _ : state) {
    testing_support::ByteStream in(s.chunk);
    s.processor->setState(&in);
  }
  state.counters["chunk_bytes"] = double(s.chunk.size());
}

// Durations of audio blocks run without pause on a thread of their own until stop is set.
class AudioThread {
 public:
  explicit AudioThread(FullState& s)
      : thread_([this, &s] {
          blocks_.reserve(1 << 20);
          while (!stop_.load()) {
            const auto t0 = Clock::now();
            s.processBlock();
            const std::chrono::duration<double, std::micro> took = Clock::now() - t0;
            if (blocks_.size() < blocks_.capacity()) blocks_.push_back(took.count());
          }
        }) {}
  // Stops the thread and gives the block durations sorted, in microseconds.
  std::vector<double> finish() {
    stop_ = true;
    thread_.join();
    std::sort(blocks_.begin(), blocks_.end());
    return blocks_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<double> blocks_;
  std::thread thread_;
};

double quantile(const std::vector<double>& sorted, double q) {
  return sorted.empty() ? 0.0 : sorted[size_t(q * double(sorted.size() - 1))];
}

// How long audio blocks take while the benchmark's thread captures snapshots, back to back
// (argument 0) or with that many microseconds between them; a block that finds a capture
// running waits for it. The 99.9th percentile and the longest block are reported in
// microseconds, beside the same figures of a run without captures (a shared machine's
// scheduling shows in both). Back to back, the capturing thread tends to take the freed lock
// again before the waiting audio thread wakes, so one block may wait through many captures.
void BM_AudioWaitWhileCapturing(benchmark::State& state) {
  FullState s;
  AudioThread quiet(s);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<double> alone = quiet.finish();

  const auto pause = std::chrono::microseconds(state.range(0));
  AudioThread audio(s);
  for (auto _ : state) {
    {
      jsfx::vst3::QuickSaveLock lock(s.shared());
      benchmark::DoNotOptimize(s.shared().captureSnapshot());
    }
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
  }
  const std::vector<double> blocks = audio.finish();
  state.counters["p999_us"] = quantile(blocks, 0.999);
  state.counters["longest_us"] = quantile(blocks, 1.0);
  state.counters["alone_p999_us"] = quantile(alone, 0.999);
  state.counters["alone_longest_us"] = quantile(alone, 1.0);
}

BENCHMARK(BM_SnapshotCapture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotRecall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioWaitWhileCapturing)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Arg(0)
    ->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
