#pragma once
// What an instance still has to do on the shared presets folder: presets to save (a Save of
// the user's, or the presets a project state brought) and presets to delete, kept until a step
// on the folder has done them. A busy folder (another process holds its lock) delays the work
// and a folder that refuses it (read-only, full) keeps it and says why; nothing is dropped
// meanwhile, and an instance that ends does what still waits before it goes. Memory only: the
// steps that do the work are in user_bank_files.cpp.

#include <array>
#include <cstdint>
#include <vector>

#include "effect/preset_constants.h"
#include "jsfx/builtins/preset_folder.h"

namespace linear_vxr {

// A user preset as a bank item holds it: the record, then the name.
constexpr int kPresetValues = presets::kRecordSize + presets::kNameLength;
using PresetValues = std::array<double, kPresetValues>;

// Equal as the bank compares: within a millionth of b (at least of 1), b being the bank's
// value, so that a preset that went through the state's 32-bit floats still equals its item.
inline bool presetValueEqual(double a, double b) {
  const double m = b < 0 ? -b : b;
  const double d = a < b ? b - a : a - b;
  return d <= (m > 1 ? m : 1) * 0.000001;
}
inline bool presetValuesEqual(const double* a, const double* b) {
  for (int i = 0; i < kPresetValues; ++i)
    if (!presetValueEqual(a[i], b[i])) return false;
  return true;
}

struct PendingSave {
  uint64_t id = 0;     // names this save while the queue changes around it
  bool merges = true;  // a state's preset: nothing to save when a file holds it already
  PresetValues values;
  int32_t replaces = -1;  // the slot whose preset this one replaces, or -1: a new preset
  PresetValues replaced;  // that preset as the user saw it: replaced only while its slot holds it
  int32_t shownAt = -1;   // the user preset it shows as, or -1 while no slot is free for it
  bool placed = false;    // it fills slot shownAt itself (else a shown preset equals it)
};

struct PendingDelete {
  int32_t slot;
  PresetValues values;  // removed only while its slot still holds this preset
};

struct BankWork {
  // A save per user preset and as many brought in by states; more states wait their turn.
  static constexpr size_t kMaxSaves = 2 * presets::kUserCount;

  bool empty() const { return saves.empty() && deletes.empty(); }
  // The waiting save a state's preset with these values merges into, or end().
  std::vector<PendingSave>::iterator findMerging(const double* values) {
    for (auto s = saves.begin(); s != saves.end(); ++s)
      if (s->merges && presetValuesEqual(s->values.data(), values)) return s;
    return saves.end();
  }
  std::vector<PendingSave>::iterator findSave(uint64_t id) {
    for (auto s = saves.begin(); s != saves.end(); ++s)
      if (s->id == id) return s;
    return saves.end();
  }
  // The waiting save that fills the slot, or end().
  std::vector<PendingSave>::iterator findPlacedAt(int32_t slot) {
    for (auto s = saves.begin(); s != saves.end(); ++s)
      if (s->placed && s->shownAt == slot) return s;
    return saves.end();
  }
  // Saves that no free slot could take: they wait, kept in the saved state.
  int waitingForRoom() const {
    int n = 0;
    for (const PendingSave& s : saves) n += s.shownAt < 0 ? 1 : 0;
    return n;
  }

  std::vector<PendingSave> saves;  // in the order they were asked for
  uint64_t lastId = 0;
  std::vector<PendingDelete> deletes;
  bool refreshWanted = false;  // the files are to be read again (a frame, a menu, an undo)
  // Why the saves still wait (kNone: they wait for room, or none wait), as the last step found.
  jsfx::PresetFolderError error = jsfx::PresetFolderError::kNone;
  // Why the last delete could not be made (the preset stays, as it is still on disk); kept
  // until the user deletes again.
  jsfx::PresetFolderError deleteError = jsfx::PresetFolderError::kNone;
  double retryAt = 0;  // on the program's clock: a refused folder is asked again from then on
};

}  // namespace linear_vxr
