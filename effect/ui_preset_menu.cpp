// The overlays of the preset pill and the Save button, selected by pm_open: 1 the preset menu
// (a category column, Default / Factory / User, beside the list of the hovered category), 2
// the Save menu (replace the current user preset or save a new one), 3 the confirmation that
// deletes a user preset. This file lays them out and takes their mouse; the interface frame
// calls presetMenuInput every frame after the About box had the mouse and before the
// controls, which hover nothing while an overlay is open. There is no keyboard here.

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "effect/preset_constants.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/strings.h"
#include "jsfx/word_hash.h"

using linear_vxr::callBuiltin;
using linear_vxr::clampTo;
using linear_vxr::finiteOrZero;
using linear_vxr::inRange;
using linear_vxr::nearlyEqual;
using linear_vxr::truth;

namespace {

constexpr double kDefaultRow = 0, kFactoryList = 1, kUserList = 2;
constexpr double kPmLabel = linear_vxr::str::named(linear_vxr::str::k_pm_label);
constexpr double kPmLabel2 = linear_vxr::str::named(linear_vxr::str::k_pm_label2);

}  // namespace

double LinearVXR_Program::buildUserList() {
  pm_un = 0;
  for (int k = 0; k < linear_vxr::presets::kUserCount && k < num_user; ++k) {
    if (snapUsed(snap_user + k) == 0) continue;
    cell(pm_ulist + pm_un) = k;
    pm_un += 1;
  }
  return pm_un;
}

double LinearVXR_Program::menuRowCount(double list) {
  if (nearlyEqual(list, kFactoryList)) return num_fact - 1;  // the presets after Default
  // The user presets, the save row, and a line on the folder when there is something to say.
  if (nearlyEqual(list, kUserList))
    return buildUserList() + 1 + (bankStatusCaption(kPmLabel2) ? 1 : 0);
  return 0;
}

bool LinearVXR_Program::saveRowCaption() {
  namespace str = linear_vxr::str;
  const bool full = firstFreeUserSlot() < 0;
  if (full)
    callBuiltin(jsfx::sprintf, this, {kPmLabel, str::literal(str::kLitBankFull), num_user});
  else
    copyString(kPmLabel, str::literal(str::kLitSaveCurrentAsNew));
  return full;
}

// The list is 150u wide, or wider where the save row's caption, which the list writes itself,
// would not fit whole in the row's text room (a full bank's message in a large font). Preset
// names are clipped instead. Measured only while the preset menu is open.
double LinearVXR_Program::presetListWidth() {
  const double base = 150 * r;
  if (!nearlyEqual(pm_open, 1)) return base;
  saveRowCaption();
  selectFont(11);  // the menu rows' font
  measureString(kPmLabel);
  double widest = tw;
  if (nearlyEqual(pm_cat, kUserList) && bankStatusCaption(kPmLabel2)) {
    measureString(kPmLabel2);
    widest = std::fmax(widest, tw);
  }
  // A row is the list less 2u; its caption needs the indent, its own width and the inset.
  const double room = (2 + linear_vxr::kMenuTextIndent + linear_vxr::kMenuTextInset) * r + widest;
  return std::fmax(base, room);
}

void LinearVXR_Program::layoutPresetMenus() {
  const double u = r;
  pm_rh = 21 * u;
  pm_lw = 96 * u;
  pm_rw = finiteOrZero(presetListWidth());
  pm_sw = 170 * u;
  pm_x = finiteOrZero(std::fmin(gfx_w - pad - pm_lw - pm_rw, preset_x));
  pm_y = finiteOrZero(pill_y + pill_h + 4 * u);
  sm_x = finiteOrZero(std::fmin(gfx_w - pad - pm_sw, save_x));
  sm_y = pm_y;
  pm_rx = pm_x + pm_lw + 2 * u;
  pmr_w = pm_rw - 2 * u;
  dq_w = 290 * u;
  dq_h = 92 * u;
  dq_x = finiteOrZero(std::floor((gfx_w - dq_w) / 2));
  dq_y = finiteOrZero(std::floor((gfx_h - dq_h) / 2));
  dq_bw = 86 * u;
  dq_bh = 24 * u;
  dq_by = dq_y + dq_h - dq_bh - 12 * u;
  dq_dx = dq_x + dq_w - dq_bw - 12 * u;
  dq_cx = dq_dx - dq_bw - 8 * u;
  pm_user_cur = snap_user <= preset_current && preset_current < snap_user + num_user ? 1 : 0;
}

