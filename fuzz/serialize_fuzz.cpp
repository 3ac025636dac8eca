// Feeds arbitrary bytes to the compressor's @serialize as a saved state, then recalls every
// slot it may have filled: whatever the state held, the recalled sliders stay finite and in
// their ranges, the A/B side and the help language stay valid, and the state written back
// keeps to the current form's largest size and reads back to the same bytes. The user bank
// lives on from input to input, as it does between the state loads of a host; no presets
// folder is set.
// fuzz-libs: effect

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "effect/effect_entry.h"
#include "effect/linear_vxr_program.h"
#include "jsfx/effect_instance.h"

namespace {

jsfx::EffectInstance& instance() {
  static jsfx::EffectInstance* made = [] {
    auto* i = new jsfx::EffectInstance(createEffectProgram(), &effectDescriptor());
    i->init(false);
    return i;
  }();
  return *made;
}

// Every slot and name, and the most presets that can wait for a free slot.
constexpr size_t kLargestState =
    4 * (15 + 33 * 100 + 65 * 98 + 2 +
         linear_vxr::kPresetValues * linear_vxr::BankWork::kMaxSaves);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jsfx::EffectInstance& i = instance();
  auto& p = static_cast<LinearVXR_Program&>(*i.program);
  i.loadSerializedState(std::string(reinterpret_cast<const char*>(data), size));
  i.finishStateRead();
  if (!(p.ab_active == 0 || p.ab_active == 1) || !(p.help_lang == 0 || p.help_lang == 1))
    std::abort();
  for (int slot = 0; slot < 100; ++slot) {
    p.recallSnap(slot);
    for (const jsfx::SliderInfo& s : linear_vxr::kSliders) {
      const double v = p.sliderVariable(s.number);
      if (!std::isfinite(v) || v < s.minimum || v > s.maximum) std::abort();
    }
  }
  const std::string saved = i.saveSerializedState();
  if (saved.size() > kLargestState) std::abort();
  // What was read once reads back to the same bytes: nothing it held grows the bank again.
  i.loadSerializedState(saved);
  i.finishStateRead();
  if (i.saveSerializedState() != saved) std::abort();
  return 0;
}
