#pragma once
// Undo snapshots: a whole program state (slider values and serialized state) captured after a
// user gesture and recalled when the host undoes or redoes through "Edit state".
//
// Callers hold the instance lock (QuickSaveLock) on the user-interface thread, so the audio
// thread is held off while the program's state is read or replaced.

#include <string>
#include <vector>

#include "jsfx/effect_instance.h"
#include "vst/state_chunk.h"

namespace jsfx::vst3 {

struct Snapshot {
  std::string blob;                  // @serialize output, made with ser_quick = 1
  std::vector<SliderValue> sliders;  // every slider of the description, in table order
};

// Exact comparison: blobs byte for byte, sliders by count, number and value (NaN never equal),
// so a gesture that changed nothing is not recorded.
bool sameSnapshot(const Snapshot& a, const Snapshot& b);

// Runs @serialize in write mode with ser_quick raised (when the effect has it) and reads every
// slider of the description.
Snapshot captureSnapshot(EffectInstance& instance);

// Puts a snapshot back: a pending re-initialisation runs first (as in a state load), so that
// its @init cannot overwrite what the snapshot restores; then the sliders the snapshot names
// are written (the others keep their values), @serialize reads the blob with ser_quick raised,
// @slider runs, and the slider masks and state flag are cleared so that the recall is not
// reported back to the host as an edit.
void restoreSnapshot(EffectInstance& instance, const Snapshot& snapshot);

// Writes slider values that come back from a saved state or a snapshot, as both loads do:
// each brought into its slider's range (a value that is not finite gives the default; numbers
// the description does not list are stored as given, numbers outside 1..256 skipped) and
// stored whole, since the controller reads the sliders meanwhile.
void loadSliderValues(EffectInstance& instance, const std::vector<SliderValue>& sliders);

// Clears the automate and change masks and the state flag after a state load or recall.
void clearEditMarks(Program& program);

}  // namespace jsfx::vst3
