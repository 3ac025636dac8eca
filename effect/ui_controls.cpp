// Controls and gestures of the interface: what is under the mouse, what a press does, and how
// a drag, the wheel and a double-click change a parameter; every change reaches the slider
// variable and, through slider_automate, the host.

#include <cmath>

#include "effect/linear_vxr_program.h"
#include "jsfx/builtins/core.h"
#include "jsfx/shared_value.h"

using linear_vxr::clampTo;
using linear_vxr::eelAnd;
using linear_vxr::finiteOrZero;
using linear_vxr::inRange;
using linear_vxr::nearlyEqual;
using linear_vxr::truth;

namespace {

// Two presses on the same drag target less than this many seconds apart, by time_precise, count as
// a double-click. That resets the parameter instead of starting a drag.
constexpr double kDoubleClickSeconds = 0.35;

// Strict test against the circle, comparing squared distances so no square root is needed. A point
// on the rim is outside: (3, 4) from the centre with radius 5 gives 25 < 25, which is false.
inline bool within(double x, double y, double cx, double cy, double radius) {
  return (y - cy) * (y - cy) + (x - cx) * (x - cx) < radius * radius;
}
// Values from 0.5 up count as on and give 0. Anything else gives 1, including negatives and NaN,
// since the comparison fails for NaN.
inline double toggled(double v) { return v >= 0.5 ? 0 : 1; }

}  // namespace

// ---- the value path ----

double LinearVXR_Program::sliderValue(double n) {
  // Reads through jsfx::loadShared, the counterpart of the storeShared in setSliderValue.
  return jsfx::loadShared(*jsfx::slider(this, &n));
}

void LinearVXR_Program::setSliderValue(double n, double v) {
  jsfx::storeShared(*jsfx::slider(this, &n), v);
}

// A slider number outside 1 .. kSliderCount (1e-5 tolerance; NaN fails both tests) returns 0
// without reaching the host. endTouch is 0 while a gesture runs and 1 where it ends.
double LinearVXR_Program::automateSlider(double n, double endTouch) {
  if (!(n >= 1 - 1e-5 && n <= linear_vxr::kSliderCount + 1e-5)) return 0;
  double* args[2] = {jsfx::slider(this, &n), &endTouch};
  return jsfx::slider_automate(this, 2, args);
}

// The value is quantised first. A result within 1e-5 of the slider changes nothing: no store, no
// automation, no touched mark. Otherwise the touched mark lets runControls end the gesture when
// the button is released.
void LinearVXR_Program::setParamFromUi(double n, double v) {
  const double q = finiteOrZero(quantiseParam(n, v));
  if (std::fabs(sliderValue(n) - q) < 1e-5) return;
  setSliderValue(n, q);
  automateSlider(n, 0);
  cell(touched + n) = 1;
}

// For one-shot changes such as clicks and wheel steps. The gesture is closed with endTouch 1 even
// when setParamFromUi found nothing to change, so no touch is left open.
void LinearVXR_Program::commitParam(double n, double v) {
  setParamFromUi(n, v);
  automateSlider(n, 1);
  cell(touched + n) = 0;
}

// Knob columns 0 .. 3 map to sliders 1, 2, 18 and 19. Column 4, and any other index, maps to 30.
double LinearVXR_Program::knobSlider(double i) {
  if (nearlyEqual(i, 0)) return 1;
  if (nearlyEqual(i, 1)) return 2;
  if (nearlyEqual(i, 2)) return 18;
  if (nearlyEqual(i, 3)) return 19;
  return 30;
}

// Drag ids: 1-5 knobs, 41 / 42 in / out faders (sliders 3 / 4), 61-63 threshold pairs (sliders
// 6-8), 71-73 gain knobs (sliders 9-11), 81 / 82 splits (sliders 22 / 23). For example, 62 gives 7
// and 72 gives 10. Anything else gives 0, meaning no slider.
double LinearVXR_Program::dragIdToSlider(double id) {
  auto between = [id](double lo, double hi) { return id >= lo - 1e-5 && id <= hi + 1e-5; };
  if (between(1, 5)) return knobSlider(id - 1);
  if (nearlyEqual(id, 41)) return 3;
  if (nearlyEqual(id, 42)) return 4;
  if (between(61, 63)) return id - 55;
  if (between(71, 73)) return id - 62;
  if (nearlyEqual(id, 81)) return 22;
  if (nearlyEqual(id, 82)) return 23;
  return 0;
}

// The mouse position becomes the reference for the per-frame deltas of dragControls. Both starting
// values are kept because knobs move the normalised drag_t while faders, pairs and splits move the
// raw drag_v.
void LinearVXR_Program::beginDrag(double id) {
  last_mx = mx;
  last_my = my;
  drag_id = id;
  drag_n = dragIdToSlider(id);
  if (truth(drag_n)) {
    const double v = sliderValue(drag_n);
    drag_t = finiteOrZero(paramToNorm(drag_n, v));
    drag_v = finiteOrZero(v);
  } else {
    drag_t = drag_v = 0;
  }
}

