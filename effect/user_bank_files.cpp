// The user bank's steps on its preset files. The files are the authority: every change of the
// bank is queued (bankWork) and done by one step on the "ZAMP" folder (jsfx::PresetFolderStep)
// that first reads what the files hold now, written by any instance of any process, and only
// then picks a slot or writes. So a save never overwrites or deletes a preset that another
// instance or process wrote meanwhile, and a preset deleted anywhere stays deleted: only a
// project state that holds it brings it back.
//
// A step waits for another process a moment at most. When it cannot have the folder (another
// host holds it) the work stays queued and the next frame or timer tick tries again; when the
// folder refuses the work (read-only, full) it stays queued too, is tried again now and then,
// and the interface says why. Until then this instance shows its waiting presets, and its
// saved states hold them, so nothing a user saved or a project brought is lost; an instance
// that ends does its waiting work first, waiting for the folder a little longer
// (finishBankWork).
//
// These steps do file work, so they never run while the audio thread may wait: @serialize
// leaves them to afterStateRead, which the shell calls once it has let go of the instance
// lock; @gfx and the shell's timer run the rest.

#include <algorithm>
#include <exception>
#include <string>

#include "effect/linear_vxr_program.h"
#include "effect/preset_constants.h"
#include "effect/sound_records.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/core.h"
#include "jsfx/builtins/preset_folder.h"
#include "jsfx/builtins/preset_names.h"
#include "jsfx/gmem.h"
#include "jsfx/string_edit.h"
#include "sys/clock.h"

using jsfx::PresetFolderError;
using jsfx::PresetFolderState;
using linear_vxr::PendingSave;
using linear_vxr::nearlyEqual;
namespace presets = linear_vxr::presets;

namespace {

constexpr double kUbFolder = linear_vxr::str::named(linear_vxr::str::k_ub_folder);

// What the user asked for waits this long at most for another process's step; the retries of
// later ticks only try. A folder that refused the work is asked again after kRetrySeconds.
constexpr double kAskedLockWait = 0.02;
constexpr double kRetrySeconds = 2;
// One step writes for this long at most (a sync per file); the rest waits for the next tick.
constexpr double kWriteBudgetSeconds = 0.05;
// An instance that ends with work queued waits this long at most in all for the folder: it
// outlasts many of another process's steps, and a host that hangs holding the folder does not
// hold up this one's end for longer. Instances that end while the folder stays held share one
// such wait (the preset store keeps it), so a project's close waits for it once.
constexpr double kEndWaitSeconds = 1;

double* gmemValues(jsfx::Program* program, double index) { return jsfx::gmem(program, &index); }
double& gmemCell(jsfx::Program* program, double index) { return *gmemValues(program, index); }

}  // namespace

double LinearVXR_Program::bankClock() {
  double unused = 0;
  return *jsfx::time_precise(this, &unused);
}

void LinearVXR_Program::ensureBank() {
  if (nearlyEqual(gmemCell(this, ub_gmem), ub_magic)) return;
  for (int i = 0; i < presets::kUserCount; ++i) gmemCell(this, bankItemBase(i)) = 0;
  gmemCell(this, ub_gmem + 1) = 0;
  gmemCell(this, ub_gmem) = ub_magic;
}

// A step on the bank's category folder that makes it when there is something to save.
std::unique_ptr<jsfx::PresetFolderStep> LinearVXR_Program::beginBankStep(
    double lockWaitSeconds, jsfx::PresetLockWait wait) {
  ensureBank();
  std::string category;
  jsfx::copyString(this, kUbFolder, &category);
  return std::make_unique<jsfx::PresetFolderStep>(*this, category.empty() ? nullptr : &category,
                                                  !bankWork.saves.empty(), lockWaitSeconds, wait);
}

// Item k's file written from the item, or removed when the item is unused.
bool LinearVXR_Program::saveBankItemFile(jsfx::PresetFolderStep& step, double k) {
  const int32_t slot = int32_t(k);
  double* item = gmemValues(this, bankItemBase(k));
  if (bankItemUsed(k) == 0) return step.remove(slot);
  const double* name = item + int64_t(bankSegmentOffset(ub_name_seg));
  const std::string fileName =
      jsfx::presetNameFromCodes(name, uint32_t(bankSegmentLength(ub_name_seg)), slot);
  return step.save(slot, item, uint32_t(bankItemSize()), fileName);
}

