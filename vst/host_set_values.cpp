// HostSetValues: host-set values kept for the state until the program shows them or something
// later replaces them.

#include "vst/host_set_values.h"

#include <cmath>
#include <mutex>

namespace jsfx::vst3 {

namespace {

// The same value: equal, or NaN on both sides.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

void HostSetValues::note(size_t slot, double value, double programValue) {
  const uint32_t points = points_[slot].load(std::memory_order_relaxed);
  std::lock_guard<SpinLock> guard(lock_);
  entries_[slot] = {true, value, programValue, points};
}

void HostSetValues::noteSlider(int32_t number, double plain, double programValue) {
  if (number >= 1 && number <= Program::kSliderCount) note(size_t(number), plain, programValue);
}

void HostSetValues::noteBypass(bool bypassed) { note(kBypassSlot, bypassed ? 1.0 : 0.0, 0.0); }

void HostSetValues::forgetAll() {
  std::lock_guard<SpinLock> guard(lock_);
  for (Entry& entry : entries_) entry.pending = false;
}

void HostSetValues::applyTo(std::vector<SliderValue>& sliders, bool& bypassed) {
  std::lock_guard<SpinLock> guard(lock_);
  // A block that applied a point since the host set the value brought a later one.
  const auto overtaken = [&](size_t slot) {
    return points_[slot].load(std::memory_order_relaxed) != entries_[slot].pointsAtSet;
  };
  Entry& bypass = entries_[kBypassSlot];
  if (bypass.pending && overtaken(kBypassSlot)) bypass.pending = false;
  if (bypass.pending) bypassed = bypass.value != 0.0;
  for (SliderValue& slider : sliders) {
    if (slider.number < 1 || slider.number > Program::kSliderCount) continue;
    Entry& entry = entries_[size_t(slider.number)];
    if (!entry.pending) continue;
    // The program moved away from the value it had then: it took the host's value, or its
    // interface changed the slider since.
    if (overtaken(size_t(slider.number)) || !sameValue(slider.value, entry.programValue))
      entry.pending = false;
    else
      slider.value = entry.value;
  }
}

}  // namespace jsfx::vst3