// Used by a double-click. Unlike commitParam, the value comes from the per-slider pdef table.
void LinearVXR_Program::resetParamToDefault(double id) {
  const double n = dragIdToSlider(id);
  if (!truth(n)) return;
  setParamFromUi(n, cell(pdef + n));
  automateSlider(n, 1);
  cell(touched + n) = 0;
}

// Returns 0 during a drag or with a preset menu open, so the header pills do not light up under
// either.
double LinearVXR_Program::mouseInHeaderPill(double x, double w) {
  return inRange(mx, x, x + w) && inRange(my, pill_y, pill_y + pill_h) && !truth(drag_id) &&
                 !truth(pm_open)
             ? 1
             : 0;
}

// ---- one frame of input ----

void LinearVXR_Program::runControls() {
  // Either mouse_cap bit 4 or bit 8 slows drags and wheel steps to a fifth.
  fine = truth(eelAnd(mouse_cap, 4)) || truth(eelAnd(mouse_cap, 8)) ? 0.2 : 1;
  // Hover runs first so that the press, drag and wheel handlers all act on this frame's hover
  // values.
  hoverControls();
  if (truth(press)) pressControls();
  if (truth(mb) && truth(drag_id)) dragControls();
  if (truth(mouse_wheel)) wheelControls();
  // On release, every slider still marked touched gets its closing automation call, and the drag
  // ends.
  if (!truth(mb) && truth(mouse_was_down)) {
    for (double n = 1; n <= nparams; ++n)
      if (truth(cell(touched + n))) {
        automateSlider(n, 1);
        cell(touched + n) = 0;
      }
    drag_id = 0;
  }
}

void LinearVXR_Program::hoverControls() {
  // All hover values are cleared every frame. During a drag or with a menu open they stay cleared,
  // so the press and wheel handlers find nothing under the mouse.
  hover_help = hover_pw = hover_fad = in_bands = 0;
  hover_knob = hover_thr = hover_zone = hover_bg = hover_sm = hover_xo = hover_md = -1;
  if (truth(drag_id) || truth(pm_open)) return;

  if (within(mx, my, hb_cx, hb_cy, 3 * r + hb_r)) hover_help = 1;

  // The in fader is tested last, so it wins where the two ranges overlap.
  if (inRange(my, fad_ft - 12 * r, fad_bot)) {
    if (inRange(mx, fout_x, fout_x + fw)) hover_fad = 42;
    if (inRange(mx, fin_x, fin_x + fw)) hover_fad = 41;
  }

  if (inRange(mx, cx0, cx1) && inRange(my, bk_y, bk_y + bk_h)) {
    in_bands = 1;
    // Rows count down from the top but bands count up. The row index floor((my - row_y0) / rh) is
    // clamped to 0 .. 2 and then reversed, so the top row is band 2 and 1.5 rh down is band 1.
    bb = finiteOrZero(2 - std::fmax(0, std::fmin(std::floor((my - row_y0) / rh), 2)));
    // The band's threshold lines where the gain computer puts them: the Thresh slider plus
    // the depth shift times the part of Depth below 100 %.
    sh_ = finiteOrZero(sliderValue(6 + bb) + (1 - sliderValue(1) / 100) * depth_shift);
    xtu_ = finiteOrZero(levelToX(sh_ + cell(scr + up_t + bb)));
    xtd_ = finiteOrZero(levelToX(sh_ + cell(scr + dn_t + bb)));
    by_ = bandBarY(bb);
    // The pair's hit box reaches 8u beyond both threshold lines.
    if (inRange(my, by_ - 4 * r, by_ + bar_h + 9 * r) && inRange(mx, xtu_ - 8 * r, xtd_ + 8 * r))
      hover_thr = bb;
    // Left of the upward line is zone 2 bb; right of the downward line is zone 2 bb + 1.
    if (hover_thr < 0 && inRange(my, by_, by_ + bar_h)) {
      if (inRange(mx, bar_x0, xtu_ - 8 * r)) hover_zone = 2 * bb;
      if (inRange(mx, xtd_ + 8 * r, bar_x1)) hover_zone = 2 * bb + 1;
    }
    if (within(mx, my, bar_x1 + gk_dx, by_ + bar_h / 2, 5 * r + gk_r)) hover_bg = bb;
    // Row 0 is solo (2 bb) and row 1 is mute (2 bb + 1).
    if (inRange(mx, bar_x1 + sm_dx, bar_x1 + sm_dx + sm_w)) {
      const double ys = buttonRowY(bb, 0), ym = buttonRowY(bb, 1);
      if (inRange(my, ys, ys + sm_h)) hover_sm = 2 * bb;
      if (inRange(my, ym, ym + sm_h)) hover_sm = 2 * bb + 1;
    }
    // A split handle wins over a threshold pair.
    for (int k = 0; k < 2; ++k) {
      const double y = splitHandleY(k);
      if (inRange(mx, bi_x0, bi_x0 + spl_w) && inRange(my, y - 2 * r, y + spl_h + 2 * r)) {
        hover_xo = k;
        hover_thr = -1;
      }
    }
  }

  // A later column overrides an earlier one when both are within half a knob width.
  if (inRange(my, strip_y, strip_y + strip_h) && inRange(mx, cx0, cx1))
    for (int i = 0; i < 5; ++i)
      if (std::fabs(mx - columnX(i)) < ks_w / 2) hover_knob = i;

  if (inRange(my, md_y, md_y + md_kh)) {
    if (inRange(mx, md_x, md_x + md_kw)) hover_md = 0;
    if (inRange(mx, md_x + md_kw + 4 * r, md_x + 2 * md_kw + 4 * r)) hover_md = 1;
  }
  if (inRange(my, auto_y, auto_y + md_kh) && inRange(mx, auto_x, auto_x + auto_w)) hover_md = 2;
  // The mode and Auto buttons take the press away from a knob that overlaps them.
  if (hover_md >= 0) hover_knob = -1;

  if (within(mx, my, pw_cx, head_h / 2, 3 * r + pw_r)) hover_pw = 1;
}

