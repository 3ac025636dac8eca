// Drawing of the preset overlays (laid out by ui_preset_menu.cpp): the preset menu's category
// panel and list with its bin and scroll marks, the Save menu, and the delete confirmation.
// Drawn in a full redraw after the help line while pm_open is set; every redraw is a full one
// meanwhile.

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/strings.h"
#include "jsfx/gfx/gfx_builtins.h"

using linear_vxr::callBuiltin;
using linear_vxr::finiteOrZero;
using linear_vxr::loopCount;
using linear_vxr::nearlyEqual;
using linear_vxr::truth;
namespace str = linear_vxr::str;

namespace {

constexpr double kPmLabel = str::named(str::k_pm_label);
constexpr double kNameLabel = str::named(str::k_name_label);
constexpr double kPmLabel2 = str::named(str::k_pm_label2);
constexpr double kCategoryNames[3] = {str::literal(0), str::literal(str::kLitFactory),
                                      str::literal(str::kLitUser)};

// The bin icon of a user row, centred at (x, y) in unit u.
void drawBin(LinearVXR_Program& p, double x, double y, double u) {
  p.fillRect(x - 4.5 * u, y - 4 * u, 9 * u, 1.2 * u);    // lid
  p.fillRect(x - 1.5 * u, y - 5.5 * u, 3 * u, 1.5 * u);  // handle
  p.fillRect(x - 3.5 * u, y - 2.5 * u, 1.2 * u, 7 * u);  // left side
  p.fillRect(x + 2.3 * u, y - 2.5 * u, 1.2 * u, 7 * u);  // right side
  p.fillRect(x - 3.5 * u, y + 3.5 * u, 7 * u, 1.2 * u);  // bottom
  p.fillRect(x - 0.6 * u, y - 1.5 * u, 1.2 * u, 4.5 * u);  // middle rib
}

}  // namespace

void LinearVXR_Program::drawPresetOverlay() {
  // Laid out again: a press of this frame's controls may have opened the overlay after the
  // menus took the mouse, and the list's width follows the open menu.
  layoutPresetMenus();
  if (nearlyEqual(pm_open, 3))
    drawDeleteConfirmation();
  else if (nearlyEqual(pm_open, 2))
    drawSaveMenu();
  else if (nearlyEqual(pm_open, 1))
    drawPresetList();
}

void LinearVXR_Program::drawDeleteConfirmation() {
  setColourAlpha(0x000000, 0.45);
  fillRect(0, 0, gfx_w, gfx_h);
  drawButton(dq_x, dq_y, dq_w, dq_h);

  userPresetLabel(pm_del, kPmLabel);
  callBuiltin(jsfx::sprintf, this, {kPmLabel2, textInHelpLanguage(str::kLitDeleteTitle), kPmLabel});
  selectFont(3);
  setColour(tk_keytxthot);
  gfx_x = finiteOrZero(dq_x + 14 * r);
  gfx_y = finiteOrZero(dq_y + 12 * r);
  drawStringClipped(kPmLabel2, dq_x + dq_w - 10 * r, dq_y + 40 * r);
  selectFont(10);
  gfx_x = finiteOrZero(dq_x + 14 * r);
  gfx_y = finiteOrZero(dq_y + 32 * r);
  if (bankWork.deleteError != jsfx::PresetFolderError::kNone) {  // the folder refused it
    callBuiltin(jsfx::sprintf, this, {kPmLabel, textInHelpLanguage(str::kLitNotDeleted),
                                      folderErrorText(bankWork.deleteError)});
    setRgb(0.9, 0.35, 0.3);
    drawStringClipped(kPmLabel, dq_x + dq_w - 10 * r, dq_y + 60 * r);
  } else {
    setColour(tk_keytxt);
    drawString(textInHelpLanguage(str::kLitDeleteNote));
  }

  selectFont(11);
  setColour(nearlyEqual(pm_hit_s, 0) ? tk_keyhot : tk_btn);
  fillRoundRect(dq_cx, dq_by, dq_bw, dq_bh, 5 * r);
  setColour(tk_rule);
  callBuiltin(jsfx::gfx_roundrect, this, {dq_cx, dq_by, dq_bw - 1, dq_bh - 1, 5 * r, 1});
  setColour(tk_keytxt);
  drawCentredText(textInHelpLanguage(str::kLitCancel), dq_cx, dq_by, dq_bw, dq_bh);

  // A fixed red, not a theme colour.
  if (nearlyEqual(pm_hit_s, 1))
    setRgb(0.8, 0.22, 0.18);
  else
    setRgb(0.68, 0.18, 0.15);
  fillRoundRect(dq_dx, dq_by, dq_bw, dq_bh, 5 * r);
  setRgb(1, 1, 1);
  drawCentredText(textInHelpLanguage(str::kLitDeleteButton), dq_dx, dq_by, dq_bw, dq_bh);
}

