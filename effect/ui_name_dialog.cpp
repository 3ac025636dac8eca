// The modal dialog that names a user preset: a panel with a title, a one-line text field
// (ui_text_field.cpp) with a blinking caret, and the buttons Cancel and Save, in the help
// language. The interface frame calls handleNameEntryKeys at the start of a frame and
// drawNameDialog over everything at its end while name_edit_slot >= 0, and hides the mouse
// from the rest of the interface meanwhile. A committed name sets name_saved_slot; the frame
// then stores the settings into that slot and publishes them (saveCommittedUserPreset).

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/core.h"
#include "jsfx/builtins/strings.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/text_builtins.h"

using linear_vxr::callBuiltin;
using linear_vxr::eelAnd;
using linear_vxr::finiteOrZero;
using linear_vxr::inRange;
using linear_vxr::truth;
namespace str = linear_vxr::str;

namespace {

constexpr double kNameShow = str::named(str::k_name_show);
constexpr double kVisible = str::named(str::k_pt_visible);
constexpr double kErrorText = str::named(str::k_pm_label);  // the preset menu is closed meanwhile
constexpr double kDialogFont = 19;
constexpr double kEscape = 27, kEnter = 13;
constexpr int kMaxKeysPerFrame = 1048576;

// The dialog's colours are its own, whatever the theme.
struct Rgb {
  double r, g, b;
};
constexpr Rgb kShade = {0, 0, 0};
constexpr Rgb kPanel = {0.1, 0.12, 0.14};
constexpr Rgb kGold = {0.79, 0.64, 0.36};  // border, caret and the Save face
constexpr Rgb kTitle = {0.92, 0.92, 0.92};
constexpr Rgb kFieldFace = {0.05, 0.06, 0.07};
constexpr Rgb kFieldOutline = {0.36, 0.39, 0.42};
constexpr Rgb kLightText = {0.95, 0.95, 0.95};  // the name and the Cancel caption
constexpr Rgb kPlaceholder = {0.5, 0.53, 0.56};
constexpr Rgb kCancelFace = {0.22, 0.25, 0.28};
constexpr Rgb kSaveCaption = {0.08, 0.09, 0.1};
constexpr Rgb kError = {0.95, 0.42, 0.36};

void useColour(LinearVXR_Program& p, Rgb c, double alpha = 1, double lift = 0) {
  p.setRgb(c.r + lift, c.g + lift, c.b + lift, alpha);
}

void outlineRect(LinearVXR_Program& p, double x, double y, double w, double h) {
  callBuiltin(jsfx::gfx_rect, &p, {x, y, w, h, 0});
}

// A caption centred in its button, unrounded.
void drawCaption(LinearVXR_Program& p, double text, double x, double y, double w, double h) {
  double handle = text, tw = 0, th = 0;
  jsfx::gfx_measurestr(&p, &handle, &tw, &th);
  p.gfx_x = finiteOrZero(x + (w - tw) / 2);
  p.gfx_y = finiteOrZero(y + (h - th) / 2);
  p.drawString(text);
}

}  // namespace

double LinearVXR_Program::openNameEntry(double k) {
  nameEntryError = jsfx::PresetFolderError::kNone;
  name_edit_slot = k;
  copyLocalPreset(k, replacedPreset);  // what a Replace replaces
  userNameToString(k, str::kNameEdit);
  pm_open = 0;
  caretToEnd(str::kNameEdit);
  name_edit_fresh = 1;
  gfx_hq_keys = 1;
  // Keys typed before the dialog opened are not part of the name (a queued Enter would
  // commit it at once).
  for (int i = 0; i < kMaxKeysPerFrame; ++i) {
    double query = 0;
    if (jsfx::gfx_getchar(this, &query) == 0) break;
  }
  nameEntryAsNew = false;
  return 1;
}

double LinearVXR_Program::openNameEntryAt(double k) { return openNameEntry(k); }

// The dialog again as it was committed, the typed name kept, saying why the save failed.
void LinearVXR_Program::reopenNameEntry(double k, bool replacing, jsfx::PresetFolderError error) {
  name_edit_slot = k;
  nameEntryAsNew = !replacing;
  nameEntryError = error;
  pm_open = 0;
  caretToEnd(str::kNameEdit);
  name_edit_fresh = 1;
  gfx_hq_keys = 1;
}

void LinearVXR_Program::handleNameEntryKeys() {
  for (int i = 0; i < kMaxKeysPerFrame; ++i) {
    double query = 0;
    const double c = finiteOrZero(jsfx::gfx_getchar(this, &query));
    if (c == kEscape)
      name_edit_slot = -1;
    else if (c == kEnter)
      commitNameEntry();
    else
      textFieldKey(str::kNameEdit, c, user_name_len);
    if (!(c > 0) || name_edit_slot < 0) break;
  }
}