// The files decide which items exist and what they hold; without a category folder there are
// none (a folder removed by hand takes its presets with it). A folder that exists but could not
// be read says nothing about the presets, so the bank is left as it is, as it is without a
// presets folder at all. Whatever came from outside (a file, or the gmem file behind the bank)
// is made sound first.
void LinearVXR_Program::syncBankFiles(jsfx::PresetFolderStep& step) {
  const uint32_t size = uint32_t(bankItemSize());
  const PresetFolderState state = step.state();
  for (int k = 0; k < presets::kUserCount; ++k) {
    double* item = gmemValues(this, bankItemBase(k));
    if ((step.hasStore() && state == PresetFolderState::kAbsent) ||
        (state == PresetFolderState::kListed && step.load(k, item, size) == 0))
      item[0] = 0;
    linear_vxr::makeRecordSound(item);
    linear_vxr::makeNameSound(item + presets::kRecordSize);
  }
}

// The slot a new preset takes: k when it is free, else the first free one, else -1. A slot is
// free with no item and no file of any kind (one the store cannot read still belongs to
// someone).
double LinearVXR_Program::slotForNewPreset(const jsfx::PresetFolderStep& step, double k) {
  const auto isFree = [&](double i) { return bankItemUsed(i) == 0 && !step.taken(int32_t(i)); };
  if (k >= 0 && k < presets::kUserCount && isFree(k)) return k;
  for (int i = 0; i < presets::kUserCount; ++i)
    if (isFree(i)) return i;
  return -1;
}

// The first used item that holds these values, or -1.
double LinearVXR_Program::matchingBankItem(const double* values) {
  for (int i = 0; i < presets::kUserCount; ++i)
    if (bankItemUsed(i) != 0 && bankItemHolds(i, values)) return i;
  return -1;
}

// Item k holds the values and its file is written (without a presets folder the bank alone
// keeps the presets); on failure the item is as it was.
bool LinearVXR_Program::writeBankItem(jsfx::PresetFolderStep& step, double k,
                                      const double* values) {
  double* item = gmemValues(this, bankItemBase(k));
  linear_vxr::PresetValues before;
  std::copy(item, item + kBankItemValues, before.begin());
  std::copy(values, values + kBankItemValues, item);
  if (!step.hasStore() || saveBankItemFile(step, k)) return true;
  std::copy(before.begin(), before.end(), item);
  return false;
}

// The end of every change: every other instance reloads, this one too, and a current user
// preset that the files no longer hold stops being current.
void LinearVXR_Program::finishBankChange() {
  gmemCell(this, ub_gmem + 1) += 1;  // raised also when nothing changed
  showBank(true);
}

// The queued work on the files just read: deletes first (they may free slots), then saves in
// the order they were asked for, each into the slot it replaces while that still holds the
// preset replaced, else nowhere when a file holds it already, else into a free slot.
void LinearVXR_Program::applyBankWork(jsfx::PresetFolderStep& step) {
  linear_vxr::BankWork& work = bankWork;
  for (const linear_vxr::PendingDelete& d : work.deletes) {
    if (bankItemUsed(d.slot) == 0 || !bankItemHolds(d.slot, d.values.data())) continue;
    if (!step.hasStore() || step.remove(d.slot))
      gmemCell(this, bankItemBase(d.slot)) = 0;
    else
      work.deleteError = step.error();  // the preset stays: it is still on disk
  }
  work.deletes.clear();

  const double started = bankClock();
  const auto done = [&](PendingSave& s) {
    double target = -1;
    if (s.replaces >= 0 && bankItemUsed(s.replaces) != 0 &&
        bankItemHolds(s.replaces, s.replaced.data()))
      target = s.replaces;
    else if (s.merges && matchingBankItem(s.values.data()) >= 0)
      return true;  // a file holds it already
    else
      target = slotForNewPreset(step, s.shownAt);
    if (target < 0 || bankClock() - started > kWriteBudgetSeconds)
      return false;  // no room yet, or the next tick goes on
    if (writeBankItem(step, target, s.values.data())) return true;
    work.error = step.error();
    return false;
  };
  work.saves.erase(std::remove_if(work.saves.begin(), work.saves.end(), done), work.saves.end());
}

