// The interface's widgets: large knobs, faders, band level bars, the two-cell selector, menu
// rows, button faces, rounded boxes and centred text, and the geometry functions that place
// band rows, bars, handles, columns, fader and level values. They draw from the variables
// of the current frame in the colours of the current theme and keep no state of their own.

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/knob_angles.h"
#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/strings.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/text_builtins.h"

using linear_vxr::callBuiltin;
using linear_vxr::clampTo;
using linear_vxr::finiteOrZero;
using linear_vxr::kKnobStart;
using linear_vxr::kKnobSweep;
using linear_vxr::loopCount;
using linear_vxr::nearlyEqual;
using linear_vxr::truth;
namespace str = linear_vxr::str;

namespace {

// Levels of the faint vertical grid lines drawn across both band bar styles, placed by levelToX.
constexpr double kGridDb[5] = {-60, -48, -36, -24, -12};

}  // namespace

// ---- text helpers ----

void LinearVXR_Program::selectFont(double slot) { callBuiltin(jsfx::gfx_setfont, this, {slot}); }

// The result lands in tw and th, which drawCentredText and the threshold label read straight
// after; any other measure in between overwrites them.
void LinearVXR_Program::measureString(double handle) {
  jsfx::gfx_measurestr(this, &handle, &tw, &th);
}

void LinearVXR_Program::drawString(double handle) {
  callBuiltin(jsfx::gfx_drawstr, this, {handle});
}

// Text starts at gfx_x and gfx_y, which the caller sets first, and is cut off at the right and
// bottom bounds.
void LinearVXR_Program::drawStringClipped(double handle, double right, double bottom) {
  callBuiltin(jsfx::gfx_drawstr, this, {handle, 0, right, bottom});
}

void LinearVXR_Program::copyString(double dest, double source) {
  jsfx::strcpy(this, &dest, &source);
}

void LinearVXR_Program::formatString(double dest, double format, double value) {
  callBuiltin(jsfx::sprintf, this, {dest, format, value});
}

// Texts are stored in pairs: a nonzero help_lang picks literal pair, zero picks pair + 1.
double LinearVXR_Program::textInHelpLanguage(int pair) {
  return str::literal(truth(help_lang) ? pair : pair + 1);
}

// Offsets are floored so text lands on whole pixels. For example, w 80, tw 30 and x 100 put gfx_x
// at 125.
void LinearVXR_Program::drawCentredText(double text, double x, double y, double w, double h) {
  measureString(text);
  gfx_x = finiteOrZero(std::floor((w - tw) / 2 + x));
  gfx_y = finiteOrZero(std::floor((h - th) / 2 + y));
  drawString(text);
}

// A magnitude under 0.05 gets the zero caption rather than the signed format; the result is left
// in kKv.
void LinearVXR_Program::formatGain(double v) {
  if (std::fabs(v) >= 0.05)
    formatString(str::kKv, str::literal(str::kLitSignedGain), v);
  else
    copyString(str::kKv, str::literal(str::kLitZeroGain));
}

// ---- shapes ----

void LinearVXR_Program::fillRect(double x, double y, double w, double h) {
  callBuiltin(jsfx::gfx_rect, this, {x, y, w, h});
}

void LinearVXR_Program::fillRoundRect(double x, double y, double w, double h, double radius) {
  // The radius is capped at half the shorter side. For example, w 20, h 8 and radius 10 give 4,
  // which makes a pill.
  const double limit = std::fmin(w, h) / 2;
  radius = limit < radius ? limit : radius;
  if (truth(gfx_hq)) {
    callBuiltin(jsfx::gfx_hq_rrect, this, {x, y, w, h, radius});
    return;
  }
  // Without gfx_hq the shape is built from a floored radius: a centre column, two side strips and
  // four filled corner circles. A radius under 1 gives a plain rectangle.
  const double a = std::floor(radius);
  callBuiltin(jsfx::gfx_rect, this, {x + a, y, w - 2 * a, h});
  callBuiltin(jsfx::gfx_rect, this, {x, y + a, a, h - 2 * a});
  callBuiltin(jsfx::gfx_rect, this, {x + w - a, y + a, a, h - 2 * a});
  callBuiltin(jsfx::gfx_circle, this, {x + a, y + a, a, 1, 1});
  callBuiltin(jsfx::gfx_circle, this, {x + w - a - 1, y + a, a, 1, 1});
  callBuiltin(jsfx::gfx_circle, this, {x + a, y + h - a - 1, a, 1, 1});
  callBuiltin(jsfx::gfx_circle, this, {x + w - a - 1, y + h - a - 1, a, 1, 1});
}

