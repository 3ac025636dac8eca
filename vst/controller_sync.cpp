// EditSync: echo filter, edit gestures, group edits and the "Edit state" announcement.

#include "vst/controller_sync.h"
#include "jsfx/shared_value.h"

#include <cmath>

#include "jsfx/numbers.h"

namespace jsfx::vst3 {

namespace {

using Steinberg::Vst::IComponentHandler;
using Steinberg::Vst::IComponentHandler2;

// Compares each slider's program value with the controller's parameter on every sync. Values the
// host has just set are held back as echoes. The rest go to the host either as performEdit calls
// inside begin/end gestures and a group edit (editor frames) or as quiet sets followed by one
// kParamValuesChanged restart. Gestures are kept per slider number and end when the mouse buttons
// are up (editor frames) or after kGestureIdleSeconds without a change; the group edit ends once
// no gesture is open. Handler2 is queried on each call, so group edits and setDirty are skipped
// for hosts without IComponentHandler2.
constexpr double kSame = 1e-12;  // normalized values closer than this count as equal
constexpr double kGestureIdleSeconds = 0.25;
constexpr uint32_t kEditStateId = 1001;
// Edit state is sent as key / kEditStateSteps; for example, key 65535 gives 1.0.
constexpr double kEditStateSteps = 65535.0;

// The host's IComponentHandler2, queried once per call and released at the end of it.
class Handler2 {
 public:
  // A failed query leaves handler2_ null, so the object tests false.
  explicit Handler2(IComponentHandler* handler) {
    void* object = nullptr;
    if (handler != nullptr &&
        handler->queryInterface(Steinberg::Vst::IComponentHandler2_iid, &object) ==
            Steinberg::kResultOk)
      handler2_ = static_cast<IComponentHandler2*>(object);
  }
  ~Handler2() {
    // Gives back the reference that the successful queryInterface added.
    if (handler2_ != nullptr) handler2_->release();
  }
  Handler2(const Handler2&) = delete;
  Handler2& operator=(const Handler2&) = delete;
  IComponentHandler2* operator->() const { return handler2_; }
  explicit operator bool() const { return handler2_ != nullptr; }

