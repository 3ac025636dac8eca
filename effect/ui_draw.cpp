// The full redraw of the interface, back to front: header, bands block, knob strip, faders,
// footer, then the help line and the overlays of the menus and the About box.

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/knob_angles.h"
#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"
#include "jsfx/gfx/gfx_builtins.h"

using linear_vxr::callBuiltin;
using linear_vxr::finiteOrZero;
using linear_vxr::loopCount;
using linear_vxr::nearlyEqual;
using linear_vxr::truth;
namespace str = linear_vxr::str;

namespace {

// Radian bounds of the power symbol's arc, which is drawn twice at slightly different radii to
// thicken it.
constexpr double kPowerArcStart = 0.6283185307179586;
constexpr double kPowerArcEnd = 5.654866776461628;
constexpr double kTwelveOClock = 6.283185307179586;  // 0 dB
// The theme dots wear their theme's own colour, whatever the theme in force.
constexpr double kThemeDotColours[3] = {0xD9A441, 0xC63F35, 0xE8E8E5};
// Outline colour used only for the third theme dot, drawn after its fill.
constexpr double kInstrumentDotRing = 0x8A8A86;

}  // namespace

// Any ab_active other than snap_a counts as B, including one that matches neither slot.
bool LinearVXR_Program::bSlotActive() { return !nearlyEqual(ab_active, snap_a); }

// Order matters: drawHeader clears the whole window first, and the overlays come last so they
// cover everything.
void LinearVXR_Program::drawFullFrame() {
  drawHeader();
  drawBandsBlock();
  drawKnobStrip();
  drawFader(3, 41, str::literal(str::kLitIn), fin_x);
  drawFader(4, 42, str::literal(str::kLitOut), fout_x);

  // Footer with the "?" button, then the help line.
  setColour(tk_strip);
  fillRoundRect(pad, foot_y, gfx_w - 2 * pad, foot_h, 6 * r);
  // Same 0.5 threshold that toggled uses.
  const bool helpOn = help_on >= 0.5;
  setColour(helpOn ? tk_acc : truth(hover_help) ? tk_keyhot : tk_key);
  callBuiltin(jsfx::gfx_circle, this, {hb_cx, hb_cy, hb_r, 1, 1});
  selectFont(3);
  setColour(helpOn ? tk_litink : truth(hover_help) ? tk_keytxthot : tk_keytxt);
  drawCentredText(str::literal(str::kLitHelpButton), hb_cx - hb_r, hb_cy - hb_r, 2 * hb_r + 1,
                  2 * hb_r + 1);
  drawHelpLine();

  if (truth(pm_open)) drawPresetOverlay();
  if (truth(show_about)) drawAboutBox();
}