void LinearVXR_Program::runBankWork(double lockWaitSeconds, bool now, jsfx::PresetLockWait wait) {
  linear_vxr::BankWork& work = bankWork;
  if (work.empty() && !work.refreshWanted) return;
  const double clock = bankClock();
  if (!now && clock < work.retryAt) return;
  const auto step = beginBankStep(lockWaitSeconds, wait);
  work.error = PresetFolderError::kNone;
  const bool read = step->state() != PresetFolderState::kNotLocked;
  if (!step->hasStore() || (read && step->canWrite())) {
    syncBankFiles(*step);
    applyBankWork(*step);
  } else {
    if (read) syncBankFiles(*step);
    if (step->state() == PresetFolderState::kAbsent) work.deletes.clear();  // nothing on disk
    // The folder cannot be changed: saves wait; a delete that cannot be made is given up,
    // so the preset shows again (it is still on disk) and the user is told.
    if (!work.empty()) work.error = step->error();
    if (!work.deletes.empty() && work.error != PresetFolderError::kBusy) {
      work.deleteError = work.error;
      work.deletes.clear();
    }
    if (work.empty() && work.error != PresetFolderError::kBusy)
      work.error = PresetFolderError::kNone;
  }
  if (work.error != PresetFolderError::kNone)
    work.retryAt = work.error == PresetFolderError::kBusy ? clock : clock + kRetrySeconds;
  if (!read && work.error == PresetFolderError::kBusy) {
    // Nothing was read: work just asked for is shown as it stands; a retry changes nothing.
    if (now) showBank(true);
    return;
  }
  work.refreshWanted = false;
  finishBankChange();
}

double LinearVXR_Program::refreshBank() {
  bankWork.refreshWanted = true;
  runBankWork(kAskedLockWait, true);
  return 0;
}

// Every preset a project state brought, this instance's waiting ones included, is saved
// unless a file holds it already.
void LinearVXR_Program::queueStatePresets() {
  double values[kBankItemValues];
  for (int k = 0; k < presets::kUserCount; ++k) {
    if (localUserSlotUsed(k) == 0) continue;
    copyLocalPreset(k, values);
    if (bankWork.findMerging(values) == bankWork.saves.end())
      queueSave(values, -1, nullptr, k, true);
  }
  for (const linear_vxr::PresetValues& v : stateOverflow)
    if (bankWork.findMerging(v.data()) == bankWork.saves.end())
      queueSave(v.data(), -1, nullptr, -1, true);
  stateOverflow.clear();
}

uint64_t LinearVXR_Program::queueSave(const double* values, double replaces,
                                      const double* replaced, double shownAt, bool merges) {
  linear_vxr::BankWork& work = bankWork;
  if (work.saves.size() >= linear_vxr::BankWork::kMaxSaves) return 0;
  PendingSave save;
  save.id = ++work.lastId;
  save.merges = merges;
  std::copy(values, values + kBankItemValues, save.values.begin());
  save.replaces = replaces >= 0 ? int32_t(replaces) : -1;
  if (replaced != nullptr) std::copy(replaced, replaced + kBankItemValues, save.replaced.begin());
  save.shownAt = shownAt >= 0 ? int32_t(shownAt) : -1;
  work.saves.push_back(save);
  return save.id;
}

double LinearVXR_Program::runPendingBankMerge() {
  const int pending = pendingBankMerge;
  pendingBankMerge = kNoBankMerge;
  if (pending == kMergeBank) {
    queueStatePresets();
    bankWork.refreshWanted = true;
    runBankWork(kAskedLockWait, true);
  } else if (pending == kRefreshBank) {
    refreshBank();
  }
  return 0;
}

void LinearVXR_Program::afterStateRead() { runPendingBankMerge(); }

// The timer's tick: work that waited for the folder is tried again.
void LinearVXR_Program::deferredWork() { runBankWork(0, false); }

// The instance's end: no frame or tick comes after it, so the work still queued is done now.
// Each step waits for the folder as long as the time left allows, and steps follow one another
// (one writes for kWriteBudgetSeconds at most) until the queue is empty, a step leaves it as it
// was (no free slot), the folder refuses the work or stays busy for all of the wait, or
// kEndWaitSeconds have passed; what is left then is lost with the instance. The wait for a busy
// folder is the one that instances ending meanwhile share, so it may be shorter, down to one
// try. Nothing is shown any more, so no dialog opens again. The wait is timed on the system's
// clock, not on the program's, which a test may hold still. A host that exits with the
// instance alive runs this from static destructors: it reaches the preset store's process-wide
// lock and folder setting and this program's gmem block.
void LinearVXR_Program::finishBankWork() noexcept {
  try {
    if (pendingBankMerge == kMergeBank) queueStatePresets();  // a state read nobody finished
    pendingBankMerge = kNoBankMerge;
    const double deadline = sys::monotonicSeconds() + kEndWaitSeconds;
    const auto waiting = [this] { return bankWork.saves.size() + bankWork.deletes.size(); };
    for (;;) {
      const size_t before = waiting();
      const double left = deadline - sys::monotonicSeconds();
      if (before == 0 || left <= 0) return;
      runBankWork(left, true, jsfx::PresetLockWait::kInstanceEnd);
      if (bankWork.error != PresetFolderError::kNone || waiting() == before) return;
    }
  } catch (const std::exception&) {
    // Out of memory (or a lock error) at the end: what is not done by then stays undone.
  }
}

