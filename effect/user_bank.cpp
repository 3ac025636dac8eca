// The user presets shared by every instance of the process: the bank's items in the gmem
// block, how they compare with and copy to this instance's presets, and the poll of every
// frame. Its steps on the preset files are in user_bank_files.cpp.

#include <cmath>

#include "effect/linear_vxr_program.h"
#include "effect/preset_constants.h"
#include "jsfx/gmem.h"

using linear_vxr::nearlyEqual;
namespace presets = linear_vxr::presets;

namespace {

double& gmemCell(jsfx::Program* program, double index) { return *jsfx::gmem(program, &index); }

}  // namespace

double LinearVXR_Program::bankItemBase(double k) {
  return ub_gmem + presets::kBankItemsOffset + k * bankItemSize();
}

double LinearVXR_Program::bankItemSize() { return ub_len0 + ub_len1 + ub_len2 + ub_len3; }

double LinearVXR_Program::bankSegmentAddress(double segment, double k) {
  if (nearlyEqual(segment, 0)) return ub_base0 + k * ub_step0;
  if (nearlyEqual(segment, 1)) return ub_base1 + k * ub_step1;
  if (nearlyEqual(segment, 2)) return ub_base2 + k * ub_step2;
  return ub_base3 + k * ub_step3;
}

double LinearVXR_Program::bankSegmentOffset(double segment) {
  double offset = 0;
  for (int s = 0; s < 4 && s < segment - 1e-5; ++s) offset += bankSegmentLength(s);
  return offset;
}

double LinearVXR_Program::bankSegmentLength(double segment) {
  if (nearlyEqual(segment, 0)) return ub_len0;
  if (nearlyEqual(segment, 1)) return ub_len1;
  if (nearlyEqual(segment, 2)) return ub_len2;
  return ub_len3;
}

double LinearVXR_Program::bankItemUsed(double k) {
  return gmemCell(this, bankItemBase(k)) > 0 ? 1 : 0;
}

double LinearVXR_Program::localUserSlotUsed(double k) { return snapUsed(snap_user + k); }

// Equal within a millionth of the bank's value (at least of 1): a preset that went through the
// state's 32-bit floats still equals its item.
double LinearVXR_Program::bankValuesEqual(double a, double b) {
  return linear_vxr::presetValueEqual(a, b) ? 1 : 0;
}

double LinearVXR_Program::bankItemEquals(double k, double i) {
  double preset[kBankItemValues];
  copyLocalPreset(k, preset);
  return bankItemHolds(i, preset) ? 1 : 0;
}

double LinearVXR_Program::copyBankItem(double k, double i, double direction) {
  const bool toBank = linear_vxr::truth(direction);
  for (int s = 0; s < 4; ++s) {
    const int32_t n = linear_vxr::loopCount(bankSegmentLength(s));
    const double local = bankSegmentAddress(s, k);
    const double bank = bankItemBase(i) + bankSegmentOffset(s);
    for (int32_t j = 0; j < n; ++j) {
      if (toBank)
        gmemCell(this, bank + j) = cell(local + j);
      else
        cell(local + j) = gmemCell(this, bank + j);
    }
  }
  return 0;
}

void LinearVXR_Program::copyLocalPreset(double k, double* values) {
  int at = 0;
  for (int s = 0; s < 4; ++s) {
    const int32_t n = linear_vxr::loopCount(bankSegmentLength(s));
    const double local = bankSegmentAddress(s, k);
    for (int32_t j = 0; j < n && at < kBankItemValues; ++j) values[at++] = cell(local + j);
  }
  while (at < kBankItemValues) values[at++] = 0;
}

void LinearVXR_Program::copyPresetToLocal(double k, const double* values) {
  int at = 0;
  for (int s = 0; s < 4; ++s) {
    const int32_t n = linear_vxr::loopCount(bankSegmentLength(s));
    const double local = bankSegmentAddress(s, k);
    for (int32_t j = 0; j < n && at < kBankItemValues; ++j) cell(local + j) = values[at++];
  }
}

bool LinearVXR_Program::bankItemHolds(double i, const double* values) {
  const double base = bankItemBase(i);
  const int32_t n = linear_vxr::loopCount(bankItemSize());
  for (int32_t j = 0; j < n && j < kBankItemValues; ++j)
    if (bankValuesEqual(values[j], gmemCell(this, base + j)) == 0) return false;
  return true;
}

double LinearVXR_Program::userPresetShowing(const double* values, double preferred) {
  double found = -1;
  double preset[kBankItemValues];
  for (int k = 0; k < presets::kUserCount; ++k) {
    if (localUserSlotUsed(k) == 0) continue;
    copyLocalPreset(k, preset);
    if (!linear_vxr::presetValuesEqual(preset, values)) continue;
    if (nearlyEqual(k, preferred)) return k;
    if (found < 0) found = k;
  }
  return found;
}

double LinearVXR_Program::reloadBank() {
  showBank(false);
  return 0;
}