void LinearVXR_Program::layoutPresetList() {
  pm_n = menuRowCount(pm_cat);
  const double fitting = std::floor((gfx_h - pad - pm_y) / pm_rh);
  pm_vis = finiteOrZero(std::fmax(3, std::fmin(fitting, pm_n)));
  pm_scroll = clampTo(pm_scroll, 0, std::fmax(0, pm_n - pm_vis));
  // The list starts beside its category row and is pushed up where it would leave the window.
  pm_ry = finiteOrZero(std::fmin(gfx_h - pad - pm_vis * pm_rh, pm_y + pm_cat * pm_rh));
}

// A fingerprint of where the menu's columns and rows lie, the list it shows and, on the User
// list, each visible user row's slot and every value of the preset it shows: whatever decides
// what a press does. A line on the folder that comes or goes changes it only where it moves
// the menu.
uint64_t LinearVXR_Program::presetMenuPicture() {
  uint64_t hash = jsfx::kWordHashStart;
  jsfx::WordHasher h{hash};
  for (const double v : {pm_x, pm_y, pm_rw, pm_rh, pm_cat, pm_ry, pm_scroll}) h.mixDouble(v);
  if (!nearlyEqual(pm_cat, kUserList)) return hash;
  h.mixDouble(pm_un);
  double preset[kBankItemValues];
  const int32_t first = int32_t(pm_scroll);
  for (int32_t k = first; k < first + linear_vxr::loopCount(std::fmin(pm_vis, pm_n)); ++k) {
    if (!(k < pm_un)) break;
    const double slot = cell(pm_ulist + k);
    h.mixDouble(slot);
    copyLocalPreset(slot, preset);
    for (const double v : preset) h.mixDouble(v);
  }
  return hash;
}

void LinearVXR_Program::presetMenuInput() {
  layoutPresetMenus();
  pm_hit_s = pm_hit_r = pm_hit_l = -1;
  pm_hit_bin = 0;
  if (!nearlyEqual(pm_open, 1)) presetMenuShown = 0;
  if (nearlyEqual(pm_open, 1) || nearlyEqual(pm_open, 3)) buildUserList();
  if (nearlyEqual(pm_open, 1))
    presetListInput();
  else if (nearlyEqual(pm_open, 2))
    saveMenuInput();
  else if (nearlyEqual(pm_open, 3))
    deleteConfirmationInput();
}

