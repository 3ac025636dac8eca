// The interface's scale, fonts and layout: every position of the frame in base units times
// the scale r, for a frame buffer of any size.

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"
#include "jsfx/gfx/text_builtins.h"
#include "jsfx/shared_value.h"

using linear_vxr::finiteOrZero;
using linear_vxr::truth;
namespace str = linear_vxr::str;

namespace {

// Every layout value follows the store convention, so none is ever infinite or NaN.
inline void set(double& variable, double value) { variable = finiteOrZero(value); }

// The font slots, in the order they are created: base size in pixels and boldness.
struct FontSpec {
  int slot;
  double size;
  bool bold;
};
// Slot numbers are not in ascending order here. Each size is multiplied by r, so slot 1 at r = 2
// becomes 36 px bold.
constexpr FontSpec kFonts[] = {{1, 18, true},  {2, 11, false}, {3, 11, true}, {4, 13, false},
                               {5, 9, false},  {6, 12, true},  {8, 9, true},  {10, 11, false},
                               {7, 13, false}, {11, 11, true}};
constexpr double kBoldFlags = 98;  // 'b'

}  // namespace

// Called at the start of every frame. Zoom counts only while gfx_host_resize is on and gfx_zoom is
// positive. Any shared gfx_ext_retina above 1 doubles the result, so a zoom of 1.5 on such a
// display gives r = 3. A change of 1e-5 or more makes sectionGfx recreate the fonts and remeasure
// the header.
double LinearVXR_Program::interfaceScale() {
  const double zoom = truth(gfx_host_resize) && gfx_zoom > 0 ? gfx_zoom : 1;
  const double density = jsfx::loadShared(gfx_ext_retina) > 1 ? 2 : 1;
  return finiteOrZero(zoom * density);
}

void LinearVXR_Program::createFonts() {
  for (const FontSpec& f : kFonts) {
    // Only bold fonts get the fourth argument. The others are set with three, so no flags are
    // passed.
    if (f.bold)
      linear_vxr::callBuiltin(
          jsfx::gfx_setfont, this,
          {double(f.slot), str::literal(str::kLitArial), f.size * r, kBoldFlags});
    else
      linear_vxr::callBuiltin(jsfx::gfx_setfont, this,
                              {double(f.slot), str::literal(str::kLitArial), f.size * r});
  }
}

// Each value may build on ones set above it: cx0 needs fw, pad and fg, and foot_y needs foot_h.
// The order of these calls therefore matters. For r = 2: pad 20, fw 88, fg 16, so cx0 = 124.
void LinearVXR_Program::layoutBase() {
  set(pad, 10 * r);
  set(head_h, 36 * r);
  set(fw, 44 * r);
  set(fg, 8 * r);
  set(cx0, fw + pad + fg);
  set(cx1, gfx_w - pad - fw - fg);
  set(foot_h, 24 * r);
  set(foot_y, gfx_h - pad - foot_h);
  set(hb_r, fg);
  set(hb_cx, fg + pad + fg);
  set(hb_cy, foot_y + std::floor(foot_h / 2));
  set(ht_x0, fg + hb_cx + pad);
  set(ht_x1, gfx_w - 2 * pad);
  set(strip_h, 102 * r);
  set(mid_top, head_h + fg);
  set(strip_y, mid_top);
  set(fad_bot, foot_y - 6 * r);
  set(fad_ft, mid_top + 30 * r);
  set(fad_fb, fad_bot - 30 * r);
  set(fin_x, pad);
  set(fout_x, gfx_w - pad - fw);
  set(bk_y, mid_top + strip_h + 6 * r);
  set(bk_h, std::fmax(140 * r, fad_bot - bk_y));
  set(bi_x0, cx0 + 6 * r);
  set(bi_x1, cx1 - 6 * r);
  set(bi_y0, bk_y + 6 * r);
  set(bi_y1, bk_y + bk_h - 6 * r);
  set(name_w, 62 * r);
  set(bar_x0, bi_x0 + name_w);
  set(bar_x1, bi_x1 - 64 * r);
  set(row_y0, bi_y0 + 14 * r);
  set(rh, (bi_y1 - row_y0) / 3);
  set(bar_h, 22 * r);
  // The level scale is not multiplied by r. decideRedraw raises a shown level below sc_lo to sc_lo
  // before it maps the level to x.
  sc_lo = -72;
  sc_hi = 0;
  set(gk_dx, 20 * r);
  set(gk_r, 9 * r);
  set(sm_dx, 40 * r);
  set(sm_w, 20 * r);
  set(sm_h, 14 * r);
  set(spl_w, 54 * r);
  set(spl_h, 15 * r);
  set(knob_r, 14 * r);
  set(knob_y, std::floor(mid_top + strip_h / 2 + 4 * r));
  set(md_kw, 48 * r);
  set(md_kh, 20 * r);
  set(md_cw, 2 * md_kw + 4 * r);
  set(ks_w, (cx1 - cx0 - md_cw - 16 * r) / 5);
  set(md_x, std::floor(cx0 + 2 * ks_w + 8 * r));
  set(md_y, std::floor(mid_top + strip_h / 2 - 20 * r - 3 * r));
  set(auto_x, md_x);
  set(auto_w, md_cw);
  set(auto_y, md_y + md_kh + 6 * r);
  set(pill_h, 20 * r);
  set(pill_y, std::floor((head_h - pill_h) / 2));
}

// Must run after createFonts because it measures in slots 1 and 3. It is redone only when r
// changes, since these widths depend on the fonts alone.
void LinearVXR_Program::measureHeaderTexts() {
  selectFont(1);
  measureString(str::literal(str::kLitTitle));
  set(lo_tw_title, tw);
  selectFont(3);
  measureString(str::literal(str::kLitSave));
  set(lo_tw_save, tw);
  // The Copy button keeps this width while it reads "Copy to A".
  measureString(str::literal(str::kLitCopyToB));
  set(lo_tw_copy, tw);
}

// Lays the header out from the right edge leftwards: theme dots, Save, presets, Copy, then A/B,
// with 6r gaps. headerIndex relies on this left-to-right order. For r = 1 and gfx_w = 600, td_x0 =
// 600 − 10 − 32 − 5 = 553.
void LinearVXR_Program::layoutHeader() {
  set(title_x1, pad + lo_tw_title + 6 * r);
  set(pw_r, 8 * r);
  set(pw_cx, std::floor(pad + lo_tw_title + (truth(tk_plate) ? 20 : 16) * r));
  set(pw_cy, std::floor(head_h / 2));
  set(td_r, 5 * r);
  set(td_step, 16 * r);
  set(td_x0, gfx_w - pad - 2 * td_step - td_r);
  set(save_w, 16 * r + lo_tw_save);
  set(save_x, td_x0 - td_r - 12 * r - save_w);
  set(preset_w, 96 * r);
  set(preset_x, save_x - 6 * r - preset_w);
  set(copy_w, 16 * r + lo_tw_copy);
  set(copy_x, preset_x - 6 * r - copy_w);
  set(ab_w, 20 * r);
  set(ab_x, copy_x - 6 * r - 2 * ab_w);
}