void LinearVXR_Program::drawButton(double x, double y, double w, double h) {
  // The shadow is drawn first, offset down and right at 35% black, so the face drawn next covers
  // all of it but its lower right edge.
  setColourAlpha(0x000000, 0.35);
  fillRoundRect(x + 2 * r, y + 3 * r, w, h, 5 * r);
  setColour(tk_key);
  fillRoundRect(x, y, w, h, 5 * r);
  setColour(tk_rule);
  callBuiltin(jsfx::gfx_roundrect, this, {x, y, w - 1, h - 1, 5 * r, 1});
}

// ---- geometry ----

double LinearVXR_Program::bandRowY(double band) { return (2 - band) * rh + row_y0; }

// The bar is centred in its band's row, raised by 3r and floored to a whole pixel.
double LinearVXR_Program::bandBarY(double band) {
  return std::floor(bandRowY(band) + (rh - bar_h) / 2 - 3 * r);
}

double LinearVXR_Program::splitHandleY(double which) {
  // A nonzero which centres the handle on the boundary at one row height below row_y0, otherwise
  // at two.
  const double k = truth(which) ? 1 : 2;
  return std::floor(k * rh - spl_h / 2 + row_y0);
}

double LinearVXR_Program::buttonRowY(double band, double which) {
  // A nonzero which puts the row r below the middle of the band's row, otherwise 15r above it.
  const double s = truth(which) ? -1 : 15;
  return std::floor(rh / 2 - s * r + bandRowY(band));
}

double LinearVXR_Program::columnX(double i) {
  // Columns 0 and 1 sit right of cx0, and later ones right of the md_ block, each centred in a
  // ks_w slot. For example, column 2 is at md_x + md_cw + 4r + ks_w / 2.
  if (i < 2) return 4 * r + cx0 + (i + 0.5) * ks_w;
  return md_x + md_cw + 4 * r + (i - 2 + 0.5) * ks_w;
}

double LinearVXR_Program::faderY(double db) {
  // The range -24..24 dB maps linearly from fad_fb up to fad_ft, so 0 dB lies midway and +12 dB
  // three quarters up; levels outside the range stick to the ends.
  return fad_fb - (clampTo(db, -24, 24) + 24) / 48 * (fad_fb - fad_ft);
}

double LinearVXR_Program::levelToX(double db) {
  // Clamped to sc_lo..sc_hi, then mapped linearly onto bar_x0..bar_x1.
  return (clampTo(db, sc_lo, sc_hi) - sc_lo) / (sc_hi - sc_lo) * (bar_x1 - bar_x0) + bar_x0;
}

// ---- large knob ----

void LinearVXR_Program::drawKnob(double i, double cx, double cy, double radius) {
  const double n = knobSlider(i);
  const double v = finiteOrZero(sliderValue(n));
  const double t = clampTo(finiteOrZero(paramToNorm(n, v)), 0, 1);
  const double a = kKnobStart + t * kKnobSweep;
  // drag_id holds the knob index plus 1, so 0 means no drag; hover lights the knob only while
  // nothing is dragged.
  const bool hot = nearlyEqual(drag_id, i + 1) || (!truth(drag_id) && nearlyEqual(hover_knob, i));

  selectFont(8);
  setColour(hot ? tk_chot : tk_cdim);
  drawCentredText(cell(kn_lb + i), cx - 40 * r, cy - radius - 19 * r, 80 * r, 12 * r);

  setColour(tk_ktrack);
  // The arc is drawn several times at radii half a pixel apart, so it thickens with the scale r.
  // The accent arc uses one pass more and covers the track beneath it.
  for (int32_t k = 0, count = loopCount(r); k < count; ++k)
    callBuiltin(jsfx::gfx_arc, this,
                {cx, cy, radius + 4 * r + k / 2.0, kKnobStart, kKnobStart + kKnobSweep, 1});
  // A near-zero value draws no accent, so no stray sliver appears at the start angle.
  if (t > 0.002) {
    setColour(tk_acc);
    for (int32_t k = 0, count = loopCount(r + 1); k < count; ++k)
      callBuiltin(jsfx::gfx_arc, this, {cx, cy, radius + 4 * r + k / 2.0, kKnobStart, a, 1});
  }

  setColour(tk_kbody);
  callBuiltin(jsfx::gfx_circle, this, {cx, cy, radius, 1, 1});
  setColour(hot ? tk_kringhot : tk_kring);
  callBuiltin(jsfx::gfx_circle, this, {cx, cy, radius, 0, 1});

  // The pointer: int(2r) parallel lines half a pixel apart, centred on the direction.
  setColour(tk_kptr);
  // Angle 0 points straight up (dy = -cos), and (nx, ny) is perpendicular for spreading the
  // parallel lines.
  const double dx = std::sin(a), dy = -std::cos(a);
  const double nx = std::cos(a), ny = std::sin(a);
  for (int32_t k = 0, count = loopCount(2 * r); k < count; ++k) {
    // The offsets are centred on zero. With r = 1, two lines sit at -0.25 and +0.25.
    const double s = (k - (2 * r - 1) / 2) / 2;
    const double inner = radius / 4, outer = radius - 2 * r;
    callBuiltin(jsfx::gfx_line, this,
                {cx + dx * inner + nx * s, cy + dy * inner + ny * s, cx + dx * outer + nx * s,
                 cy + dy * outer + ny * s, 1});
  }

  // The shown value is the slider value rounded to a whole number.
  formatString(str::kKv, str::literal(str::kLitPercent), std::floor(v + 0.5));
  selectFont(2);
  setColour(hot ? tk_cvalhot : tk_cval);
  drawCentredText(str::kKv, cx - 40 * r, cy + radius + 7 * r, 80 * r, 12 * r);
}

