// Factory presets, the A/B comparison slots and the snapshot records they share.

#include <cmath>

#include "effect/linear_vxr_program.h"
#include "effect/memory_layout.h"
#include "effect/preset_constants.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/core.h"
#include "jsfx/shared_value.h"

using linear_vxr::finiteOrZero;
using linear_vxr::nearlyEqual;
namespace layout = linear_vxr::layout;
namespace presets = linear_vxr::presets;

namespace {

// The factory presets as the values that differ from the slider defaults, in the order they
// are written; preset k's name is literal k.
struct FactoryValue {
  int preset;
  int slider;
  double value;
};
constexpr FactoryValue kFactoryValues[] = {
    {1, 1, 15},                              // Gentle
    {2, 1, 45},                              // Strong
    {3, 1, 40}, {3, 18, 100}, {3, 19, 100},  // VXR 40
    {4, 1, 30}, {4, 19, 0},                  // Lift only
    {5, 1, 40}, {5, 18, 0},                  // Press only
    {6, 1, 30}, {6, 2, 0},    {6, 11, 2},    // Drum detail
};

}  // namespace

// The interface reads these tables from the user-interface thread while a playback start
// runs @init again on the audio thread; they keep their values from the first run on, so a
// later run only reads them.
void LinearVXR_Program::initPresetTables() {
  jsfx::storeSharedIfChanged(snap_size, presets::kRecordSize);
  jsfx::storeSharedIfChanged(snaps, layout::kSnapRecords);
  jsfx::storeSharedIfChanged(num_snap, presets::kSlotCount);
  jsfx::storeSharedIfChanged(snap_a, presets::kSlotA);
  jsfx::storeSharedIfChanged(snap_b, presets::kSlotB);
  jsfx::storeSharedIfChanged(snap_user, presets::kFirstUserSlot);
  jsfx::storeSharedIfChanged(num_user, presets::kUserCount);
  jsfx::storeSharedIfChanged(old_nsnap, presets::kOldSlotCount);
  jsfx::storeSharedIfChanged(old_num_user, presets::kOldUserCount);
  jsfx::storeSharedIfChanged(fact, layout::kFactoryRecords);
  jsfx::storeSharedIfChanged(fact_nm, layout::kFactoryNames);
  jsfx::storeSharedIfChanged(num_fact, presets::kFactoryCount);
  jsfx::storeSharedIfChanged(preset_default, presets::kCurrentFactoryBase);
  jsfx::storeSharedIfChanged(ser_tag, presets::kFormatTag);

  // The user bank's item: segment 0 the record of user preset k, segment 1 its name.
  jsfx::storeSharedIfChanged(user_names, layout::kUserNames);
  jsfx::storeSharedIfChanged(user_name_len, presets::kNameLength);
  jsfx::storeSharedIfChanged(ub_n, num_user);
  jsfx::storeSharedIfChanged(ub_gmem, presets::kBankBase);
  jsfx::storeSharedIfChanged(ub_magic, presets::kBankMagic);
  jsfx::storeSharedIfChanged(ub_name_seg, 1);
  jsfx::storeSharedIfChanged(ub_base0, snaps + snap_user * snap_size);
  jsfx::storeSharedIfChanged(ub_step0, snap_size);
  jsfx::storeSharedIfChanged(ub_len0, snap_size);
  jsfx::storeSharedIfChanged(ub_base1, user_names);
  jsfx::storeSharedIfChanged(ub_step1, user_name_len);
  jsfx::storeSharedIfChanged(ub_len1, user_name_len);
  ub_base2 = ub_step2 = ub_len2 = 0;
  ub_base3 = ub_step3 = ub_len3 = 0;

  // Each record is built in a staging record and goes into place value by value where it
  // differs, so a later run leaves the records as the interface may be reading them.
  for (int k = 0; k < presets::kFactoryCount; ++k) {
    initFactoryPreset(k);
    for (const FactoryValue& v : kFactoryValues)
      if (v.preset == k) setFactoryValue(v.slider, v.value);
    const double record = fact + k * snap_size;
    for (int i = 0; i < presets::kRecordSize; ++i)
      jsfx::storeSharedIfChanged(cell(record + i), cell(fact_p + i));
    jsfx::storeSharedIfChanged(cell(fact_nm + k), linear_vxr::str::literal(k));
  }

  if (!nearlyEqual(lo_ui_init, 1)) {
    lo_ui_init = 1;
    initFirstRun();
  }
  // The user names are cleared once in the instance's life; a later @init (a playback start)
  // must not close a name dialog or drop names.
  if (!linear_vxr::truth(names_ready)) {
    names_ready = 1;
    for (int i = 0; i < presets::kUserCount * presets::kNameLength; ++i) cell(user_names + i) = 0;
    name_saved_slot = name_edit_slot = -1;
  }
}

