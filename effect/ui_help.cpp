// The help line in the footer: the help index of the control being dragged or of the element
// under the mouse, and its text from the tables @init fills (tip_e, tip_r), in the language
// of help_lang.

#include <cmath>

#include "effect/help_index.h"
#include "effect/linear_vxr_program.h"

using linear_vxr::finiteOrZero;
using linear_vxr::nearlyEqual;
using linear_vxr::truth;
namespace help = linear_vxr::help;

namespace {

bool between(double v, double lo, double hi) { return v >= lo - 1e-5 && v <= hi + 1e-5; }

// The second of a pair of hover values 2 b and 2 b + 1 (M of S / M, red of green / red).
bool secondOfPair(double hover) { return hover - 2 * std::floor(hover / 2) > 0.5; }

// The help index of the control being dragged, -1 when no control is.
double draggedIndex(LinearVXR_Program& p) {
  const double id = p.drag_id;
  if (between(id, 1, 5)) return p.knobSlider(id - 1);
  if (nearlyEqual(id, 41)) return help::kIn;
  if (nearlyEqual(id, 42)) return help::kOut;
  if (between(id, 61, 63)) return help::kThreshold;
  if (between(id, 71, 73)) return help::kGainKnob;
  if (between(id, 81, 82)) return help::kSplit;
  return -1;
}

// The help index of the element under the mouse below the header, by the controls' hover
// values of this frame.
double hoveredBodyIndex(LinearVXR_Program& p) {
  if (p.hover_knob >= 0) return p.knobSlider(p.hover_knob);
  if (truth(p.hover_fad)) return nearlyEqual(p.hover_fad, 41) ? help::kIn : help::kOut;
  if (p.hover_thr >= 0) return help::kThreshold;
  if (p.hover_bg >= 0) return help::kGainKnob;
  if (p.hover_sm >= 0) return secondOfPair(p.hover_sm) ? help::kMute : help::kSolo;
  if (p.hover_zone >= 0) return secondOfPair(p.hover_zone) ? help::kRedZone : help::kGreenZone;
  if (p.hover_xo >= 0) return help::kSplit;
  if (p.hover_md >= 0) return nearlyEqual(p.hover_md, 2) ? help::kAuto : help::kNewOld;
  if (truth(p.in_bands)) return help::kBands;
  return help::kIntroduction;
}

// The help index of a point in the header, by its x alone: the header's elements stand in
// one row from the name on the left to the theme dots on the right.
double headerIndex(LinearVXR_Program& p) {
  const double x = p.mx;
  if (x < p.title_x1) return help::kName;
  if (x < p.ab_x - 8 * p.r) return help::kIntroduction;
  if (x < p.ab_x + 2 * p.ab_w) return help::kAB;
  if (x < p.copy_x + p.copy_w) return help::kCopy;
  if (x < p.preset_x + p.preset_w) return help::kPresets;
  if (x < p.save_x + p.save_w) return help::kSave;
  return help::kThemes;
}

double helpIndex(LinearVXR_Program& p) {
  if (truth(p.hover_help)) return help::kHelpButton;
  if (truth(p.hover_pw)) return help::kOn;
  const double dragged = draggedIndex(p);
  if (dragged >= 0) return dragged;
  if (p.my >= p.head_h || p.my < 0) return hoveredBodyIndex(p);
  return headerIndex(p);
}

}  // namespace

void LinearVXR_Program::drawHelpLine() {
  tip = 0;
  // A stored help_on between 0 and 1 counts as on from 0.5, as the "?" button shows it.
  if (!(help_on >= 0.5) || truth(pm_open) || truth(show_about)) return;
  tip = helpIndex(*this);
  const double russian = cell(tip_r + tip);
  ta_ = truth(help_lang) && truth(russian) ? russian : cell(tip_e + tip);

  // The smaller font for a text too wide for the footer; one still too wide is cut at ht_x1.
  selectFont(10);
  measureString(ta_);
  if (tw > ht_x1 - ht_x0) {
    selectFont(5);
    measureString(ta_);
  }
  setColour(tk_ctext);
  gfx_x = ht_x0;
  gfx_y = finiteOrZero(foot_y + std::floor((foot_h - th) / 2));
  drawStringClipped(ta_, ht_x1, foot_y + foot_h);
}