void LinearVXR_Program::drawSaveMenu() {
  drawButton(sm_x, sm_y - 3 * r, pm_sw, 2 * pm_rh + 6 * r);
  userPresetLabel(preset_current - snap_user, kNameLabel);
  callBuiltin(jsfx::sprintf, this, {kPmLabel2, str::literal(str::kLitReplace), kNameLabel});
  drawMenuRow(sm_x, sm_y, pm_sw, kPmLabel2, nearlyEqual(pm_hit_s, 0) ? 1 : 0, 0, 0);
  drawMenuRow(sm_x, sm_y + pm_rh, pm_sw, str::literal(str::kLitSaveAsNew),
              nearlyEqual(pm_hit_s, 1) ? 1 : 0, firstFreeUserSlot() < 0 ? 1 : 0, 0);
}

void LinearVXR_Program::drawPresetList() {
  drawButton(pm_x, pm_y - 3 * r, pm_lw, 3 * pm_rh + 6 * r);
  const double current[3] = {
      nearlyEqual(preset_current, preset_default) ? 1.0 : 0.0,
      preset_default < preset_current && preset_current < preset_default + num_fact ? 1.0 : 0.0,
      pm_user_cur};
  for (int i = 0; i < 3; ++i) {
    const double y = pm_y + i * pm_rh;
    if (nearlyEqual(i, pm_cat) && i > 0) {  // the open category stays marked
      setColour(tk_keyhot);
      fillRect(pm_x + 2 * r, y, pm_lw - 4 * r, pm_rh);
    }
    drawMenuRow(pm_x, y, pm_lw, kCategoryNames[i], nearlyEqual(i, pm_hit_l) ? 1 : 0, 0,
                current[i]);
    if (i > 0) {
      setColour(tk_keytxt);
      gfx_x = finiteOrZero(pm_x + pm_lw - 14 * r);
      gfx_y = finiteOrZero(y + std::floor((pm_rh - gfx_texth) / 2));
      drawString(str::literal(str::kLitSubmenuMark));
    }
  }

  layoutPresetList();
  presetMenuShown = presetMenuPicture();  // what the next press acts on
  if (!(pm_n > 0)) return;
  const double rows = std::fmin(pm_vis, pm_n);
  drawButton(pm_rx, pm_ry - 3 * r, pmr_w, rows * pm_rh + 6 * r);
  const bool userList = nearlyEqual(pm_cat, 2);
  const int32_t first = int32_t(pm_scroll);  // clamped to 0 .. pm_n - pm_vis
  for (int32_t k = first; k < first + loopCount(rows); ++k) {
    const double y = pm_ry + (k - first) * pm_rh;
    const double hovered = nearlyEqual(k, pm_hit_r) ? 1 : 0;
    if (!userList) {
      drawMenuRow(pm_rx, y, pmr_w, cell(fact_nm + k + 1), hovered, 0,
                  nearlyEqual(preset_current, preset_default + k + 1) ? 1 : 0);
    } else if (k > pm_un) {
      bankStatusCaption(kPmLabel2);  // why presets wait, or why a change failed
      drawMenuRow(pm_rx, y, pmr_w, kPmLabel2, 0, 1, 0);
    } else if (nearlyEqual(k, pm_un)) {
      const bool full = saveRowCaption();
      drawMenuRow(pm_rx, y, pmr_w, kPmLabel, hovered, full ? 1 : 0, 0);
      if (pm_un > 0) {  // a rule above the save row
        setColour(tk_rule);
        fillRect(pm_rx + 8 * r, y, pmr_w - 16 * r, 1);
      }
    } else {
      pm_k = cell(pm_ulist + k);
      userPresetLabel(pm_k, kPmLabel);
      double caption = kPmLabel;
      if (userPresetUnsaved(pm_k)) {  // shown, but not on disk yet
        callBuiltin(jsfx::sprintf, this,
                    {kPmLabel2, textInHelpLanguage(str::kLitUnsavedMark), kPmLabel});
        caption = kPmLabel2;
      }
      // The hovered row shows the bin, and its caption stops short of the bin's zone.
      drawMenuRow(pm_rx, y, pmr_w, caption, hovered, 0,
                  nearlyEqual(preset_current, snap_user + pm_k) ? 1 : 0,
                  truth(hovered) ? linear_vxr::kBinZone : linear_vxr::kMenuTextInset);
      if (truth(hovered)) {
        pm_bx = pm_rx + pmr_w - 16 * r;
        pm_by = y + pm_rh / 2;
        if (truth(pm_hit_bin))
          setRgb(0.85, 0.27, 0.22);
        else
          setColour(tk_keytxt);
        drawBin(*this, pm_bx, pm_by, r);
      }
    }
  }

  if (pm_n > pm_vis) {  // scroll marks where more rows lie
    setColour(tk_keytxt);
    const double c = pm_rx + pmr_w / 2;
    if (pm_scroll > 0)
      callBuiltin(jsfx::gfx_triangle, this,
                  {c - 3 * r, pm_ry + 2 * r, c + 3 * r, pm_ry + 2 * r, c, pm_ry - r});
    if (pm_scroll < pm_n - pm_vis) {
      const double b = pm_ry + pm_vis * pm_rh - 2 * r;
      callBuiltin(jsfx::gfx_triangle, this, {c - 3 * r, b, c + 3 * r, b, c, b + 3 * r});
    }
  }
}
