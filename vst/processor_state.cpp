// Processor state: saving and loading the "JSFXVST3" chunk under the instance lock.

#include <mutex>
#include <new>
#include <optional>

#include "vst/plugin_definition.h"
#include "jsfx/shared_value.h"
#include "vst/processor.h"
#include "vst/shared.h"
#include "vst/snapshot.h"

namespace jsfx::vst3 {

using namespace Steinberg;

namespace {
// Above this, an effect that keeps its variables is saved under a plain lock: its blocks go
// silent rather than stall the audio thread for a long @serialize.
constexpr int64_t kQuickSaveLimitBytes = 0xFFFF;
}  // namespace

void Processor::captureProjectState(std::string& serialized, std::vector<SliderValue>& sliders) {
  serialized = shared->instance.saveSerializedState();
  Program& program = shared->program();
  sliders.clear();
  sliders.reserve(sliderParams.size());
  for (const SliderParam& param : sliderParams) {
    const int32_t number = param.info->number;
    const bool valid = number >= 1 && number <= Program::kSliderCount;
    sliders.push_back({number, valid ? program.sliderVariable(number) : 0.0});
  }
}

tresult PLUGIN_API Processor::getState(IBStream* stream) {
  if (!shared || stream == nullptr) return kResultFalse;
  try {
    std::string serialized;
    std::vector<SliderValue> sliders;
    {
      const bool plainLock = pluginDefinition().descriptor().keepVariables != 0 &&
                             shared->lastBlobSize.load() > kQuickSaveLimitBytes;
      std::optional<std::lock_guard<std::mutex>> plain;
      std::optional<QuickSaveLock> quick;
      if (plainLock)
        plain.emplace(shared->mutex);
      else
        quick.emplace(*shared);
      captureProjectState(serialized, sliders);
    }
    shared->lastBlobSize = static_cast<int64_t>(serialized.size());
    bool bypassed = bypass.load();
    shared->hostValues.applyTo(sliders, bypassed);
    // A host stream that refuses bytes must not end up holding half a chunk reported as saved.
    return writeStateChunk(stream, sliders, serialized, bypassed) ? kResultOk : kResultFalse;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

tresult PLUGIN_API Processor::setState(IBStream* stream) {
  if (!shared || stream == nullptr) return kResultFalse;
  try {
    std::vector<SliderValue> sliders;
    std::string serialized;
    bool bypassed = false;
    if (!readStateChunk(stream, sliders, serialized, &bypassed)) return kResultFalse;
    bypass = bypassed;
    shared->hostValues.forgetAll();  // the state sets every value the host set before it

    EffectInstance& instance = shared->instance;
    {
      shared->awaitBlockGap();  // blocks that come while the load holds the lock go silent
      std::lock_guard<std::mutex> lock(shared->mutex);
      Program& program = shared->program();
      shared->startNewHistory();
      if (instance.reinitPending) instance.init(false);
      instance.resetSliders();
      // A chunk comes from a project file: a damaged or foreign one must not push, say, +300 dB
      // through, so its values are brought into their sliders' ranges.
      loadSliderValues(instance, sliders);
      instance.loadSerializedState(serialized);
      instance.runPendingSlider();
      clearEditMarks(program);
      shared->publishLatencyChange();
    }
    // File work the state implies (the effect's presets meeting their files) runs while the
    // audio thread plays on.
    instance.finishStateRead();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kResultOk;
}

}  // namespace jsfx::vst3