void LinearVXR_Program::presetListInput() {
  // A frame or a tick may have changed the menu since the user saw it (a preset that waited
  // saved into another slot, another instance's change, a line on the folder that widened the
  // list): a press would land on another row than the one they aimed at. Taken before this
  // frame's move over the categories, which the user did not see either.
  bool asShown = true;
  if (truth(press) && presetMenuShown != 0) {
    layoutPresetList();
    asShown = presetMenuShown == presetMenuPicture();
  }

  // Moving over a category row switches the list without a click, starting it at its top.
  if (inRange(mx, pm_x, pm_x + pm_lw) && inRange(my, pm_y, pm_y + 3 * pm_rh)) {
    pm_hit_l = std::floor((my - pm_y) / pm_rh);
    if (!nearlyEqual(pm_hit_l, pm_cat)) pm_scroll = 0;
    pm_cat = pm_hit_l;
  }
  layoutPresetList();

  const bool userList = nearlyEqual(pm_cat, kUserList);
  pm_in_r = inRange(mx, pm_x + pm_lw, pm_x + pm_lw + pm_rw) &&
                    inRange(my, pm_ry, pm_ry + std::fmin(pm_vis, pm_n) * pm_rh)
                ? 1
                : 0;
  if (truth(pm_in_r)) {
    pm_hit_r = std::floor((my - pm_ry) / pm_rh) + pm_scroll;
    if (userList && pm_hit_r < pm_un && mx >= pm_x + pm_lw + pm_rw - linear_vxr::kBinZone * r)
      pm_hit_bin = 1;
    // One row per frame with wheel motion, whatever its amount.
    if (mouse_wheel > 0 || mouse_wheel < 0)
      pm_scroll = clampTo(pm_scroll + (mouse_wheel > 0 ? -1 : 1), 0, std::fmax(0, pm_n - pm_vis));
  }
  mouse_wheel = 0;

  if (!truth(press)) return;
  press = 0;
  if (!asShown) return;  // taken, but not acted on: the next press acts on the menu drawn anew
  bool close = true;
  if (nearlyEqual(pm_hit_l, kDefaultRow)) {
    applyFactoryPreset(0);
  } else if (pm_hit_l > 0) {
    close = false;  // the Factory or User category row
  } else if (pm_hit_r >= 0 && nearlyEqual(pm_cat, kFactoryList)) {
    applyFactoryPreset(pm_hit_r + 1);
  } else if (pm_hit_r >= 0 && userList) {
    if (pm_hit_r > pm_un) {
      close = false;  // the line on the folder
    } else if (nearlyEqual(pm_hit_r, pm_un)) {
      pm_open = 0;
      saveAsNewUserPreset();  // opens the name dialog, or nothing when the bank is full
    } else if (truth(pm_hit_bin)) {
      pm_del = cell(pm_ulist + pm_hit_r);
      copyLocalPreset(pm_del, deletingPreset);
      pm_open = 3;
      bankWork.deleteError = jsfx::PresetFolderError::kNone;
      close = false;
    } else {
      pm_k = cell(pm_ulist + pm_hit_r);
      recallSnap(snap_user + pm_k);
      preset_current = snap_user + pm_k;
    }
  }
  if (close) {
    pm_open = 0;
    if (userList) bankWork.deleteError = jsfx::PresetFolderError::kNone;  // it was shown
  }
}

void LinearVXR_Program::saveMenuInput() {
  // The menu replaces the current user preset; with none current (a state was read, the
  // preset was deleted) it has nothing to offer.
  if (!truth(pm_user_cur)) {
    pm_open = 0;
    press = 0;
    return;
  }
  if (inRange(mx, sm_x, sm_x + pm_sw) && inRange(my, sm_y, sm_y + 2 * pm_rh))
    pm_hit_s = std::floor((my - sm_y) / pm_rh);
  mouse_wheel = 0;
  if (!truth(press)) return;
  press = 0;
  pm_open = 0;
  if (nearlyEqual(pm_hit_s, 0))
    openNameEntryAt(preset_current - snap_user);  // its commit replaces the current preset
  else if (nearlyEqual(pm_hit_s, 1))
    saveAsNewUserPreset();
}

void LinearVXR_Program::deleteConfirmationInput() {
  mouse_wheel = 0;
  // The preset whose bin was pressed, wherever it shows now. Deleted elsewhere meanwhile:
  // nothing is left to confirm, and the preset that took its slot is not this one.
  const double at = userPresetShowing(deletingPreset, pm_del);
  if (at < 0) {
    pm_open = 0;
    press = 0;
    return;
  }
  pm_del = at;
  if (inRange(my, dq_by, dq_by + dq_bh)) {
    if (inRange(mx, dq_dx, dq_dx + dq_bw))
      pm_hit_s = 1;
    else if (inRange(mx, dq_cx, dq_cx + dq_bw))
      pm_hit_s = 0;
  }
  if (!truth(press)) return;
  press = 0;
  // A folder that refuses the delete keeps the confirmation open, saying why.
  const bool refused = nearlyEqual(pm_hit_s, 1) && deleteUserPreset(pm_del) < 0;
  const bool inBox = inRange(mx, dq_x, dq_x + dq_w) && inRange(my, dq_y, dq_y + dq_h);
  if (!refused && (pm_hit_s >= 0 || !inBox)) pm_open = 0;
}
