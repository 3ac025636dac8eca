// @gfx: the order of work inside one interface frame, the level display, the screen
// signature with the redraw decision (nothing, the band bars only, or everything), and the
// end of the frame that gives the View its mouse back.
//
// Runs on the user-interface thread beside the audio sections of the same program: the
// sliders and the band levels e0..e2 are read and written whole (jsfx/shared_value.h); the
// tables @init keeps (parameter table, band constants, captions) are rewritten there only
// when they change, so they are only read while the interface runs.

#include <cmath>

#include "effect/linear_vxr_program.h"
#include "effect/memory_layout.h"
#include "jsfx/builtins/core.h"
#include "jsfx/shared_value.h"

using linear_vxr::eelAnd;
using linear_vxr::finiteOrZero;
using linear_vxr::kHiddenMouse;
using linear_vxr::truth;
namespace layout = linear_vxr::layout;

namespace {

constexpr int kSignatureLength = 47;
constexpr int kSignatureFullPart = 44;  // values 0..43 ask for a full redraw when they change

}  // namespace

void LinearVXR_Program::initInterfaceRegions() {
  jsfx::storeSharedIfChanged(mt_disp, layout::kLevelDisplay);
  jsfx::storeSharedIfChanged(sg_n, layout::kSignature);
  jsfx::storeSharedIfChanged(sg_o, layout::kSignaturePrevious);
  jsfx::storeSharedIfChanged(sg_k, kSignatureLength);
  jsfx::storeSharedIfChanged(pm_ulist, layout::kUserList);
}

void LinearVXR_Program::initInterfaceState() {
  for (int b = 0; b < 3; ++b) cell(mt_disp + b) = -300;
  drag_id = 0;
  dblk_id = -1;
  dblk_time = 0;
  mouse_was_down = 0;
  show_about = 0;
}

void LinearVXR_Program::sectionGfx() {
  // The View's mouse is kept aside; while the name dialog holds it, the rest of the
  // interface sees no mouse at all.
  name_mouse_x = mouse_x;
  name_mouse_y = mouse_y;
  name_mouse_cap = mouse_cap;
  name_modal = name_edit_slot >= 0 || truth(name_release_wait) ? 1 : 0;
  if (truth(name_modal)) {
    if (name_edit_slot >= 0) handleNameEntryKeys();
    mouse_y = mouse_x = kHiddenMouse;
    mouse_cap = 0;
    mouse_wheel = 0;
  }

  // Bank, scale, fonts, theme and layout. The frame buffer is never cleared by the
  // runtime: pixels not drawn this frame keep the last frame's picture.
  pollBank();
  r = interfaceScale();
  gfx_clear = -1;
  if (std::fabs(r - last_r) >= 1e-5) {
    last_r = r;
    createFonts();
  }
  applyTheme(sliderValue(21));
  layoutBase();
  if (std::fabs(r - lo_meas_r) >= 1e-5) {
    lo_meas_r = r;
    measureHeaderTexts();
  }
  layoutHeader();
  layoutAboutBox();
  selectFont(3);

  // Input: the About box first, then the menus, then the controls.
  mx = mouse_x;
  my = mouse_y;
  mb = eelAnd(mouse_cap, 1);
  press = truth(mb) && !truth(mouse_was_down) ? 1 : 0;
  aboutBoxInput();
  presetMenuInput();
  runControls();
  mouse_was_down = mb;

  // Output: the falling level display, then as much of the picture as changed.
  updateLevelDisplay();
  decideRedraw();
  if (draw_mode == 2)
    drawFullFrame();
  else if (draw_mode == 1)
    drawBandBars();

  endInterfaceFrame();
}

void LinearVXR_Program::updateLevelDisplay() {
  const double levels[3] = {jsfx::loadShared(e0), jsfx::loadShared(e1), jsfx::loadShared(e2)};
  for (int b = 0; b < 3; ++b) {
    double& shown = cell(mt_disp + b);
    const double falling = shown - 1.2;
    shown = finiteOrZero(levels[b] > falling ? levels[b] : falling);
  }
}

void LinearVXR_Program::decideRedraw() {
  auto now = [this](int i) -> double& { return cell(sg_n + i); };
  auto before = [this](int i) -> double& { return cell(sg_o + i); };
  // Slots 0..12: size and scale, the mouse, the gesture, the overlays, help, A/B and the preset.
  const double frameValues[13] = {gfx_w, gfx_h, r, mouse_x, mouse_y, mouse_cap, drag_id,
                                  pm_open, show_about, help_on, help_lang, ab_active,
                                  preset_current};
  for (int i = 0; i < 13; ++i) now(i) = frameValues[i];
  for (int n = 1; n <= linear_vxr::kSliderCount; ++n) now(12 + n) = finiteOrZero(sliderValue(n));
  for (int b = 0; b < 3; ++b) {
    const double shown = cell(mt_disp + b);
    now(44 + b) = finiteOrZero(std::floor(levelToX(shown > sc_lo ? shown : sc_lo)));
  }

  double t = 0;
  t_now_ = *jsfx::time_precise(this, &t);
  draw_mode = t_now_ - lo_gfx_last > 0.25 ? 2 : 0;
  lo_gfx_last = t_now_;
  for (int i = 0; i < kSignatureFullPart; ++i)
    if (!(now(i) == before(i))) draw_mode = 2;
  if (draw_mode == 0)
    for (int i = kSignatureFullPart; i < kSignatureLength; ++i)
      if (!(now(i) == before(i))) draw_mode = 1;
  // An open overlay is never drawn over in part. The name dialog shades the whole window
  // every frame, so the interface under it is repainted every frame too, and once more in
  // the frame in which it closed (by a key, before anything was drawn).
  if (draw_mode == 1 && (truth(pm_open) || truth(show_about))) draw_mode = 2;
  if (name_edit_slot >= 0 || truth(name_modal)) draw_mode = 2;
  if (!(pm_scroll == lo_pm_scroll_o) || !(pm_del == lo_pm_del_o)) {
    draw_mode = 2;
    lo_pm_scroll_o = pm_scroll;
    lo_pm_del_o = pm_del;
  }
  for (int i = 0; i < kSignatureLength; ++i) before(i) = now(i);
}

bool LinearVXR_Program::bandHeard(int band) {
  solo_any_ = sliderValue(24) >= 0.5 || sliderValue(25) >= 0.5 || sliderValue(26) >= 0.5 ? 1 : 0;
  return (!truth(solo_any_) || sliderValue(24 + band) >= 0.5) && sliderValue(27 + band) < 0.5;
}

void LinearVXR_Program::drawBandBars() {
  for (int b = 0; b < 3; ++b) drawBandBar(b, bandHeard(b) ? 1 : 0);
}

void LinearVXR_Program::endInterfaceFrame() {
  name_scale = r > 0.5 ? r : 0.5;
  mouse_x = name_mouse_x;
  mouse_y = name_mouse_y;
  mouse_cap = name_mouse_cap;
  if (truth(name_modal) || name_edit_slot >= 0) {
    mouse_wheel = 0;
    if (name_edit_slot >= 0) drawNameDialog();
  }
  saveCommittedUserPreset();
  gfx_hq_keys = name_edit_slot >= 0 ? 1 : 0;
  name_release_wait =
      (truth(name_modal) || name_edit_slot >= 0) && truth(eelAnd(mouse_cap, 67)) ? 1 : 0;
  name_mouse_down = eelAnd(mouse_cap, 1);
}
