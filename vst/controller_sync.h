#pragma once
// EditSync: the controller's bookkeeping between the effect program and the host. It passes the
// slider changes the program makes itself on to the host (as edits inside a group edit from an
// editor frame, quietly with a restart request otherwise), never echoes values the host set,
// and announces committed undo keys as one edit of "Edit state".
//
// Threads: user-interface thread only (host calls, the controller's timer, editor frames). The
// program's masks and state flag are exchanged atomically because the audio thread sets them.

#include <cstdint>
#include <vector>

#include "jsfx/program.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace jsfx::vst3 {

// What the sync needs of its controller: the slider table in table order, the controller's own
// parameter values and the host's component handler (null while the host gave none).
class EditTarget {
 public:
  virtual ~EditTarget() = default;
  virtual int32_t sliderRecordCount() const = 0;
  virtual int32_t sliderNumberAt(int32_t index) const = 0;
  virtual double normalizedAt(int32_t index, double plain) const = 0;
  // Whether the program's plain value is what the host's normalized value becomes in the
  // processor (after the slider's rounding), so that it is the host's own value.
  virtual bool holdsHostValue(int32_t index, double plain, double normalized) const = 0;
  virtual double parameterValue(uint32_t id) = 0;
  // Sets the controller's own value without telling the host.
  virtual void setParameterQuietly(uint32_t id, double normalized) = 0;
  virtual Steinberg::Vst::IComponentHandler* componentHandler() = 0;
};

// A host-set value that the program has not shown yet; such values are never sent back.
struct PendingHostChange {
  bool pending = false;
  double programValueNormalized = 0.0;
  double hostValue = 0.0;
};

// An edit gesture opened with the host for one slider.
struct EditGesture {
  bool open = false;
  double lastChangeSeconds = 0.0;
};

class EditSync {
 public:
  static constexpr int kSliderSlots = 257;  // indexed by slider number; 0 has no slider

  EditSync();

  // The host set slider number's parameter to hostValue while the program's value normalized
  // to programValueNormalized.
  void noteHostChange(int32_t number, double programValueNormalized, double hostValue);
  // Forgets a host value (a state load sets the parameter itself).
  void forgetHostChange(int32_t number);

  // Passes program-made slider changes on to the host. fromEditor: called by an editor frame,
  // so changes become edits and gestures follow the mouse buttons.
  void syncSliderChanges(EditTarget& target, Program& program, bool fromEditor,
                         double nowSeconds);

  // After a snapshot recall: forget host values, set every slider parameter and "Edit state"
  // from the program quietly and ask the host to re-read them.
  void refreshAfterRecall(EditTarget& target, Program& program, int32_t key);

  // Announces a newly committed undo key as one edit of "Edit state" inside a group edit,
  // marks the state dirty and leaves the group open for the sync that follows.
  void announceEditState(EditTarget& target, int32_t key);

  // The editor closed: every open gesture and the group edit end.
  void closeGestures(EditTarget& target);

  bool groupEditOpen() const { return groupEditOpen_; }
  const EditGesture& gesture(int32_t number) const { return editGestures_[size_t(number)]; }
  const PendingHostChange& hostChange(int32_t number) const {
    return pendingHostChanges_[size_t(number)];
  }

 private:
  std::vector<PendingHostChange> pendingHostChanges_;
  std::vector<EditGesture> editGestures_;
  std::vector<uint8_t> echo_;  // per slider number, rebuilt by each sync
  bool groupEditOpen_ = false;
};

}  // namespace jsfx::vst3