void LinearVXR_Program::drawHeader() {
  setColour(tk_bg);
  callBuiltin(jsfx::gfx_rect, this, {0, 0, gfx_w, gfx_h});
  setColour(tk_head);
  callBuiltin(jsfx::gfx_rect, this, {0, 0, gfx_w, head_h});

  // The name, on its plate in the themes that have one.
  const double title = str::literal(str::kLitTitle);
  selectFont(1);
  measureString(title);
  // A tk_plate of 0 means no plate. The plate starts at pad - 5u, the same left edge aboutBoxInput
  // uses for its press test.
  if (truth(tk_plate)) {
    setColour(tk_plate);
    fillRoundRect(pad - 5 * r, std::floor((head_h - th) / 2) - 2 * r, tw + 10 * r, th + 4 * r,
                  3 * r);
  }
  // The name dims when slider 31, the power button's, is below 0.5.
  setColour(sliderValue(31) >= 0.5 ? tk_title : tk_cdim);
  gfx_x = pad;
  gfx_y = finiteOrZero(std::floor((head_h - th) / 2));
  drawString(title);

  // On button with its power symbol.
  on_k_ = sliderValue(31) >= 0.5 ? 1 : 0;
  setColour(truth(on_k_) ? tk_acc : truth(hover_pw) ? tk_keyhot : tk_key);
  callBuiltin(jsfx::gfx_circle, this, {pw_cx, pw_cy, pw_r, 1, 1});
  setColour(truth(on_k_) ? tk_litink : truth(hover_pw) ? tk_keytxthot : tk_keytxt);
  for (double radius : {0.55 * pw_r, 0.55 * pw_r - 0.7})
    callBuiltin(jsfx::gfx_arc, this, {pw_cx, pw_cy, radius, kPowerArcStart, kPowerArcEnd, 1});
  // The symbol's upright bar, at least 1 px wide.
  callBuiltin(jsfx::gfx_rect, this,
              {pw_cx - std::floor(r / 2), pw_cy - 0.7 * pw_r, std::fmax(1, r), 0.6 * pw_r});

  // Version, left out when it would come within 12u of the A / B pills.
  gfx_x = finiteOrZero(pw_cx + pw_r + 8 * r);
  selectFont(4);
  setColour(tk_cdim);
  gfx_y = finiteOrZero(std::floor((head_h - gfx_texth) / 2) + r);
  measureString(str::kLoVer);
  // Measured first, so the version is left out entirely rather than being cut off.
  if (gfx_x + tw < ab_x - 12 * r) drawString(str::kLoVer);

  // A / B.
  selectFont(3);
  const bool b = bSlotActive();
  setColour(tk_pill);
  fillRoundRect(ab_x, pill_y, 2 * ab_w, pill_h, pill_h / 2);
  setColour(tk_pillon);
  // The lit half marks the slot in force.
  fillRoundRect(b ? ab_x + ab_w : ab_x, pill_y, ab_w, pill_h, pill_h / 2);
  setColour(b ? tk_pilltxt : tk_pillontxt);
  drawCentredText(str::literal(str::kLitA), ab_x, pill_y, ab_w, pill_h);
  setColour(b ? tk_pillontxt : tk_pilltxt);
  drawCentredText(str::literal(str::kLitB), ab_x + ab_w, pill_y, ab_w, pill_h);

  // Copy.
  setColour(truth(mouseInHeaderPill(copy_x, copy_w)) ? tk_btnhot : tk_btn);
  fillRoundRect(copy_x, pill_y, copy_w, pill_h, pill_h / 2);
  setColour(tk_btntxt);
  // The caption names the slot the copy goes to.
  drawCentredText(str::literal(b ? str::kLitCopyToA : str::kLitCopyToB), copy_x, pill_y, copy_w,
                  pill_h);

  drawPresetPill();

  // Save.
  setColour(truth(mouseInHeaderPill(save_x, save_w)) ? tk_btnhot : tk_btn);
  fillRoundRect(save_x, pill_y, save_w, pill_h, pill_h / 2);
  setColour(tk_btntxt);
  drawCentredText(str::literal(str::kLitSave), save_x, pill_y, save_w, pill_h);

  // Theme dots; the one in force is ringed.
  const double inForce = std::floor(sliderValue(21) + 0.5);
  for (int i = 0; i < 3; ++i) {
    const double x = td_x0 + i * td_step, y = head_h / 2;
    if (inForce == i) {
      setColour(tk_ctext);
      callBuiltin(jsfx::gfx_circle, this, {x, y, td_r + 2.5 * r, 0, 1});
    }
    setColour(kThemeDotColours[i]);
    callBuiltin(jsfx::gfx_circle, this, {x, y, td_r, 1, 1});
    if (i == 2) {
      setColour(kInstrumentDotRing);
      callBuiltin(jsfx::gfx_circle, this, {x, y, td_r, 0, 1});
    }
  }
}

void LinearVXR_Program::drawPresetPill() {
  setColour(truth(mouseInHeaderPill(preset_x, preset_w)) ? tk_btnhot : tk_btn);
  fillRoundRect(preset_x, pill_y, preset_w, pill_h, pill_h / 2);
  // Factory presets take their name from the fact_nm table and user presets from userPresetLabel.
  // Outside both ranges the "no preset" text is shown. The text starts 21u in and is clipped 20u
  // from the right, which keeps it clear of the arrows.
  if (preset_default <= preset_current && preset_current < preset_default + num_fact)
    copyString(str::kPname, cell(fact_nm + preset_current - preset_default));
  else if (snap_user <= preset_current && preset_current < snap_user + num_user)
    userPresetLabel(preset_current - snap_user, str::kPname);
  else
    copyString(str::kPname, str::literal(str::kLitNoPreset));
  setColour(tk_btntxt);
  measureString(str::kPname);
  gfx_x = finiteOrZero(preset_x + 21 * r);
  gfx_y = finiteOrZero(pill_y + std::floor((pill_h - th) / 2));
  drawStringClipped(str::kPname, preset_x + preset_w - 20 * r, pill_y + pill_h);

  // "<" on the left, ">" on the right.
  for (int i = 0; i < 2; ++i) {
    // d mirrors the chevron. For i = 0 the lines go from x + 2.5u to the tip at x - 2.5u and back,
    // so the point faces left.
    const double d = i == 0 ? 1 : -1;
    const double x = i == 0 ? preset_x + 9 * r : preset_x + preset_w - 9 * r;
    const double y = pill_y + pill_h / 2;
    callBuiltin(jsfx::gfx_line, this, {x + 2.5 * r * d, y - 3.5 * r, x - 2.5 * r * d, y, 1});
    callBuiltin(jsfx::gfx_line, this, {x - 2.5 * r * d, y, x + 2.5 * r * d, y + 3.5 * r, 1});
  }
}