// ---- fader ----

void LinearVXR_Program::drawFader(double n, double id, double caption, double x) {
  const double v = finiteOrZero(sliderValue(n));
  const bool hot = nearlyEqual(drag_id, id) || (!truth(drag_id) && nearlyEqual(hover_fad, id));

  setColour(tk_fadbg);
  fillRoundRect(x, mid_top, fw, fad_bot - mid_top, 6 * r);
  selectFont(8);
  setColour(tk_ctext);
  drawCentredText(caption, x, mid_top + 6 * r, fw, 12 * r);

  const double xc = std::floor(fw / 2 + x);
  // Nine ticks, one every 6 dB. Multiples of 12 are longer, and 0 dB gets its own colour.
  for (double db = -24; db <= 24; db += 6) {
    setColour(db == 0 ? tk_ftick0 : tk_ftick);
    const double half = std::fmod(db, 12) == 0 ? 7 * r : 4 * r;
    callBuiltin(jsfx::gfx_rect, this, {xc - half, std::floor(faderY(db)), 2 * half, 1});
  }
  setColour(tk_rail);
  callBuiltin(jsfx::gfx_rect, this, {xc - r, fad_ft, 2 * r, fad_fb - fad_ft});

  const double yv = finiteOrZero(faderY(v)), y0 = finiteOrZero(faderY(0));
  // The fill runs from the 0 dB point to the value, upward or downward.
  if (std::fabs(v) > 0.05) {
    setColour(tk_out);
    callBuiltin(jsfx::gfx_rect, this, {xc - r, std::fmin(yv, y0), 2 * r, std::fabs(yv - y0)});
  }

  const double ch = 9 * r, cw = 20 * r;
  setColour(tk_capedge);
  // The edge colour is drawn one pixel larger on each side first, so it shows as a 1px outline
  // round the cap.
  fillRoundRect(xc - cw / 2 - 1, yv - ch / 2 - 1, cw + 2, ch + 2, 2 * r);
  setColour(hot ? tk_caphot : tk_cap);
  fillRoundRect(xc - cw / 2, yv - ch / 2, cw, ch, 2 * r);
  setColour(tk_capline);
  callBuiltin(jsfx::gfx_rect, this, {xc - cw / 2 + 3 * r, std::floor(yv), cw - 6 * r, 1});

  // The text turns signed at exactly 0.05 while the fill starts only above it.
  selectFont(6);
  if (std::fabs(v) >= 0.05)
    formatString(str::kFv, str::literal(str::kLitSignedGain), v);
  else
    copyString(str::kFv, str::literal(str::kLitZeroGain));
  setColour(hot ? tk_cvalhot : tk_cval);
  drawCentredText(str::kFv, x, fad_bot - 21 * r, fw, 14 * r);
}

// ---- band level bars ----

void LinearVXR_Program::bandThresholdColumns(double b, double* xu, double* xd) {
  // The shift adds a share of depth_shift that grows as slider 1 drops below 100 to the band's own
  // slider. For example, slider 1 at 50, depth_shift 10 and slider 7 at 2 give 7 for band 1.
  const double s = (1 - sliderValue(1) / 100) * depth_shift + sliderValue(6 + b);
  *xu = finiteOrZero(std::floor(levelToX(cell(scr + up_t + b) + s)));
  *xd = finiteOrZero(std::floor(levelToX(cell(scr + dn_t + b) + s)));
}

