// The cost of Processor::process with the compressor: plain blocks, blocks with automation
// split at many offsets, and bypassed blocks. Reports frames per second and the realtime
// factor at 48 kHz.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/vst/stereo_block.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "vst/processor.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The processor runs on a stack HostApplication and a reused stereo block, with optional
// automation. Queue and Changes answer the parameter-change interfaces from plain vectors, and
// their addRef and release return 1 because both live on the stack. runProcess calls initialize,
// setupProcessing, sets bypass, then setActive(true), times process on the same block and changes,
// and ends with setActive(false), terminate and release.
constexpr double kRate = 48000.0;

// One queue of points for one parameter; enough of IParameterChanges for the processor.
class Queue : public IParamValueQueue {
 public:
  explicit Queue(ParamID id) : id_(id) {}
  tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  ParamID PLUGIN_API getParameterId() override { return id_; }
  int32 PLUGIN_API getPointCount() override { return int32(points.size()); }
  tresult PLUGIN_API getPoint(int32 i, int32& offset, ParamValue& value) override {
    offset = points[size_t(i)].first;
    value = points[size_t(i)].second;
    return kResultOk;
  }
  tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
  std::vector<std::pair<int32, double>> points;

 private:
  ParamID id_;
};

class Changes : public IParameterChanges {
 public:
  tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  int32 PLUGIN_API getParameterCount() override { return int32(queues.size()); }
  IParamValueQueue* PLUGIN_API getParameterData(int32 i) override { return &queues[size_t(i)]; }
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }
  std::vector<Queue> queues;
};

void runProcess(benchmark::State& state, int pointsPerBlock, bool bypassed) {
  // With overwrite 0, a value already in the environment is kept. Either way, both variables are
  // set before initialize.
  setenv("JSFX_GMEM_DIR", "", 0);
  setenv("HALVIK_PRESETS_DIR", "", 0);
  const int32 frames = int32(state.range(0));
  HostApplication host;
  auto* processor = new jsfx::vst3::Processor();
  processor->initialize(&host);
  ProcessSetup setup{kRealtime, kSample32, frames, kRate};
  processor->setupProcessing(setup);
  processor->bypass = bypassed;
  processor->setActive(true);

  bench_support::StereoBlock block(frames);
  // A 0.3-amplitude sine advancing 0.01 radians per frame goes into both channels. It is written
  // once, so every iteration processes the same input.
  for (int32 i = 0; i < frames; ++i)
    block.in[0][size_t(i)] = block.in[1][size_t(i)] = float(0.3 * std::sin(0.01 * i));

  Changes changes;
  if (pointsPerBlock > 0) {
    // Slider 1 of the compressor, moved at evenly spaced offsets.
    changes.queues.emplace_back(1);
    // For 512 frames and 32 points, the offsets are 0, 16, …, 496. Values alternate 0.6 for even k
    // and 0.4 for odd k.
    for (int k = 0; k < pointsPerBlock; ++k)
      changes.queues[0].points.emplace_back(k * frames / pointsPerBlock, (k % 2) ? 0.4 : 0.6);
  }
  block.data.inputParameterChanges = pointsPerBlock > 0 ? &changes : nullptr;

  for (auto _ : state) {
    processor->process(block.data);
    benchmark::DoNotOptimize(block.out[0][0]);
  }
  const double framesDone = double(state.iterations()) * frames;
  state.SetItemsProcessed(int64_t(framesDone));
  // The counter is seconds of audio divided by wall time. For example, 480,000 frames in 1 s gives
  // a realtime factor of 10.
  state.counters["realtime"] =
      benchmark::Counter(framesDone / kRate, benchmark::Counter::kIsRate);
  processor->setActive(false);
  processor->terminate();
  processor->release();
}

void BM_ProcessCompressor(benchmark::State& state) { runProcess(state, 0, false); }
void BM_ProcessCompressorAutomated(benchmark::State& state) { runProcess(state, 32, false); }
void BM_ProcessCompressorBypassed(benchmark::State& state) { runProcess(state, 0, true); }

// Each argument is the frames per block.
BENCHMARK(BM_ProcessCompressor)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_ProcessCompressorAutomated)->Arg(512);
BENCHMARK(BM_ProcessCompressorBypassed)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