void LinearVXR_Program::drawBandsBlock() {
  setColour(tk_strip);
  fillRoundRect(cx0, bk_y, cx1 - cx0, bk_h, 6 * r);

  // dB scale above the bars.
  selectFont(5);
  setColour(tk_cdim);
  // Seven labels, one every 12 dB from -72 to 0, each centred on levelToX(db).
  for (double db = -72; db <= 0; db += 12) {
    formatString(str::kKv, str::literal(str::kLitInteger), db);
    measureString(str::kKv);
    gfx_x = finiteOrZero(std::floor(levelToX(db) - tw / 2));
    gfx_y = finiteOrZero(bi_y0 + 2 * r);
    drawString(str::kKv);
  }

  for (int b = 0; b < 3; ++b) {
    by_ = bandBarY(b);
    heard_ = bandHeard(b) ? 1 : 0;
    selectFont(6);
    setColour(truth(heard_) ? tk_ctext : tk_ndim);
    // The probe's height is used for centring, so every band name sits at the same height whatever
    // its letters.
    measureString(str::literal(str::kLitLineHeightProbe));
    gfx_x = finiteOrZero(bi_x0 + 4 * r);
    gfx_y = finiteOrZero(std::floor(by_ + (bar_h - th) / 2));
    drawString(str::literal(str::kLitBandNames + b));
    drawBandBarDetailed(b, heard_);
    drawGainKnob(b);
    drawSoloMute(b);
  }

  // Split handles: k 0 the low split (slider 22), k 1 the high split (slider 23).
  for (int k = 0; k < 2; ++k) {
    // From 1000 Hz the label is in kHz (2500 shows through kLitKhz as 2.5); below that it is whole
    // Hz (249.6 shows 250).
    const double f = sliderValue(22 + k);
    const double y = splitHandleY(k);
    setColour(tk_rule);
    callBuiltin(jsfx::gfx_rect, this, {bi_x0, std::floor(y + spl_h / 2), name_w - 6 * r, 1});
    // The handle is lit while being dragged, or when hovered with no drag running.
    const bool hot = nearlyEqual(drag_id, 81 + k) || (!truth(drag_id) && nearlyEqual(hover_xo, k));
    setColour(hot ? tk_keyhot : tk_key);
    fillRoundRect(bi_x0, y, spl_w, spl_h, spl_h / 2);
    if (f >= 1000)
      formatString(str::kKw, str::literal(str::kLitKhz), f / 1000);
    else
      formatString(str::kKw, str::literal(str::kLitHz), std::floor(f + 0.5));
    selectFont(8);
    setColour(hot ? tk_keytxthot : tk_keytxt);
    drawCentredText(str::kKw, bi_x0, y, spl_w, spl_h);
  }
}

