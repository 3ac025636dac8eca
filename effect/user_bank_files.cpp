// The user bank's steps on its preset files. The files are the authority: every change of the
// bank is one step on the "ZAMP" folder (jsfx::PresetFolderStep) that first reads what the
// files hold now, written by any instance of any process, and only then picks a slot or
// writes. So a save never overwrites or deletes a preset that another instance or process
// wrote meanwhile, and a preset deleted anywhere stays deleted: only a project state that
// holds it brings it back (mergeBank); a snapshot recall or a first frame only follows the
// files (refreshBank).
//
// These steps do file work, so they never run while the audio thread may wait: @serialize
// leaves them to afterStateRead, which the shell calls once it has let go of the instance
// lock, and @gfx runs the rest.

#include <string>

#include "effect/linear_vxr_program.h"
#include "effect/preset_constants.h"
#include "effect/sound_records.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/preset_folder.h"
#include "jsfx/builtins/preset_names.h"
#include "jsfx/gmem.h"
#include "jsfx/string_edit.h"

using linear_vxr::nearlyEqual;
namespace presets = linear_vxr::presets;

namespace {

constexpr double kUbFolder = linear_vxr::str::named(linear_vxr::str::k_ub_folder);

double* gmemValues(jsfx::Program* program, double index) { return jsfx::gmem(program, &index); }
double& gmemCell(jsfx::Program* program, double index) { return *gmemValues(program, index); }

}  // namespace

// The start of every change: the bank exists and holds what the files hold now, in a step on
// the bank's category folder. The step makes a missing folder only when something will be
// written into it: a change, or the bank's used items written back.
std::unique_ptr<jsfx::PresetFolderStep> LinearVXR_Program::beginBankChange(bool writes) {
  ensureBank();
  std::string category;
  jsfx::copyString(this, kUbFolder, &category);
  bool anyUsed = false;
  for (int k = 0; k < presets::kUserCount && !anyUsed; ++k) anyUsed = bankItemUsed(k) != 0;
  auto step = std::make_unique<jsfx::PresetFolderStep>(
      *this, category.empty() ? nullptr : &category, writes || anyUsed);
  syncBankFiles(*step);
  return step;
}

void LinearVXR_Program::ensureBank() {
  if (nearlyEqual(gmemCell(this, ub_gmem), ub_magic)) return;
  for (int i = 0; i < presets::kUserCount; ++i) gmemCell(this, bankItemBase(i)) = 0;
  gmemCell(this, ub_gmem + 1) = 0;
  gmemCell(this, ub_gmem) = ub_magic;
}

// Item k's file written from the item, or removed when the item is unused.
double LinearVXR_Program::saveBankItemFile(jsfx::PresetFolderStep& step, double k) {
  const int32_t slot = int32_t(k);
  double* item = gmemValues(this, bankItemBase(k));
  if (bankItemUsed(k) == 0) return step.remove(slot) ? 1 : 0;
  const double* name = item + int64_t(bankSegmentOffset(ub_name_seg));
  const std::string fileName =
      jsfx::presetNameFromCodes(name, uint32_t(bankSegmentLength(ub_name_seg)), slot);
  return step.save(slot, item, uint32_t(bankItemSize()), fileName) ? 1 : 0;
}

// The files decide which items exist and what they hold; without a category folder the bank
// writes its used items out instead. A folder that exists but cannot be listed says nothing
// about the presets, so the bank is left as it is. Whatever came from outside (a file, or the
// gmem file behind the bank) is made sound first.
double LinearVXR_Program::syncBankFiles(jsfx::PresetFolderStep& step) {
  const uint32_t size = uint32_t(bankItemSize());
  for (int k = 0; k < presets::kUserCount; ++k) {
    double* item = gmemValues(this, bankItemBase(k));
    if (step.state() == jsfx::PresetFolderState::kListed && step.load(k, item, size) == 0)
      item[0] = 0;
    linear_vxr::makeRecordSound(item);
    linear_vxr::makeNameSound(item + presets::kRecordSize);
  }
  if (step.state() == jsfx::PresetFolderState::kAbsent && step.canWrite())
    for (int k = 0; k < presets::kUserCount; ++k)
      if (bankItemUsed(k) != 0) saveBankItemFile(step, k);
  return 0;
}