// Deletes what the user saw as preset k. A preset still waiting to be saved is simply dropped,
// and when it waits to replace another (a rename) that one is deleted in its place; one on
// disk is removed unless another instance or process has meanwhile put another preset into its
// slot, which then stays, and so is a project's copy of it that waits to be merged.
double LinearVXR_Program::deleteUserPreset(double k) {
  double values[kBankItemValues];
  copyLocalPreset(k, values);
  const double before = preset_current;
  if (nearlyEqual(preset_current, snap_user + k)) preset_current = -1;
  linear_vxr::BankWork& work = bankWork;
  const size_t deletesBefore = work.deletes.size();
  const auto queueDelete = [&](int32_t slot, const double* preset) {
    linear_vxr::PendingDelete d;
    d.slot = slot;
    std::copy(preset, preset + kBankItemValues, d.values.begin());
    work.deletes.push_back(d);
  };
  if (work.findPlacedAt(int32_t(k)) != work.saves.end()) {
    // Not on disk yet: it, and whatever waits with the same settings and name, is dropped.
    const auto same = [&](const PendingSave& s) {
      return linear_vxr::presetValuesEqual(s.values.data(), values);
    };
    for (const PendingSave& s : work.saves)
      if (same(s) && s.replaces >= 0) queueDelete(s.replaces, s.replaced.data());
    work.saves.erase(std::remove_if(work.saves.begin(), work.saves.end(), same),
                     work.saves.end());
  } else {
    queueDelete(int32_t(k), values);
    // A project's copy of it that waits to be merged shows as this preset: it goes too, or it
    // would bring the preset back once the folder is free.
    work.saves.erase(std::remove_if(work.saves.begin(), work.saves.end(),
                                    [&](const PendingSave& s) {
                                      return !s.placed && s.shownAt == int32_t(k);
                                    }),
                     work.saves.end());
  }
  if (work.deletes.size() == deletesBefore) {
    reloadBank();
    return 0;
  }
  work.deleteError = PresetFolderError::kNone;
  runBankWork(kAskedLockWait, true);
  if (work.deleteError == PresetFolderError::kNone) return 0;
  // Refused: the preset is still there, and still the current one if it was.
  if (localUserSlotUsed(k) != 0 && bankItemHolds(k, values)) preset_current = before;
  return -1;
}

// The end of the frame after commitNameEntry: the current settings under the typed name are
// queued for the slot the dialog was for, and saved at once when the folder can be had. A
// folder that refuses the save gives the dialog back with the reason: nothing is saved
// behind the user's back, and nothing is shown as saved that is not.
double LinearVXR_Program::saveCommittedUserPreset() {
  if (!(name_saved_slot >= 0)) return 0;
  const double k = name_saved_slot;
  name_saved_slot = -1;
  const bool replacing = !nameEntryAsNew;
  nameEntryAsNew = false;
  const double before = preset_current;
  storeSnap(snap_user + k);
  linear_vxr::makeRecordSound(&cell(snapAddress(snap_user + k)));
  double values[kBankItemValues];
  copyLocalPreset(k, values);
  // A Replace of a preset that waits to be saved changes what waits; anything else waits anew.
  linear_vxr::BankWork& work = bankWork;
  const auto replaced = replacing ? work.findPlacedAt(int32_t(k)) : work.saves.end();
  PendingSave earlier;
  uint64_t id = 0;
  if (replaced != work.saves.end()) {
    earlier = *replaced;
    std::copy(values, values + kBankItemValues, replaced->values.begin());
    replaced->merges = false;
    id = replaced->id;
  } else {
    id = queueSave(values, replacing ? k : -1, replacedPreset, k, false);
  }
  PresetFolderError error = PresetFolderError::kFailed;  // no room to keep one more waiting
  if (id != 0) {
    setCurrentUser(k);
    runBankWork(kAskedLockWait, true);
    const auto waiting = work.findSave(id);
    if (waiting == work.saves.end()) return 0;  // saved
    error = work.error;
    if (error == PresetFolderError::kNone || error == PresetFolderError::kBusy) return 0;
    // Refused: taken back, and what waited before waits on.
    if (earlier.id != 0)
      *waiting = earlier;
    else
      work.saves.erase(waiting);
  }
  // The slot shows what it held again, and the current number what it named before; the
  // settings refused are not taken for the current preset on the way.
  preset_current = -1;
  reloadBank();
  preset_current = before;
  reopenNameEntry(k, replacing, error);
  return 0;
}