 private:
  IComponentHandler2* handler2_ = nullptr;
};

// Numbers outside 1..Program::kSliderCount are skipped wherever they would index the per-number
// vectors.
bool validNumber(int32_t number) { return number >= 1 && number <= Program::kSliderCount; }

}  // namespace

EditSync::EditSync()
    : pendingHostChanges_(kSliderSlots), editGestures_(kSliderSlots), echo_(kSliderSlots) {}

void EditSync::noteHostChange(int32_t number, double programValueNormalized, double hostValue) {
  if (!validNumber(number)) return;
  // Overwrites any earlier pending change for the same slider, so the latest host value wins.
  pendingHostChanges_[size_t(number)] = {true, programValueNormalized, hostValue};
}

void EditSync::forgetHostChange(int32_t number) {
  if (validNumber(number)) pendingHostChanges_[size_t(number)].pending = false;
}

void EditSync::syncSliderChanges(EditTarget& target, Program& program, bool fromEditor,
                                 double nowSeconds) {
  // Four 64-bit words cover slider numbers 1 to 256; exchange(0) takes the audio thread's marks
  // and clears them.
  uint64_t automate[4], marked[4];
  for (int i = 0; i < 4; ++i) {
    automate[i] = program.automateMask[i].exchange(0);
    // Changes are found by comparing values; the marks only tell which sliders the program
    // changed itself.
    marked[i] = automate[i] | program.changeMask[i].exchange(0);
  }
  const auto bitOf = [](const uint64_t* mask, int32_t n) {
    // Slider n is bit (n-1)%64 of word (n-1)/64; for example, slider 65 is bit 0 of word 1.
    return (mask[(n - 1) / 64] >> ((n - 1) % 64)) & 1;
  };
  // Read and cleared on every sync, although only editor-frame syncs act on it.
  const bool dirty = program.stateDirty.exchange(0) != 0;
  const int32_t count = target.sliderRecordCount();
  auto programPlain = [&](int32_t number) {
    return jsfx::loadShared(program.sliderVariable(number));
  };
  // The program shows the host's value v when it holds v or what the processor made of v.
  auto shows = [&](int32_t index, double plain, double v) {
    // Compared in normalized terms: the program's plain value is converted before it is matched
    // against v.
    return std::fabs(target.normalizedAt(index, plain) - v) <= kSame ||
           target.holdsHostValue(index, plain, v);
  };

  // Echo filter: a slider whose host-set value has not yet shown up (or just has) is left
  // alone, so the host's own values never come back to it as edits. One that the program's
  // interface changed or automated meanwhile is the program's again: the later change wins.
  for (int32_t index = 0; index < count; ++index) {
    const int32_t n = target.sliderNumberAt(index);
    if (!validNumber(n)) continue;
    // Cleared first, so that a slider with no pending change is never treated as an echo.
    echo_[size_t(n)] = 0;
    PendingHostChange& change = pendingHostChanges_[size_t(n)];
    if (!change.pending) continue;
    const double plain = programPlain(n);
    if (bitOf(marked, n)) {
      change.pending = false;
    } else if (shows(index, plain, change.hostValue)) {
      echo_[size_t(n)] = 1;
      change.pending = false;
    } else if (std::fabs(target.normalizedAt(index, plain) - change.programValueNormalized) < kSame) {
      echo_[size_t(n)] = 1;
    } else {
      change.pending = false;  // the program moved on by itself
    }
  }

  bool anyChange = false;
  // Stops at the first non-echo slider whose program value the parameter does not show.
  if (fromEditor)
    for (int32_t index = 0; index < count && !anyChange; ++index) {
      const int32_t n = target.sliderNumberAt(index);
      if (validNumber(n) && !echo_[size_t(n)])
        anyChange = !shows(index, programPlain(n), target.parameterValue(uint32_t(n)));
    }

  IComponentHandler* handler = target.componentHandler();
  Handler2 handler2(handler);
  // Opens at most one group edit, only for an editor frame with something to send; it stays open
  // across syncs until every gesture has closed.
  if (handler2 && fromEditor && (anyChange || dirty) && !groupEditOpen_) {
    handler2->startGroupEdit();
    groupEditOpen_ = true;
  }

  bool restartNeeded = false;
  for (int32_t index = 0; index < count; ++index) {
    const int32_t n = target.sliderNumberAt(index);
    if (!validNumber(n) || echo_[size_t(n)]) continue;
    const double plain = programPlain(n);
    const double t = target.normalizedAt(index, plain);
    const double o = target.parameterValue(uint32_t(n));
    // An automated slider opens or extends a gesture even when its value equals the parameter.
    const bool automated = bitOf(automate, n);
    const bool differs = !shows(index, plain, o);  // a NaN differs
    if (fromEditor && (automated || differs)) {
      EditGesture& gesture = editGestures_[size_t(n)];
      if (!gesture.open) {
        if (handler != nullptr) handler->beginEdit(uint32_t(n));
        gesture.open = true;
      }
      gesture.lastChangeSeconds = nowSeconds;
      // Anything but the host's own value (after rounding) goes out; a NaN always does.
      if (!(t == o || target.holdsHostValue(index, plain, o))) {
        target.setParameterQuietly(uint32_t(n), t);
        if (handler != nullptr) handler->performEdit(uint32_t(n), t);
      }
    } else if (differs) {
      target.setParameterQuietly(uint32_t(n), t);
      restartNeeded = true;
    }
  }

  // Gestures from an editor frame last while bit 0 or bit 1 of mouse_cap is set.
  const bool buttonsUp = (toIntSaturated(program.mouse_cap) & 3) == 0;
  bool anyOpen = false;
  for (int32_t n = 1; n < kSliderSlots; ++n) {
    EditGesture& gesture = editGestures_[size_t(n)];
    if (!gesture.open) continue;
    const bool finished =
        fromEditor ? buttonsUp : nowSeconds - gesture.lastChangeSeconds > kGestureIdleSeconds;
    if (finished) {
      if (handler != nullptr) handler->endEdit(uint32_t(n));
      gesture.open = false;
    } else {
      anyOpen = true;
    }
  }
  // Without handler2, groupEditOpen_ stays set until a later sync finds one.
  if (groupEditOpen_ && !anyOpen && handler2) {
    handler2->finishGroupEdit();
    groupEditOpen_ = false;
  }
  // Only editor-frame syncs mark the host's state dirty.
  if (fromEditor && dirty && handler2) handler2->setDirty(true);
  if (restartNeeded && handler != nullptr)
    handler->restartComponent(Steinberg::Vst::kParamValuesChanged);
}

void EditSync::refreshAfterRecall(EditTarget& target, Program& program, int32_t key) {
  // Every pending host value is dropped, so no recalled value is held back as an echo in the next
  // sync.
  for (PendingHostChange& change : pendingHostChanges_) change.pending = false;
  const int32_t count = target.sliderRecordCount();
  for (int32_t index = 0; index < count; ++index) {
    const int32_t n = target.sliderNumberAt(index);
    if (validNumber(n))
      target.setParameterQuietly(uint32_t(n), target.normalizedAt(index, jsfx::loadShared(program.sliderVariable(n))));
  }
  // Example: key 32768 gives 32768 / 65535 ≈ 0.500008.
  target.setParameterQuietly(kEditStateId, key / kEditStateSteps);
  if (IComponentHandler* handler = target.componentHandler())
    handler->restartComponent(Steinberg::Vst::kParamValuesChanged);
}

void EditSync::announceEditState(EditTarget& target, int32_t key) {
  IComponentHandler* handler = target.componentHandler();
  Handler2 handler2(handler);
  // Reuses a group edit that is already open and does not finish it here, so the next sync's
  // slider edits join it.
  if (handler2 && !groupEditOpen_) {
    handler2->startGroupEdit();
    groupEditOpen_ = true;
  }
  const double value = key / kEditStateSteps;
  // A complete begin/perform/end sequence, so Edit state never stays open as a gesture.
  if (handler != nullptr) handler->beginEdit(kEditStateId);
  target.setParameterQuietly(kEditStateId, value);
  if (handler != nullptr) {
    handler->performEdit(kEditStateId, value);
    handler->endEdit(kEditStateId);
  }
  if (handler2) handler2->setDirty(true);
}

void EditSync::closeGestures(EditTarget& target) {
  IComponentHandler* handler = target.componentHandler();
  for (int32_t n = 1; n < kSliderSlots; ++n) {
    EditGesture& gesture = editGestures_[size_t(n)];
    if (!gesture.open) continue;
    if (handler != nullptr) handler->endEdit(uint32_t(n));
    gesture.open = false;
  }
  Handler2 handler2(handler);
  // groupEditOpen_ is cleared even without handler2, unlike at the end of a sync.
  if (groupEditOpen_ && handler2) handler2->finishGroupEdit();
  groupEditOpen_ = false;
}

}  // namespace jsfx::vst3