double LinearVXR_Program::drawNameDialog() {
  const double s = name_scale;
  const double dw = finiteOrZero(std::fmin(340 * s, gfx_w - 24 * s));
  const double dh = 128 * s;
  const double dx = std::floor((gfx_w - dw) / 2);
  const double dy = std::floor((gfx_h - dh) / 2);
  gfx_dest = -1;

  useColour(*this, kShade, 0.55);
  fillRect(0, 0, gfx_w, gfx_h);
  useColour(*this, kPanel);
  fillRect(dx, dy, dw, dh);
  useColour(*this, kGold);
  outlineRect(*this, dx, dy, dw, dh);

  callBuiltin(jsfx::gfx_setfont, this, {kDialogFont, str::literal(str::kLitArial), 14 * s});
  gfx_x = finiteOrZero(dx + 18 * s);
  gfx_y = finiteOrZero(dy + 13 * s);
  if (nameEntryError != jsfx::PresetFolderError::kNone) {  // in place of the title: why not
    callBuiltin(jsfx::sprintf, this, {kErrorText, textInHelpLanguage(str::kLitNotSaved),
                                      folderErrorText(nameEntryError)});
    useColour(*this, kError);
    drawStringClipped(kErrorText, dx + dw - 10 * s, dy + 36 * s);
  } else {
    useColour(*this, kTitle);
    drawString(textInHelpLanguage(str::kLitNameTitle));
  }

  // The field, laid out (and clicked) in the dialog's font.
  const double fx = dx + 18 * s, fy = dy + 38 * s, fw = dw - 36 * s, fh = 30 * s;
  useColour(*this, kFieldFace);
  fillRect(fx, fy, fw, fh);
  useColour(*this, kFieldOutline);
  outlineRect(*this, fx, fy, fw, fh);
  const bool down = truth(eelAnd(mouse_cap, 1));
  const bool clicked = down && !truth(name_mouse_down) && !truth(name_edit_fresh);
  layoutTextField(str::kNameEdit, fx, fy, fw, fh, 9 * s, clicked ? 1 : 0, mouse_x, mouse_y);

  double edit = str::kNameEdit;
  double shown;
  if (jsfx::strlen(this, &edit) > 0) {
    useColour(*this, kLightText);
    double show = kNameShow, visible = kVisible;
    jsfx::strcpy(this, &show, &visible);
    shown = kNameShow;
  } else {
    useColour(*this, kPlaceholder);
    shown = textInHelpLanguage(str::kLitNamePlaceholder);
  }
  double handle = shown, textW = 0, textH = gfx_texth;
  jsfx::gfx_measurestr(this, &handle, &textW, &textH);
  gfx_x = finiteOrZero(fx + 9 * s);
  gfx_y = finiteOrZero(fy + std::floor((fh - textH) / 2));
  drawStringClipped(shown, fx + fw - 8 * s, fy + fh);

  // The caret blinks: on for half a second, off for the next half.
  double t = 0;
  const double now = *jsfx::time_precise(this, &t);
  if (std::fmod(std::floor(std::fabs(2 * now)), 2) == 0) {
    useColour(*this, kGold);
    fillRect(fx + 9 * s + pt_caret_x, fy + 7 * s, s, fh - 14 * s);
  }

  const double bw = 92 * s, bh = 26 * s, by = dy + dh - 40 * s;
  const double saveX = dx + dw - 18 * s - bw, cancelX = saveX - 8 * s - bw;
  const bool onRow = inRange(mouse_y, by, by + bh);
  const bool onCancel = onRow && inRange(mouse_x, cancelX, cancelX + bw);
  const bool onSave = onRow && inRange(mouse_x, saveX, saveX + bw);
  useColour(*this, kCancelFace, 1, onCancel ? 0.06 : 0);
  fillRect(cancelX, by, bw, bh);
  useColour(*this, kGold, 1, onSave ? 0.08 : 0);
  fillRect(saveX, by, bw, bh);
  useColour(*this, kLightText);
  drawCaption(*this, textInHelpLanguage(str::kLitCancel), cancelX, by, bw, bh);
  useColour(*this, kSaveCaption);
  drawCaption(*this, textInHelpLanguage(str::kLitNameSave), saveX, by, bw, bh);

  // A press acts in the frame in which the button goes down, and only once the button has
  // been seen released since the dialog opened (the click that opened it does nothing).
  if (!down) {
    name_edit_fresh = 0;
    return 0;
  }
  if (truth(name_mouse_down) || truth(name_edit_fresh)) return 0;
  if (onSave) {
    if (name_edit_slot < 0) return 0;
    commitNameEntry();
    return -1;
  }
  const bool inside = inRange(mouse_x, dx, dx + dw) && inRange(mouse_y, dy, dy + dh);
  if (inside && !onCancel) return 0;
  name_edit_slot = -1;
  return -1;
}