// The slot a new preset takes: k when it is free, else the first free one, else -1. A slot is
// free with no item and no file of any kind (one the store cannot read still belongs to
// someone).
double LinearVXR_Program::slotForNewPreset(const jsfx::PresetFolderStep& step, double k) {
  const auto isFree = [&](double i) { return bankItemUsed(i) == 0 && !step.taken(int32_t(i)); };
  if (isFree(k)) return k;
  for (int i = 0; i < presets::kUserCount; ++i)
    if (isFree(i)) return i;
  return -1;
}

// The first used item that equals local preset k, or -1.
double LinearVXR_Program::matchingBankItem(double k) {
  double preset[kBankItemValues];
  copyLocalPreset(k, preset);
  for (int i = 0; i < presets::kUserCount; ++i)
    if (bankItemUsed(i) != 0 && bankItemHolds(i, preset)) return i;
  return -1;
}

// The current user preset once the files were read: the item that equals its local settings,
// or -1.
double LinearVXR_Program::currentAfterSync() {
  const double c = currentUserPreset();
  return c >= 0 && localUserSlotUsed(c) != 0 ? matchingBankItem(c) : -1;
}

// The end of every change: every other instance reloads, this one too, and a current user
// preset becomes newCurrent (-1: none).
void LinearVXR_Program::finishBankChange(double newCurrent) {
  gmemCell(this, ub_gmem + 1) += 1;  // raised also when nothing changed
  const double current = currentUserPreset();
  if (current >= 0 && !nearlyEqual(newCurrent, current)) setCurrentUser(newCurrent);
  reloadBank();
}

double LinearVXR_Program::mergeWithFiles(bool addLocal) {
  const auto step = beginBankChange(addLocal);
  const double current = currentUserPreset();
  double newCurrent = current;
  for (int k = 0; k < presets::kUserCount; ++k) {
    if (localUserSlotUsed(k) == 0) continue;
    double target = matchingBankItem(k);
    if (target < 0 && addLocal) {
      target = slotForNewPreset(*step, k);
      if (target >= 0) {
        copyBankItem(k, target, 1);
        saveBankItemFile(*step, target);
      }
    }
    if (nearlyEqual(k, current)) newCurrent = target;  // -1 when the preset did not fit
  }
  finishBankChange(newCurrent);
  return 0;
}

double LinearVXR_Program::mergeBank() { return mergeWithFiles(true); }

double LinearVXR_Program::refreshBank() { return mergeWithFiles(false); }

double LinearVXR_Program::runPendingBankMerge() {
  const int pending = pendingBankMerge;
  pendingBankMerge = kNoBankMerge;
  if (pending == kMergeBank) return mergeBank();
  if (pending == kRefreshBank) return refreshBank();
  return 0;
}

void LinearVXR_Program::afterStateRead() { runPendingBankMerge(); }

// Deletes what the user saw as preset k. When another instance or process has meanwhile put
// another preset into its slot, that preset stays.
double LinearVXR_Program::deleteUserPreset(double k) {
  const auto step = beginBankChange(true);  // the local presets stay as the user saw them
  const bool ours = localUserSlotUsed(k) != 0 && bankItemUsed(k) != 0 && bankItemEquals(k, k) != 0;
  setUserName(k, linear_vxr::str::literal(linear_vxr::str::kLitEmpty));
  cell(snapAddress(snap_user + k)) = 0;  // the slider values stay
  if (nearlyEqual(preset_current, snap_user + k)) preset_current = -1;
  if (ours) {
    copyBankItem(k, k, 1);
    saveBankItemFile(*step, k);
  }
  finishBankChange(currentAfterSync());
  return 0;
}

// The end of the frame after commitNameEntry: the current settings under the typed name go
// into the slot the dialog was for when it is still free (or, for a Replace, still holds the
// preset it replaces), else into the first free one; nothing is saved when none is left.
double LinearVXR_Program::saveCommittedUserPreset() {
  if (!(name_saved_slot >= 0)) return 0;
  const double k = name_saved_slot;
  name_saved_slot = -1;
  const bool replacing = !nameEntryAsNew;
  nameEntryAsNew = false;
  storeSnap(snap_user + k);
  linear_vxr::makeRecordSound(&cell(snapAddress(snap_user + k)));
  const auto step = beginBankChange(true);
  double target = -1;
  if (replacing && bankItemUsed(k) != 0 && bankItemHolds(k, replacedPreset)) target = k;
  if (target < 0) target = slotForNewPreset(*step, k);
  double newCurrent = currentAfterSync();
  if (target >= 0) {
    copyBankItem(k, target, 1);
    saveBankItemFile(*step, target);
    setCurrentUser(target);
    newCurrent = target;
  }
  finishBankChange(newCurrent);
  return 0;
}