// press is consumed at once. The order of the tests below decides which control wins.
void LinearVXR_Program::pressControls() {
  press = 0;
  if (truth(hover_help)) {
    // A stored value between 0 and 1 counts as on from 0.5; the toggle gives 0 or 1.
    help_on = toggled(help_on);
    return;
  }
  if (truth(hover_pw)) {
    commitParam(31, toggled(sliderValue(31)));
    return;
  }
  if (hover_zone >= 0) {
    const double band = std::floor(hover_zone / 2);
    // Zone 5 gives band 2 with remainder 1, so 2 + 15 = slider 17. Zone 4 gives 2 + 12 = 14.
    kn_ = band + (hover_zone - 2 * band > 0.5 ? 15 : 12);
    commitParam(kn_, toggled(sliderValue(kn_)));
    return;
  }
  if (hover_sm >= 0) {
    const double band = std::floor(hover_sm / 2);
    // hover_sm 3 gives band 1 with remainder 1, so 1 + 27 = slider 28 (mute). hover_sm 2 gives 1 +
    // 24 = 25 (solo).
    kn_ = band + (hover_sm - 2 * band > 0.5 ? 27 : 24);
    commitParam(kn_, toggled(sliderValue(kn_)));
    return;
  }
  // hover_md 0 or 1 writes slider 5 as that value; 2 toggles slider 20.
  if (hover_md >= 0) {
    if (nearlyEqual(hover_md, 2))
      commitParam(20, toggled(sliderValue(20)));
    else
      commitParam(5, hover_md);
    return;
  }
  // Below the header only drag targets react. Their ids are the ones that dragIdToSlider maps.
  if (my >= head_h) {
    // The first hovered draggable control, each hover value tested for >= 0.
    if (truth(hover_fad))
      target = hover_fad;
    else if (hover_knob >= 0)
      target = hover_knob + 1;
    else if (hover_xo >= 0)
      target = hover_xo + 81;
    else if (hover_thr >= 0)
      target = hover_thr + 61;
    else if (hover_bg >= 0)
      target = hover_bg + 71;
    else
      target = 0;
    if (!truth(target)) return;
    double now = 0;
    jsfx::time_precise(this, &now);
    // A double-click resets the parameter and starts no drag. Setting dblk_id to -1 makes a third
    // quick press start a drag, not a second reset.
    if (now - dblk_time < kDoubleClickSeconds && nearlyEqual(dblk_id, target)) {
      resetParamToDefault(target);
      drag_id = 0;
      dblk_id = -1;
    } else {
      beginDrag(target);
      dblk_id = target;
      dblk_time = now;
    }
    return;
  }
  // The header tests below do not exclude each other; only the control rectangles keep them apart.
  if (!inRange(my, pill_y, pill_y + pill_h)) return;
  const bool aActive = nearlyEqual(ab_active, snap_a);
  // Either half switches to the slot not in force. Only when ab_active matches neither slot does
  // each half pick its own: left A, right B.
  if (inRange(mx, ab_x, ab_x + ab_w)) selectAB(aActive ? snap_b : snap_a);
  if (inRange(mx, ab_x + ab_w, ab_x + 2 * ab_w))
    selectAB(nearlyEqual(ab_active, snap_b) ? snap_a : snap_b);
  if (inRange(mx, copy_x, copy_x + copy_w)) copyToOtherAB();
  // The preset menu and the Save button show what the folder holds now: another process may
  // have added or deleted presets since this editor last looked.
  const auto userCurrent = [this] {
    return snap_user <= preset_current && preset_current < snap_user + num_user;
  };
  if (inRange(mx, preset_x, preset_x + preset_w)) {
    // The outer 18u at each end step through factory presets. The middle opens the menu on
    // category 2 when the current preset is a user one, otherwise on category 1.
    if (mx < preset_x + 18 * r) {
      stepFactoryPreset(-1);
    } else if (mx >= preset_x + preset_w - 18 * r) {
      stepFactoryPreset(+1);
    } else {
      refreshBank();
      pm_open = 1;
      pm_cat = userCurrent() ? 2 : 1;
    }
  }
  if (inRange(mx, save_x, save_x + save_w)) {
    refreshBank();
    if (userCurrent())
      pm_open = 2;
    else
      saveAsNewUserPreset();
  }
  // The theme dot that is hit sets slider 21 to its index.
  for (int i = 0; i < 3; ++i)
    if (within(mx, my, td_x0 + i * td_step, head_h / 2, 3 * r + td_r)) commitParam(21, i);
}