// What a new instance starts from: every record unused, A active, factory preset "Default",
// and the help line shown in English. The saved state carries all of it from then on.
void LinearVXR_Program::initFirstRun() {
  for (int i = 0; i < presets::kSlotCount * presets::kRecordSize; ++i) cell(snaps + i) = 0;
  ab_active = snap_a;
  preset_current = preset_default;
  help_on = 1;
  help_lang = 0;
  pm_open = 0;
  initInterfaceState();
}

double LinearVXR_Program::snapAddress(double slot) { return snaps + slot * snap_size; }

double LinearVXR_Program::snapUsed(double slot) { return cell(snapAddress(slot)) > 0 ? 1 : 0; }

double LinearVXR_Program::storeSnap(double slot) {
  const double base = finiteOrZero(slot * snap_size + snaps);
  cell(base) = 1;
  for (int n = 1; n <= linear_vxr::kSliderCount; ++n)
    cell(base + n) = finiteOrZero(jsfx::loadShared(sliderVariable(n)));
  return 0;
}

double LinearVXR_Program::recallSnap(double slot) {
  const double base = finiteOrZero(slot * snap_size + snaps);
  if (!(cell(base) > 0)) return 0;
  return recallPresetSliders(base);
}

// Records come back from saved states, preset files and the gmem file, so each value is
// brought into its slider's range; a record this instance stored comes back unchanged. The
// audio thread reads the sliders meanwhile: each moves whole.
double LinearVXR_Program::recallPresetSliders(double base) {
  for (int n = 1; n <= linear_vxr::kSliderCount; ++n)
    if (isPresetParam(n) != 0)
      jsfx::storeShared(sliderVariable(n), linear_vxr::clampSliderValue(n, cell(base + n)));
  double all = -1;
  return jsfx::sliderchange(this, &all);
}

double LinearVXR_Program::selectAB(double target) {
  if (nearlyEqual(target, ab_active)) return 0;
  storeSnap(ab_active);
  // A side used for the first time starts as a copy of the other, so the sound stays.
  if (snapUsed(target) != 0)
    recallSnap(target);
  else
    storeSnap(target);
  ab_active = target;
  return target;
}

double LinearVXR_Program::copyToOtherAB() {
  storeSnap(nearlyEqual(ab_active, snap_a) ? snap_b : snap_a);
  return 0;
}

double LinearVXR_Program::isPresetParam(double n) {
  const bool owned =
      (n >= 1 && n <= 20) || nearlyEqual(n, 22) || nearlyEqual(n, 23) || nearlyEqual(n, 30);
  return owned ? 1 : 0;
}

double LinearVXR_Program::applyFactoryPreset(double k) {
  recallPresetSliders(snap_size * k + fact);  // the marker is not consulted
  preset_current = preset_default + k;
  return preset_current;
}

double LinearVXR_Program::stepFactoryPreset(double step) {
  const double c = finiteOrZero(preset_current - preset_default);
  double k;
  if (c >= 0 && c < num_fact)
    k = linear_vxr::eelModulo(c + step + num_fact, num_fact);
  else  // no preset or a user preset: the first or the last factory preset
    k = step > 0 ? 0 : num_fact - 1;
  return applyFactoryPreset(k);
}

// Factory record k starts as marker 1 and every default, in the staging record at fact_p.
double LinearVXR_Program::initFactoryPreset(double) {
  fact_p = layout::kFactoryStaging;
  cell(fact_p) = 1;
  for (int n = 1; n <= linear_vxr::kSliderCount; ++n) cell(fact_p + n) = cell(pdef + n);
  return 0;
}

double LinearVXR_Program::setFactoryValue(double n, double value) {
  cell(fact_p + n) = value;
  return value;
}