void LinearVXR_Program::showBank(bool forgetGoneCurrent) {
  // The current preset is followed by its settings: a waiting preset may move to another slot.
  // Its settings are kept while its slot is empty (deleted elsewhere), so that a preset that
  // takes the slot later is not taken for it. A current number that names no slot exactly is
  // left as it is; one a hair off a slot (from a state's 32-bit float) names that slot, and the
  // slot's own number reads its preset.
  const double c = currentUserPreset();
  const double slot = std::floor(c + 0.5);
  const bool whole = c >= 0 && nearlyEqual(c, slot);
  if (whole && localUserSlotUsed(slot) != 0) {
    copyLocalPreset(slot, currentPresetValues);
    currentPresetSlot = slot;
  }
  const bool follow = whole && nearlyEqual(currentPresetSlot, slot);
  if (!follow) currentPresetSlot = -1;

  // An unused slot shows nothing, not the name of a preset deleted from it (a new preset's
  // dialog starts from that name).
  static const linear_vxr::PresetValues kNone = {};
  for (int k = 0; k < presets::kUserCount; ++k) {
    if (bankItemUsed(k) != 0)
      copyBankItem(k, k, 0);
    else
      copyPresetToLocal(k, kNone.data());
  }
  for (const linear_vxr::PendingDelete& d : bankWork.deletes)
    if (bankItemUsed(d.slot) != 0 && bankItemHolds(d.slot, d.values.data()))
      copyPresetToLocal(d.slot, kNone.data());

  // What each slot shows: its bank item, or a waiting save placed there (placed[k]).
  // slotHolding: the slot showing values, preferred when it does, else the first that does.
  const double* placed[presets::kUserCount] = {};
  const auto slotHolding = [&](const double* values, int preferred) {
    int found = -1;
    for (int k = 0; k < presets::kUserCount; ++k) {
      if (localUserSlotUsed(k) == 0) continue;
      const bool holds = placed[k] != nullptr ? linear_vxr::presetValuesEqual(placed[k], values)
                                              : bankItemHolds(k, values);
      if (holds && k == preferred) return k;
      if (holds && found < 0) found = k;
    }
    return found;
  };

  // A waiting save shows in the slot it replaces while that holds the preset replaced, else
  // in the slot it showed in before while that is free, else in the first free one. One that
  // a shown preset equals already needs no slot of its own.
  const auto isFree = [this](int k) { return localUserSlotUsed(k) == 0 && bankItemUsed(k) == 0; };
  for (linear_vxr::PendingSave& s : bankWork.saves) {
    int at = -1;
    if (s.replaces >= 0 && bankItemUsed(s.replaces) != 0 && placed[s.replaces] == nullptr &&
        bankItemHolds(s.replaces, s.replaced.data())) {
      at = s.replaces;
    } else if (const int shown = s.merges ? slotHolding(s.values.data(), -1) : -1; shown >= 0) {
      s.shownAt = shown;
      s.placed = false;
      continue;
    } else if (s.shownAt >= 0 && isFree(s.shownAt)) {
      at = s.shownAt;
    } else {
      for (int k = 0; k < presets::kUserCount && at < 0; ++k)
        if (isFree(k)) at = k;
    }
    s.shownAt = at;
    s.placed = at >= 0;
    if (at < 0) continue;  // waits for room
    copyPresetToLocal(at, s.values.data());
    placed[at] = s.values.data();
  }

  if (follow) {
    const double now = slotHolding(currentPresetValues, int(slot));
    // Another instance's delete leaves the number current here, as the user last chose it,
    // until another preset shows in its slot; a change made here forgets it.
    const bool gone = now < 0 && (forgetGoneCurrent || localUserSlotUsed(slot) != 0);
    if ((now >= 0 || gone) && !nearlyEqual(now, c)) setCurrentUser(now);
  }
  ub_seen_rev = gmemCell(this, ub_gmem + 1);
}

double LinearVXR_Program::pollBank() {
  if (pendingBankMerge != kNoBankMerge) return runPendingBankMerge();
  // A name committed in this frame is saved at its end: the local presets stay as they are.
  if (name_saved_slot >= 0) return 0;
  if (!linear_vxr::truth(ub_gfx_seen)) {
    ub_gfx_seen = 1;
    return refreshBank();
  }
  runBankWork(0, false);  // work that waited for the folder
  if (!nearlyEqual(gmemCell(this, ub_gmem), ub_magic)) return 0;
  if (!nearlyEqual(gmemCell(this, ub_gmem + 1), ub_seen_rev)) reloadBank();
  return 0;
}

double LinearVXR_Program::firstFreeUserSlot() {
  for (int k = 0; k < presets::kUserCount; ++k)
    if (snapUsed(snap_user + k) == 0) return k;
  return -1;
}

// Nothing happens while all 98 user presets are used.
double LinearVXR_Program::saveAsNewUserPreset() {
  const double k = firstFreeUserSlot();
  if (k < 0) return 0;
  openNameEntryAt(k);
  nameEntryAsNew = true;
  return 0;
}

double LinearVXR_Program::currentUserPreset() {
  return preset_current >= snap_user && preset_current < snap_user + num_user
             ? preset_current - snap_user
             : -1;
}

double LinearVXR_Program::setCurrentUser(double k) {
  preset_current = k < 0 ? -1 : snap_user + k;
  return preset_current;
}