void LinearVXR_Program::dragControls() {
  // The reference point moves every frame, so each delta is only this frame's movement, scaled by
  // fine.
  ddy = finiteOrZero((my - last_my) * fine);
  ddx = finiteOrZero((mx - last_mx) * fine);
  last_mx = mx;
  last_my = my;
  const double lo = cell(pmin + drag_n), hi = cell(pmax + drag_n);
  const bool split = nearlyEqual(drag_id, 81) || nearlyEqual(drag_id, 82);
  const bool pair = drag_id >= 61 - 1e-5 && drag_id <= 63 + 1e-5;
  const bool gainKnob = drag_id >= 71 - 1e-5 && drag_id <= 73 + 1e-5;
  const bool fader = nearlyEqual(drag_id, 41) || nearlyEqual(drag_id, 42);

  // Frequency doubles per 120u up.
  if (split && truth(ddy)) {
    // Dragging up 120u with r = 1 gives ddy = -120, so 1000 Hz becomes 1000 * 2^1 = 2000 Hz, then
    // it is clamped to the slider range.
    drag_v = finiteOrZero(clampTo(drag_v * std::pow(2, -ddy / (120 * r)), lo, hi));
    setParamFromUi(drag_n, drag_v);
  }
  // The whole dB range of the bars per bar width to the right.
  if (pair && truth(ddx)) {
    drag_v = finiteOrZero(clampTo(drag_v + ddx * (sc_hi - sc_lo) / (bar_x1 - bar_x0), lo, hi));
    setParamFromUi(drag_n, drag_v);
  }
  // Vertical drags move ids below 61 (knobs and faders) and the gain knobs. Splits and pairs are
  // handled above.
  if (truth(ddy) && (drag_id < 61 || gainKnob)) {
    if (fader) {
      // 48 dB per fader scale up.
      drag_v = finiteOrZero(clampTo(drag_v - 48 / (fad_fb - fad_ft) * ddy, lo, hi));
      setParamFromUi(drag_n, drag_v);
    } else {
      // Knobs: the full range per 200u up.
      drag_t = finiteOrZero(clampTo(drag_t - ddy / (200 * r), 0, 1));
      setParamFromUi(drag_n, paramFromNorm(drag_n, &drag_t));
    }
  }
}

// Only when there is no drag and no menu. Each 120 units of mouse_wheel is one step: 1 for knobs
// and 0.5 otherwise, or 0.2 and 0.1 with fine. One notch over a fader adds 0.5 dB. Splits take no
// wheel input.
void LinearVXR_Program::wheelControls() {
  if (!truth(drag_id) && !truth(pm_open)) {
    bool knob = false;
    if (truth(hover_fad)) {
      wn = nearlyEqual(hover_fad, 41) ? 3 : 4;
    } else if (hover_knob >= 0) {
      wn = knobSlider(hover_knob);
      knob = true;
    } else if (hover_thr >= 0) {
      wn = 6 + hover_thr;
    } else if (hover_bg >= 0) {
      wn = 9 + hover_bg;
    } else {
      wn = 0;
    }
    if (truth(wn)) {
      const double step = fine < 1 ? (knob ? 0.2 : 0.1) : (knob ? 1 : 0.5);
      wv = finiteOrZero(sliderValue(wn) + mouse_wheel / 120 * step);
      commitParam(wn, wv);
    }
  }
  // Cleared even when unused, so wheel motion never builds up between frames.
  mouse_wheel = 0;
}