void LinearVXR_Program::drawGainKnob(int b) {
  hot_ = nearlyEqual(drag_id, 71 + b) || (!truth(drag_id) && nearlyEqual(hover_bg, b)) ? 1 : 0;
  kx_ = bar_x1 + gk_dx;
  ky_ = by_ + bar_h / 2;
  t_ = finiteOrZero(paramToNorm(9 + b, sliderValue(9 + b)));
  a0_ = linear_vxr::kKnobStart;
  sw_ = linear_vxr::kKnobSweep;
  // The pointer angle is the start angle plus the normalised value times the sweep.
  a_ = finiteOrZero(a0_ + t_ * sw_);
  am_ = kTwelveOClock;
  setColour(tk_ktrack);
  callBuiltin(jsfx::gfx_arc, this, {kx_, ky_, gk_r + 3 * r, a0_, a0_ + sw_, 1});
  // The arc from 12 o'clock to the value: red for a cut, green for a boost.
  if (std::fabs(a_ - am_) > 0.02) {
    setColour(a_ < am_ ? tk_less : tk_more);
    // Concentric arcs half a unit apart, their count from loopCount(r + 1), thicken the line as r
    // grows.
    for (int32_t j = 0, count = loopCount(r + 1); j < count; ++j)
      callBuiltin(jsfx::gfx_arc, this,
                  {kx_, ky_, gk_r + 3 * r + 0.5 * j, std::fmin(am_, a_), std::fmax(am_, a_), 1});
  }
  setColour(tk_kbody);
  callBuiltin(jsfx::gfx_circle, this, {kx_, ky_, gk_r, 1, 1});
  setColour(truth(hot_) ? tk_kringhot : tk_kring);
  callBuiltin(jsfx::gfx_circle, this, {kx_, ky_, gk_r, 0, 1});
  setColour(tk_kptr);
  // x uses sin and y uses -cos, so angle 0 points straight up. The pointer runs from 0.3 gk_r out
  // to 2u inside the rim.
  callBuiltin(jsfx::gfx_line, this,
              {kx_ + 0.3 * gk_r * std::sin(a_), ky_ - 0.3 * gk_r * std::cos(a_),
               kx_ + (gk_r - 2 * r) * std::sin(a_), ky_ - (gk_r - 2 * r) * std::cos(a_), 1});
  selectFont(5);
  setColour(truth(hot_) ? tk_cvalhot : tk_cval);
  // The label drawn is kKv, which formatGain is called to fill just before.
  formatGain(sliderValue(9 + b));
  drawCentredText(str::kKv, kx_ - 18 * r, ky_ + gk_r + 4 * r, 36 * r, 10 * r);
}

void LinearVXR_Program::drawSoloMute(int b) {
  for (int which = 0; which < 2; ++which) {
    // Solo uses sliders 24 + b and mute 27 + b, the same numbers pressControls toggles.
    on_ = sliderValue((which == 0 ? 24 : 27) + b) >= 0.5 ? 1 : 0;
    const double y = buttonRowY(b, which);
    const bool hovered = nearlyEqual(hover_sm, 2 * b + which);
    if (truth(on_))
      setColour(which == 0 ? tk_acc : tk_less);
    else
      setColour(hovered ? tk_keyhot : tk_key);
    const double x = bar_x1 + sm_dx;
    fillRoundRect(x, y, sm_w, sm_h, 3 * r);
    selectFont(8);
    setColour(truth(on_) ? tk_litink : hovered ? tk_keytxthot : tk_keytxt);
    drawCentredText(str::literal(which == 0 ? str::kLitSolo : str::kLitMute), x, y, sm_w, sm_h);
  }
}

void LinearVXR_Program::drawKnobStrip() {
  setColour(tk_strip);
  fillRoundRect(cx0, strip_y, cx1 - cx0, strip_h, 6 * r);
  for (int i = 0; i < 5; ++i) drawKnob(i, std::floor(columnX(i)), knob_y, knob_r);

  // The pair receives hover_md only when it is 0 or 1, so hovering Auto (2) does not light either
  // of its halves.
  drawSwitchPair(sliderValue(5) >= 0.5 ? 1 : 0, hover_md == 0 || hover_md == 1 ? hover_md : -1,
                 tk_sel, str::literal(str::kLitNew), str::literal(str::kLitOld), md_x, md_y, md_kw,
                 md_kh);

  // Auto is slider 20, which pressControls toggles for hover_md 2.
  const bool autoOn = sliderValue(20) >= 0.5;
  const bool autoHot = nearlyEqual(hover_md, 2);
  setColour(autoOn ? tk_acc : autoHot ? tk_keyhot : tk_key);
  fillRoundRect(auto_x, auto_y, auto_w, md_kh, 4 * r);
  selectFont(3);
  setColour(autoOn ? tk_litink : autoHot ? tk_keytxthot : tk_keytxt);
  drawCentredText(str::literal(str::kLitAuto), auto_x, auto_y, auto_w, md_kh);
}