void LinearVXR_Program::drawBandMeter(double b, double heard, double y) {
  const double xm = std::floor(levelToX(cell(mt_disp + b)));
  // Nothing is drawn unless the meter reaches past the inner left edge, so no empty or negative
  // width is passed on.
  if (!(xm > bar_x0 + 2 * r)) return;
  setColour(truth(heard) ? tk_band : tk_sin);
  fillRoundRect(bar_x0 + 2 * r, y + 7 * r, xm - bar_x0 - 2 * r, bar_h - 14 * r, 2 * r);
}

void LinearVXR_Program::drawBandBar(double b, double heard) {
  // Either of the band's two bypass sliders (12 + b, 15 + b) at 0.5 or more switches to the
  // detailed drawing.
  if (sliderValue(12 + b) >= 0.5 || sliderValue(15 + b) >= 0.5) {
    drawBandBarDetailed(b, heard);
    return;
  }
  const double y = bandBarY(b);
  const double x0 = bar_x0 + 2 * r, x1 = bar_x1 - 2 * r, yi = y + 7 * r, hi = bar_h - 14 * r;
  double xu, xd;
  bandThresholdColumns(b, &xu, &xd);

  setColour(tk_scr);
  callBuiltin(jsfx::gfx_rect, this, {x0, yi, x1 - x0, hi});
  // Each zone gets extra opacity while hovered: zone 2b is the green one left of xu, and 2b + 1
  // the red one right of xd. Both are kept inside x0..x1.
  setColourAlpha(tk_more, 0.13 + (nearlyEqual(hover_zone, 2 * b) ? 0.08 : 0));
  callBuiltin(jsfx::gfx_rect, this, {x0, yi, std::fmax(0, std::fmin(x1, xu) - x0), hi});
  setColourAlpha(tk_less, 0.15 + (nearlyEqual(hover_zone, 2 * b + 1) ? 0.08 : 0));
  const double xl = std::fmax(xd, x0);
  callBuiltin(jsfx::gfx_rect, this, {xl, yi, std::fmax(0, x1 - xl), hi});

  setColour(tk_grid);
  for (double db : kGridDb)
    callBuiltin(jsfx::gfx_rect, this, {std::floor(levelToX(db)), yi, 1, hi});
  drawBandMeter(b, heard, y);

  // The markers are at least one pixel wide at any scale.
  const double w = std::fmax(1, std::floor(1.4 * r));
  setColour(tk_more);
  callBuiltin(jsfx::gfx_rect, this, {xu, yi, w, hi});
  setColour(tk_less);
  callBuiltin(jsfx::gfx_rect, this, {xd, yi, w, hi});
}

