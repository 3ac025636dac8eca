// The user presets shared by every instance of the process: the bank in the gmem block, its
// merge with this instance's presets and with the preset files, and publishing a change.

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "effect/preset_constants.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/presets.h"
#include "jsfx/gmem.h"

using linear_vxr::callBuiltin;
using linear_vxr::nearlyEqual;
namespace presets = linear_vxr::presets;

namespace {

constexpr double kUbFolder = linear_vxr::str::named(linear_vxr::str::k_ub_folder);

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
  return std::fabs(a - b) <= std::fmax(1, std::fabs(b)) * 0.000001 ? 1 : 0;
}

double LinearVXR_Program::bankItemEquals(double k, double i) {
  for (int s = 0; s < 4; ++s) {
    const int32_t n = linear_vxr::loopCount(bankSegmentLength(s));
    const double local = bankSegmentAddress(s, k);
    const double bank = bankItemBase(i) + bankSegmentOffset(s);
    for (int32_t j = 0; j < n; ++j)
      if (bankValuesEqual(cell(local + j), gmemCell(this, bank + j)) == 0) return 0;
  }
  return 1;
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

double LinearVXR_Program::reloadBank() {
  for (int k = 0; k < presets::kUserCount; ++k) copyBankItem(k, k, 0);
  ub_seen_rev = gmemCell(this, ub_gmem + 1);
  return 0;
}

double LinearVXR_Program::saveBankItemFile(double k) {
  const double base = bankItemBase(k);
  // An unused item is saved with no values, which removes the slot's file.
  if (bankItemUsed(k) != 0)
    callBuiltin(jsfx::preset_save, this,
                {k, base, bankItemSize(), base + bankSegmentOffset(ub_name_seg),
                 bankSegmentLength(ub_name_seg), kUbFolder});
  else
    callBuiltin(jsfx::preset_save, this, {k, base, 0, 0, 0, kUbFolder});
  return 0;
}

// The files decide which items exist and what they hold; without a category folder the bank
// writes its used items out instead. A folder that exists but cannot be listed says nothing
// about the presets, so the bank is left as it is.
double LinearVXR_Program::syncBankFiles() {
  const int32_t items = linear_vxr::loopCount(ub_n);
  uint32_t counts[presets::kUserCount] = {};
  const double size = bankItemSize();
  const jsfx::PresetFolderState folder = jsfx::loadPresetSlots(
      this, &kUbFolder, items < presets::kUserCount ? items : presets::kUserCount,
      jsfx::toMemoryIndex(bankItemBase(0)), jsfx::toMemoryIndex(size), jsfx::toMemoryIndex(size),
      counts);
  if (folder == jsfx::PresetFolderState::kListed) {
    for (int k = 0; k < items && k < presets::kUserCount; ++k)
      if (counts[k] == 0) gmemCell(this, bankItemBase(k)) = 0;
  } else if (folder == jsfx::PresetFolderState::kAbsent) {
    for (int k = 0; k < items; ++k)
      if (bankItemUsed(k) != 0) saveBankItemFile(k);
  }
  return 0;
}

double LinearVXR_Program::publishUserPreset(double k) {
  if (!nearlyEqual(gmemCell(this, ub_gmem), ub_magic)) mergeBank();
  copyBankItem(k, k, 1);
  saveBankItemFile(k);
  double& revision = gmemCell(this, ub_gmem + 1);
  revision += 1;
  ub_seen_rev = revision;  // this instance does not reload its own change
  return 0;
}

double LinearVXR_Program::mergeBank() {
  const int32_t items = linear_vxr::loopCount(ub_n);
  if (!nearlyEqual(gmemCell(this, ub_gmem), ub_magic)) {
    for (int i = 0; i < items; ++i) gmemCell(this, bankItemBase(i)) = 0;
    gmemCell(this, ub_gmem + 1) = 0;
    gmemCell(this, ub_gmem) = ub_magic;
  }
  syncBankFiles();

  const double last = snap_user + num_user - 1;
  const double current =
      preset_current >= snap_user && preset_current <= last ? preset_current - snap_user : -1;
  double newCurrent = current;
  for (int k = 0; k < presets::kUserCount; ++k) {
    if (localUserSlotUsed(k) == 0) continue;
    double target = -1;
    for (int i = 0; i < items && target < 0; ++i)
      if (bankItemUsed(i) != 0 && bankItemEquals(k, i) != 0) target = i;
    if (target < 0) {
      if (bankItemUsed(k) == 0) {
        target = k;
      } else {
        for (int i = 0; i < items && target < 0; ++i)
          if (bankItemUsed(i) == 0) target = i;
      }
      if (target >= 0) {
        copyBankItem(k, target, 1);
        saveBankItemFile(target);
      }
    }
    if (nearlyEqual(k, current)) newCurrent = target;  // -1 when the preset did not fit
  }
  // Raised also when nothing changed, so that every other instance reloads.
  gmemCell(this, ub_gmem + 1) += 1;
  if (!nearlyEqual(newCurrent, current)) setCurrentUser(newCurrent);
  reloadBank();
  return 0;
}

double LinearVXR_Program::pollBank() {
  if (!linear_vxr::truth(ub_gfx_seen)) {
    ub_gfx_seen = 1;
    return mergeBank();
  }
  if (!nearlyEqual(gmemCell(this, ub_gmem), ub_magic)) return 0;
  if (!nearlyEqual(gmemCell(this, ub_gmem + 1), ub_seen_rev)) reloadBank();
  return 0;
}

double LinearVXR_Program::deleteUserPreset(double k) {
  setUserName(k, linear_vxr::str::literal(linear_vxr::str::kLitEmpty));
  cell(snapAddress(snap_user + k)) = 0;              // the slider values stay
  if (nearlyEqual(preset_current, snap_user + k)) preset_current = -1;
  return publishUserPreset(k);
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

double LinearVXR_Program::setCurrentUser(double k) {
  preset_current = k < 0 ? -1 : snap_user + k;
  return preset_current;
}

double LinearVXR_Program::saveCommittedUserPreset() {
  if (!(name_saved_slot >= 0)) return 0;
  const double k = name_saved_slot;
  storeSnap(snap_user + k);
  preset_current = snap_user + k;
  publishUserPreset(k);
  name_saved_slot = -1;
  return 0;
}
