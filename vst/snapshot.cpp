// Capture, comparison and recall of undo snapshots.

#include "vst/snapshot.h"

#include <cstring>
#include <utility>

#include "jsfx/shared_value.h"
#include "vst/shared.h"

namespace jsfx::vst3 {

namespace {

// ser_quick tells an effect that a snapshot, not a project, is being saved or loaded. It is
// looked up on each use: an effect without it simply serializes as for a project.
void setQuickFlag(Program& program, double value) {
  if (double* flag = program.findVariable("ser_quick")) *flag = value;
}

}  // namespace

// Slider lists are compared position by position, so the same values in a different order count as
// a different snapshot; the blob and count are checked first as the cheap way out.
bool sameSnapshot(const Snapshot& a, const Snapshot& b) {
  if (a.blob != b.blob || a.sliders.size() != b.sliders.size()) return false;
  for (size_t i = 0; i < a.sliders.size(); ++i)
    if (a.sliders[i].number != b.sliders[i].number || !(a.sliders[i].value == b.sliders[i].value))
      return false;
  return true;
}

Snapshot captureSnapshot(EffectInstance& instance) {
  Program& program = *instance.program;
  Snapshot snapshot;
  // The flag is raised only around the serialize call and lowered right after, so the effect sees
  // ser_quick = 1 only while a snapshot is being written or read.
  setQuickFlag(program, 1.0);
  snapshot.blob = instance.saveSerializedState();
  setQuickFlag(program, 0.0);
  const EffectDescriptor& d = *instance.descriptor;
  // A negative slider count reserves nothing, and the loop below then adds no entries.
  snapshot.sliders.reserve(size_t(d.sliderCount > 0 ? d.sliderCount : 0));
  for (int32_t i = 0; i < d.sliderCount; ++i) {
    const int32_t number = d.sliders[i].number;
    // A number outside 1..kSliderCount still gets an entry, holding 0, so sliders stays one entry
    // per description slider in table order.
    const bool valid = number >= 1 && number <= Program::kSliderCount;
    snapshot.sliders.push_back({number, valid ? program.sliderVariable(number) : 0.0});
  }
  return snapshot;
}

void restoreSnapshot(EffectInstance& instance, const Snapshot& snapshot) {
  Program& program = *instance.program;
  if (instance.reinitPending) instance.init(false);
  // Sliders go in before the blob is read, so @serialize runs after they hold their snapshot
  // values and can still overwrite them.
  loadSliderValues(instance, snapshot.sliders);
  setQuickFlag(program, 1.0);
  instance.loadSerializedState(snapshot.blob);
  setQuickFlag(program, 0.0);
  instance.runPendingSlider();
  clearEditMarks(program);
}

void loadSliderValues(EffectInstance& instance, const std::vector<SliderValue>& sliders) {
  Program& program = *instance.program;
  const EffectDescriptor& description = *instance.descriptor;
  for (const SliderValue& slider : sliders) {
    if (slider.number < 1 || slider.number > Program::kSliderCount) continue;
    const SliderInfo* info =
        jsfx::findSlider(description.sliders, description.sliderCount, slider.number);
    const double value = info ? jsfx::clampToSliderRange(*info, slider.value) : slider.value;
    jsfx::storeShared(program.sliderVariable(slider.number), value);
  }
}

void clearEditMarks(Program& program) {
  // Each mask is four words, and all four of both masks are zeroed.
  for (int i = 0; i < 4; ++i) {
    program.automateMask[i].store(0);
    program.changeMask[i].store(0);
  }
  program.stateDirty.store(0);
}

// ---- undo keys of a shared instance ----

Snapshot Shared::captureSnapshot() { return vst3::captureSnapshot(instance); }

bool Shared::recallSnapshot(int32_t key) {
  const auto found = snapshots.find(key);
  if (found == snapshots.end()) return false;
  restoreSnapshot(instance, found->second);
  hostValues.forgetSliders();
  // The current key moves only after the restore has run, so a failed lookup above leaves it
  // untouched.
  currentKey = key;
  publishLatencyChange();
  return true;
}

// Replaces whatever the current key held; an entry is created when the key had none.
void Shared::storeCurrentSnapshot(Snapshot s) { snapshots[currentKey.load()] = std::move(s); }

int32_t Shared::commitSnapshot(Snapshot s) {
  // Three cases give -1: the current key has no stored snapshot (as right after startNewHistory),
  // the new snapshot equals it, or keys are used up. Example: current key 5 stored, nextKey 6, a
  // changed snapshot gets key 6 and becomes current.
  const auto current = snapshots.find(currentKey.load());
  if (current == snapshots.end() || sameSnapshot(current->second, s) || nextKey > kLastKey)
    return -1;
  const int32_t key = nextKey++;
  snapshots[key] = std::move(s);
  currentKey = key;
  return key;
}

bool Shared::knowsKey(int32_t key) const {
  // The current key counts as known even with nothing stored for it, as after startNewHistory.
  return key == currentKey.load() || snapshots.count(key) != 0;
}

void Shared::startNewHistory() {
  snapshots.clear();
  // Once keys run out the current key stays as it was while the map is empty.
  if (nextKey <= kLastKey) currentKey = nextKey++;
  requestedKey = -1;
}

}  // namespace jsfx::vst3