void LinearVXR_Program::drawBandBarDetailed(double b, double heard) {
  const double y = bandBarY(b);
  setColour(tk_strip);
  callBuiltin(jsfx::gfx_rect, this,
              {bar_x0 - 4 * r, y - 3 * r, bar_x1 - bar_x0 + 8 * r, bar_h + 23 * r});
  setColour(tk_scr);
  fillRoundRect(bar_x0, y, bar_x1 - bar_x0, bar_h, 3 * r);

  double xu, xd;
  bandThresholdColumns(b, &xu, &xd);
  const bool bypassUp = sliderValue(12 + b) >= 0.5, bypassDown = sliderValue(15 + b) >= 0.5;

  // The green zone [bar_x0, xu], then the red zone [xd, bar_x1]: a tint, or hatching while
  // the zone is bypassed.
  for (int zone = 0; zone < 2; ++zone) {
    const double left = zone == 0 ? bar_x0 : xd, right = zone == 0 ? xu : bar_x1;
    const double colour = zone == 0 ? tk_more : tk_less;
    const bool hovered = nearlyEqual(hover_zone, 2 * b + zone);
    if (!(zone == 0 ? bypassUp : bypassDown)) {
      setColourAlpha(colour, (zone == 0 ? 0.13 : 0.15) + (hovered ? 0.08 : 0));
      callBuiltin(jsfx::gfx_rect, this, {left, y, right - left, bar_h});
      continue;
    }
    setColourAlpha(colour, hovered ? 0.65 : 0.4);
    // Hatch lines rise at 45 degrees, one every 6r, clipped to the zone. For example, left 0,
    // right 30, bar_h 12 and r 1 give 7 lines starting from u = -12.
    double u = left - bar_h;
    for (int32_t k = 0, n = loopCount(std::ceil((right - left + bar_h) / (6 * r))); k < n; ++k) {
      const double xa = std::fmax(u, left), xb = std::fmin(right, u + bar_h);
      if (xa < xb)
        callBuiltin(jsfx::gfx_line, this, {xa, y + bar_h - (xa - u), xb, y + bar_h - (xb - u), 1});
      u += 6 * r;
    }
  }

  setColour(tk_grid);
  for (double db : kGridDb)
    callBuiltin(jsfx::gfx_rect, this, {std::floor(levelToX(db)), y + 2 * r, 1, bar_h - 4 * r});
  drawBandMeter(b, heard, y);

  const double w = std::fmax(1, std::floor(1.4 * r));
  // The marker of a bypassed side turns dim rather than vanishing.
  setColour(bypassUp ? tk_sdim : tk_more);
  callBuiltin(jsfx::gfx_rect, this, {xu, y - 2 * r, w, bar_h + 4 * r});
  setColour(bypassDown ? tk_sdim : tk_less);
  callBuiltin(jsfx::gfx_rect, this, {xd, y - 2 * r, w, bar_h + 4 * r});

  // Drag ids 61 + b belong to this band's threshold pill.
  const bool hot = nearlyEqual(drag_id, 61 + b) || (!truth(drag_id) && nearlyEqual(hover_thr, b));
  setColour(hot ? tk_chot : tk_cdim);
  // The pill spans both markers with 3r to spare on each side. Its label, the band slider's gain
  // plus a dB suffix, appears only while it is hot and is centred between the markers.
  fillRoundRect(xu - 3 * r, y + bar_h + 3 * r, xd - xu + 6 * r, 4 * r, 2 * r);
  if (!hot) return;
  selectFont(5);
  setColour(tk_ctext);
  formatGain(sliderValue(6 + b));
  double dest = str::kKv, suffix = str::literal(str::kLitDbSuffix);
  jsfx::strcat(this, &dest, &suffix);
  measureString(str::kKv);
  gfx_x = finiteOrZero(std::floor((xd - tw + xu) / 2));
  gfx_y = finiteOrZero(y + bar_h + 8 * r);
  drawString(str::kKv);
}

// ---- selector, menu row ----

void LinearVXR_Program::drawSwitchPair(double selected, double hovered, double faceColour,
                                       double caption0, double caption1, double x0, double y0,
                                       double w, double h) {
  for (int k = 0; k < 2; ++k) {
    const double x = x0 + k * (w + 4 * r);
    double face, ink;
    // The selected cell takes faceColour; its ink is chosen by comparing colour values, so any
    // face equal in value to tk_sel gets tk_selink.
    if (nearlyEqual(selected, k)) {
      face = faceColour;
      ink = faceColour == tk_sel ? tk_selink : tk_litink;
    } else {
      const bool hot = nearlyEqual(hovered, k);
      face = hot ? tk_keyhot : tk_key;
      ink = hot ? tk_keytxthot : tk_keytxt;
    }
    setColour(face);
    fillRoundRect(x, y0, w, h, 4 * r);
    selectFont(3);
    setColour(ink);
    drawCentredText(k == 0 ? caption0 : caption1, x, y0, w, h);
  }
}

// The caption stays inside its row: clipped rightInset base units before the row's right end
// and at its bottom, so a long name neither leaves its menu nor runs under the bin.
void LinearVXR_Program::drawMenuRow(double x, double y, double w, double caption, double hovered,
                                    double disabled, double current, double rightInset) {
  // A disabled row shows no hover highlight. Its height always comes from pm_rh, not from a
  // parameter.
  if (truth(hovered) && !truth(disabled)) {
    setColour(tk_keyhot);
    callBuiltin(jsfx::gfx_rect, this, {x + 2 * r, y, w - 4 * r, pm_rh});
  }
  if (truth(current)) {
    setColour(tk_acc);
    // The current item is marked by a dot in the row's left margin.
    callBuiltin(jsfx::gfx_circle, this, {x + 10 * r, y + pm_rh / 2, 2.5 * r, 1, 1});
  }
  selectFont(11);
  setColour(truth(disabled) ? tk_cdis : truth(hovered) ? tk_keytxthot : tk_keytxt);
  gfx_x = finiteOrZero(x + linear_vxr::kMenuTextIndent * r);
  gfx_y = finiteOrZero(y + std::floor((pm_rh - gfx_texth) / 2));
  drawStringClipped(caption, x + w - rightInset * r, y + pm_rh);
}
