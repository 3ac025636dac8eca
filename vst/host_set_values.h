#pragma once
// HostSetValues: the values a host set on the controller (sliders and Bypass) that the
// processor has not been seen to take yet. Many hosts set a parameter on the controller and
// queue the same value for the next process call, and take the state before that call comes
// (rendering offline, the transport idle). The state holds such a value all the same, until
// something later changes the parameter: a block that brings a point for it, an edit of the
// effect's own interface, a state load or an undo.
//
// Threads: the audio thread only counts the points it applies (atomics, no lock, no
// allocation). Everything else runs on the host's other threads under a spin lock held for a
// few copies, never together with the instance lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "jsfx/program.h"
#include "jsfx/spin_lock.h"
#include "vst/state_chunk.h"

namespace jsfx::vst3 {

class HostSetValues {
 public:
  // The host set slider number to plain while the program's value was programValue.
  void noteSlider(int32_t number, double plain, double programValue);
  void noteBypass(bool bypassed);

  // Audio thread: a block applied a point of the slider, or of Bypass.
  void notePointApplied(int32_t number) {
    if (number >= 1 && number <= Program::kSliderCount) bumpPoints(size_t(number));
  }
  void noteBypassPointApplied() { bumpPoints(kBypassSlot); }

  // Forgets the value of every slider number that stale(number) names: the program no longer
  // waits for it (it shows it, or its interface changed the slider since).
  template <typename Stale>
  void forgetSlidersIf(Stale&& stale) {
    std::lock_guard<SpinLock> guard(lock_);
    for (size_t slot = 1; slot < kSlots; ++slot)
      if (entries_[slot].pending && stale(int32_t(slot))) entries_[slot].pending = false;
  }
  // An undo brought every slider back to a snapshot (Bypass is not part of one).
  void forgetSliders() {
    forgetSlidersIf([](int32_t) { return true; });
  }
  // A state load set everything.
  void forgetAll();

  // Puts the host's values into a state just captured from the program: sliders in
  // (number, program value) pairs and the processor's bypass. A value that something later
  // replaced is forgotten instead.
  void applyTo(std::vector<SliderValue>& sliders, bool& bypassed);

 private:
  static constexpr size_t kBypassSlot = 0;  // slot n is slider n
  static constexpr size_t kSlots = Program::kSliderCount + 1;

  struct Entry {
    bool pending = false;
    double value = 0.0;          // plain slider value, or 1 / 0 for Bypass
    double programValue = 0.0;   // the program's value of the slider when the host set it
    uint32_t pointsAtSet = 0;    // the slot's point count then
  };

  void bumpPoints(size_t slot) {
    points_[slot].store(points_[slot].load(std::memory_order_relaxed) + 1,
                        std::memory_order_relaxed);
  }
  void note(size_t slot, double value, double programValue);

  std::array<std::atomic<uint32_t>, kSlots> points_{};  // written by the audio thread only
  SpinLock lock_;
  std::array<Entry, kSlots> entries_{};
};

}  // namespace jsfx::vst3
