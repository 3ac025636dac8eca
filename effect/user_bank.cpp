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
  return std::fabs(a - b) <= std::fmax(1, std::fabs(b)) * 0.000001 ? 1 : 0;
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

bool LinearVXR_Program::bankItemHolds(double i, const double* values) {
  const double base = bankItemBase(i);
  const int32_t n = linear_vxr::loopCount(bankItemSize());
  for (int32_t j = 0; j < n && j < kBankItemValues; ++j)
    if (bankValuesEqual(values[j], gmemCell(this, base + j)) == 0) return false;
  return true;
}

double LinearVXR_Program::reloadBank() {
  for (int k = 0; k < presets::kUserCount; ++k) copyBankItem(k, k, 0);
  ub_seen_rev = gmemCell(this, ub_gmem + 1);
  return 0;
}

double LinearVXR_Program::pollBank() {
  if (pendingBankMerge != kNoBankMerge) return runPendingBankMerge();
  if (!linear_vxr::truth(ub_gfx_seen)) {
    ub_gfx_seen = 1;
    return refreshBank();
  }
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
