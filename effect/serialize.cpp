// @serialize: the effect's saved state beside the slider values (A/B side, current preset,
// help settings, loudness estimate, the used records and the user names) as 32-bit floats,
// and every older form of it that a project may still hold.
//
// Runs on the user-interface thread with the instance lock held, so the audio thread may be
// waiting: memory work only. While the shell captures or recalls an undo snapshot it raises
// ser_quick: the loudness estimate, which moves every few milliseconds during playback, is
// then written as zeros and left alone on reading, so that a gesture that changed nothing
// captures the same bytes; and the user presets are left alone on reading, since they follow
// the files and this instance's waiting saves, not the history of its settings.

#include <algorithm>
#include <cmath>
#include <vector>

#include "effect/linear_vxr_program.h"
#include "effect/memory_layout.h"
#include "effect/preset_constants.h"
#include "effect/sound_records.h"
#include "jsfx/builtins/core.h"
#include "jsfx/shared_value.h"

using linear_vxr::finiteOrZero;
using linear_vxr::nearlyEqual;
namespace layout = linear_vxr::layout;
namespace presets = linear_vxr::presets;

namespace {

// The loudness-matching estimate in the order the state holds it.
constexpr double LinearVXR_Program::*kLoudnessValues[] = {
    &LinearVXR_Program::ag_ready, &LinearVXR_Program::ag_hash, &LinearVXR_Program::ag_n,
    &LinearVXR_Program::ag_pin,   &LinearVXR_Program::ag_pout, &LinearVXR_Program::ag_t,
    &LinearVXR_Program::ag_c};

// One stream value at a time through handle 0, as translated code moves it.
struct StateStream {
  LinearVXR_Program& p;
  double handle = 0;

  bool writing() { return jsfx::file_avail(&p, &handle) < 0; }
  bool more() { return jsfx::file_avail(&p, &handle) > 0; }
  void var(double& v) { jsfx::file_var(&p, &handle, &v); }
  void mem(double offset, double count) { jsfx::file_mem(&p, &handle, &offset, &count); }
  void skip(int count) {
    for (int i = 0; i < count; ++i) {
      double scratch = 0;
      var(scratch);
    }
  }
};

// The part after the names: presets the saving instance kept without a free slot. Each is made
// sound; a count that is not one reads nothing.
void readWaitingPresets(StateStream& stream, std::vector<linear_vxr::PresetValues>* into) {
  if (!stream.more()) return;
  double tag = 0, count = 0;
  stream.var(tag);
  if (!nearlyEqual(tag, presets::kWaitingTag)) return;
  stream.var(count);
  if (!(count >= 0 && count <= double(linear_vxr::BankWork::kMaxSaves))) return;
  const int32_t entries = linear_vxr::loopCount(count);
  for (int32_t e = 0; e < entries && stream.more(); ++e) {
    linear_vxr::PresetValues preset = {};
    for (double& v : preset) stream.var(v);
    linear_vxr::makeRecordSound(preset.data());
    linear_vxr::makeNameSound(preset.data() + presets::kRecordSize);
    if (preset[0] > 0) into->push_back(preset);
  }
}

}  // namespace

void LinearVXR_Program::sectionSerialize() {
  state_mark = presets::kStateMark;
  StateStream stream{*this};
  const bool quick = linear_vxr::truth(ser_quick);

  // The loudness estimate: the live values, or in a snapshot zeros written and values read
  // past without touching the estimate.
  auto loudness = [&] {
    for (auto member : kLoudnessValues) {
      double scratch = 0;
      stream.var(quick ? scratch : this->*member);
    }
    if (!quick) {
      oldc_ok = 0;
      makeLoudnessSound();  // a state from outside may hold anything
    }
  };
  auto finalClamps = [&] {
    ab_active = nearlyEqual(ab_active, snap_b) ? snap_b : snap_a;
    help_lang = help_lang >= 0.5 ? 1 : 0;
  };

  if (stream.writing()) {
    st_first = presets::kStateMark;
    stream.var(st_first);
    stream.var(ab_active);
    stream.var(preset_current);
    stream.var(help_on);
    stream.var(help_lang);
    for (auto member : kLoudnessValues) {
      double zero = 0;
      stream.var(quick ? zero : this->*member);
    }
    st_n = 0;
    for (int slot = 0; slot < presets::kSlotCount; ++slot) st_n += snapUsed(slot);
    stream.var(st_n);
    for (int slot = 0; slot < presets::kSlotCount; ++slot) {
      if (snapUsed(slot) == 0) continue;
      st_v = slot;
      stream.var(st_v);
      stream.mem(snapAddress(slot), snap_size);
    }
    finalClamps();
    names_tag = presets::kNamesTag;
    stream.var(names_tag);
    names_count = 0;
    for (int k = 0; k < presets::kUserCount; ++k) names_count += localUserSlotUsed(k);
    stream.var(names_count);
    for (int k = 0; k < presets::kUserCount; ++k) {
      if (localUserSlotUsed(k) == 0) continue;
      names_slot = k;
      stream.var(names_slot);
      stream.mem(user_names + k * user_name_len, user_name_len);
    }
    // Presets that wait for a free slot travel with a project state.
    double waiting = quick ? 0 : bankWork.waitingForRoom();
    if (waiting > 0) {
      double tag = presets::kWaitingTag;
      stream.var(tag);
      stream.var(waiting);
      for (linear_vxr::PendingSave& s : bankWork.saves)
        if (s.shownAt < 0)
          for (double& v : s.values) stream.var(v);
    }
    return;
  }

  // ---- reading ----
  st_first = -1;
  if (stream.more()) stream.var(st_first);
  // A snapshot brings A and B back; the user presets stay as they are.
  const int slotsRead = quick ? presets::kFirstUserSlot : presets::kSlotCount;
  for (int i = 0; i < slotsRead * presets::kRecordSize; ++i) cell(snaps + i) = 0;

  if (nearlyEqual(st_first, presets::kStateMark)) {
    ser_fmt = ser_tag;
    stream.var(ab_active);
    stream.var(preset_current);
    stream.var(help_on);
    stream.var(help_lang);
    loudness();
    stream.var(st_n);
    // An entry whose slot is out of range reads nothing more: the values meant as its record
    // are taken as the following entries. Past the end of the state every further entry
    // would read zeros into nothing, so a count of a million ends with the data.
    const int32_t entries = linear_vxr::loopCount(st_n);
    for (int32_t e = 0; e < entries && stream.more(); ++e) {
      stream.var(st_i);
      st_i = std::floor(st_i);
      if (st_i >= slotsRead && st_i < num_snap)
        stream.skip(presets::kRecordSize);
      else if (st_i >= 0 && st_i < num_snap)
        stream.mem(snapAddress(st_i), snap_size);
    }
  } else {
    ser_fmt = st_first;
    const bool fullRecords =
        nearlyEqual(ser_fmt, 7306) || nearlyEqual(ser_fmt, 7305) || nearlyEqual(ser_fmt, 7304);
    const bool shortRecords = nearlyEqual(ser_fmt, 7303);
    if (fullRecords || shortRecords) {
      stream.var(ab_active);
      stream.var(preset_current);
      const int oldValues = presets::kOldSlotCount * presets::kRecordSize;
      if (fullRecords) {
        stream.mem(snaps, oldValues);
        if (nearlyEqual(ser_fmt, 7304))  // Mix did not exist yet: full mix
          for (int s = 0; s < presets::kOldSlotCount; ++s) cell(snapAddress(s) + 30) = 100;
      } else {
        // Records of 24 values (marker and sliders 1..21): the splits and Mix of that time.
        const int shortValues = presets::kOldSlotCount * presets::kOldestRecordSize;
        stream.mem(layout::kLegacyRecords, shortValues);
        for (int s = 0; s < presets::kOldSlotCount; ++s) {
          const double from = layout::kLegacyRecords + s * presets::kOldestRecordSize;
          const double to = snapAddress(s);
          for (int v = 0; v <= 21; ++v) cell(to + v) = cell(from + v);
          cell(to + 22) = 88.3;
          cell(to + 23) = 2500;
          cell(to + 30) = 100;
        }
        for (int i = 0; i < shortValues; ++i) cell(layout::kLegacyRecords + i) = 0;
      }
      stream.var(help_on);
      stream.var(help_lang);
    } else {
      ab_active = snap_a;
      preset_current = preset_default;
    }
    const bool bare = nearlyEqual(ser_fmt, 0) || nearlyEqual(ser_fmt, 1);
    if (fullRecords || shortRecords || bare) loudness();

    // Forms before 7306 held the release time itself where Time is now.
    if (bare || shortRecords || (fullRecords && !nearlyEqual(ser_fmt, 7306))) {
      const double fingerprint = finiteOrZero(settingsFingerprint());
      jsfx::storeShared(slider2, finiteOrZero(legacyReleaseToTime(jsfx::loadShared(slider2))));
      for (int slot = 0; slot < presets::kSlotCount; ++slot) {
        if (snapUsed(slot) == 0) continue;
        double& time = cell(snapAddress(slot) + 2);
        time = finiteOrZero(legacyReleaseToTime(time));
      }
      // The conversion alone is no change of settings for the loudness estimate.
      if (std::fabs(ag_hash - fingerprint) <= 0.01) ag_hash = finiteOrZero(settingsFingerprint());
      jsfx::sliderchange(this, &slider2);
    }
  }
  pm_open = 0;
  finalClamps();
  name_edit_slot = -1;
  name_saved_slot = -1;
  currentPresetSlot = -1;  // the state names its own current preset
  if (quick) {
    for (int slot = 0; slot < presets::kFirstUserSlot; ++slot)
      linear_vxr::makeRecordSound(&cell(snapAddress(slot)));
    pendingBankMerge = std::max(pendingBankMerge, int(kRefreshBank));
    return;
  }

  // Names, then the presets that waited for room, then the merge with the shared bank and
  // the preset files.
  for (int i = 0; i < presets::kUserCount * presets::kNameLength; ++i) cell(user_names + i) = 0;
  stateOverflow.clear();
  if (stream.more()) {
    stream.var(names_tag);
    if (nearlyEqual(names_tag, presets::kNamesTag)) {
      stream.var(names_count);
      if (names_count >= 0 && names_count <= num_user) {
        const int32_t entries = linear_vxr::loopCount(names_count);
        for (int32_t e = 0; e < entries; ++e) {
          stream.var(names_slot);
          names_slot = std::floor(names_slot);
          if (names_slot >= 0 && names_slot < num_user)
            stream.mem(user_names + names_slot * user_name_len, user_name_len);
        }
        readWaitingPresets(stream, &stateOverflow);
      }
    }
  }
  // Everything read comes from outside: made sound, so that reading the same state twice
  // gives the same presets (a value that is not a number never equals itself).
  for (int slot = 0; slot < presets::kSlotCount; ++slot)
    linear_vxr::makeRecordSound(&cell(snapAddress(slot)));
  for (int k = 0; k < presets::kUserCount; ++k)
    linear_vxr::makeNameSound(&cell(user_names + k * user_name_len));
  // The presets read meet the shared bank and its files once the shell has let go of the
  // instance lock: that is file work. A project state brings its presets in.
  pendingBankMerge = kMergeBank;
}

// The Time slider (percent) for a release value of the older forms: the inverse of Time's
// mapping, time = u_min * (u_max / u_min) ^ (Time / 100), for a release of v / 100 - rel_t0.
double LinearVXR_Program::legacyReleaseToTime(double v) {
  const double a = finiteOrZero(v / 100 - rel_t0);
  if (!(a > u_min)) return 0;
  const double t = 100 * std::log(a / u_min) / std::log(u_max / u_min);
  return t < 100 ? t : 100;
}
