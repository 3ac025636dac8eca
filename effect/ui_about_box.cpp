// The About box: opened by a press on the name in the header; shows the name, the version,
// the tagline and the lines about the maker, and offers the help language, the window size
// and the maker's web page. Size and web page are requests (gfx_zoom_req, gfx_site_req) that
// the editor's View carries out after the frame and then sets back to 0.

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/strings.h"
#include "jsfx/gfx/gfx_builtins.h"
#include "jsfx/gfx/text_builtins.h"

using linear_vxr::callBuiltin;
using linear_vxr::finiteOrZero;
using linear_vxr::inRange;
using linear_vxr::kHiddenMouse;
using linear_vxr::truth;
namespace str = linear_vxr::str;

namespace {

// The window sizes of the five size buttons, as factors of the base size.
constexpr double kZoomSteps[] = {0.5, 0.75, 1, 1.25, 1.5};
constexpr int kZoomStepCount = int(sizeof(kZoomSteps) / sizeof(kZoomSteps[0]));

// The right end of the box's text, as far inside the box's right side as the text starts
// inside its left.
double textRight(const LinearVXR_Program& p) { return p.abox_x + p.abox_wd - 24 * p.r; }

// Every text of the box is clipped to it, also where the box has shrunk to a small window.
void drawAt(LinearVXR_Program& p, double text, double x, double y) {
  p.gfx_x = finiteOrZero(x);
  p.gfx_y = finiteOrZero(y);
  p.drawStringClipped(text, textRight(p), p.abox_y + p.abox_ht);
}

// Where a text too long for room breaks onto a second line: at the last blank whose first
// line fits, preferring the end of a sentence; 0 when no blank lets the first line fit. The
// first lines are measured in the current font through the working string.
double lineBreak(LinearVXR_Program& p, double text, double work, double room) {
  const double length = jsfx::strlen(&p, &text);
  double fitting = 0, sentence = 0;
  for (double i = 1; i < length; ++i) {
    if (callBuiltin(jsfx::str_getchar, &p, {text, i}) != ' ') continue;
    double dest = work, source = text, count = i;
    jsfx::strncpy(&p, &dest, &source, &count);
    p.measureString(work);
    if (p.tw > room) break;
    fitting = i;
    if (callBuiltin(jsfx::str_getchar, &p, {text, i - 1}) == '.') sentence = i;
  }
  return sentence > 0 ? sentence : fitting;
}

// The size row's note where the host sizes the window (font 5): on one line when it fits
// between the row's start and the box's text edge, else on two lines centred on the row.
// zk_l, the size buttons' caption, is free for the broken text: no buttons are drawn then.
void drawSizeNote(LinearVXR_Program& p, double text) {
  p.selectFont(5);
  p.setColour(p.tk_cdim);
  double shown = text, lines = 1;
  p.measureString(text);
  if (p.alang_x + p.tw > textRight(p)) {
    const double at = lineBreak(p, text, str::kZkL, textRight(p) - p.alang_x);
    if (at > 0) {
      p.copyString(str::kZkL, text);
      callBuiltin(jsfx::str_setchar, &p, {str::kZkL, at, '\n'});
      shown = str::kZkL;
      lines = 2;
    }
  }
  p.measureString(str::literal(str::kLitLineHeightProbe));
  drawAt(p, shown, p.alang_x, p.asize_y + std::floor((p.alang_h - lines * p.th) / 2));
}

// A language or size button: the selected one lit, the hovered one highlighted.
void drawChoiceButton(LinearVXR_Program& p, double x, double y, double w, bool selected, bool hot,
                      double caption) {
  p.setColour(selected ? p.tk_acc : hot ? p.tk_keyhot : p.tk_key);
  p.fillRoundRect(x, y, w, p.alang_h, 3 * p.r);
  p.setColour(selected ? p.tk_litink : hot ? p.tk_keytxthot : p.tk_keytxt);
  p.drawCentredText(caption, x, y, w, p.alang_h);
}

// A row label, right-aligned 12u left of the row's first button and centred on its height.
void drawRowLabel(LinearVXR_Program& p, double text, double rowY) {
  p.selectFont(11);
  p.setColour(p.tk_cdim);
  p.measureString(text);
  drawAt(p, text, p.alang_x - 12 * p.r - p.tw, rowY + std::floor((p.alang_h - p.th) / 2));
}

double languageButtonX(const LinearVXR_Program& p, int i) {
  return p.alang_x + i * (6 * p.r + p.alang_w);
}

double sizeButtonX(const LinearVXR_Program& p, int i) { return p.alang_x + i * (6 * p.r + p.asw); }

}  // namespace

void LinearVXR_Program::layoutAboutBox() {
  abox_wd = finiteOrZero(std::fmin(gfx_w - 2 * pad, 560 * r));
  abox_ht = finiteOrZero(std::fmin(gfx_h - 2 * pad, 320 * r));
  abox_x = finiteOrZero(std::floor(std::fmax(pad, (gfx_w - abox_wd) / 2)));
  abox_y = finiteOrZero(std::floor(std::fmax(pad, (gfx_h - abox_ht) / 2)));
  ax_ = finiteOrZero(abox_x + 24 * r);
  ay_ = finiteOrZero(abox_y + 20 * r);
  alang_x = finiteOrZero(abox_x + 150 * r);
  alang_y = finiteOrZero(abox_y + abox_ht - 96 * r);
  alang_w = finiteOrZero(80 * r);
  alang_h = finiteOrZero(22 * r);
  asize_y = finiteOrZero(alang_y + 30 * r);
  asw = finiteOrZero(52 * r);
}

void LinearVXR_Program::aboutBoxInput() {
  if (!truth(show_about)) {
    // The name and the plate around it open the box.
    if (truth(press) && my < head_h && inRange(mx, pad - 5 * r, title_x1) && !truth(pm_open)) {
      show_about = 1;
      press = 0;
    }
    return;
  }

  alang_hot = -1;
  if (inRange(my, alang_y, alang_y + alang_h))
    for (int i = 0; i < 2; ++i)
      if (inRange(mx, languageButtonX(*this, i), languageButtonX(*this, i) + alang_w))
        alang_hot = i;
  asize_hot = -1;
  asite_hot = 0;
  // A host that sizes the window itself gets neither size buttons nor a web-page link.
  if (truth(gfx_host_resize)) {
    if (inRange(my, asize_y, asize_y + alang_h))
      for (int i = 0; i < kZoomStepCount; ++i)
        if (inRange(mx, sizeButtonX(*this, i), sizeButtonX(*this, i) + asw)) asize_hot = i;
    // The web-page line as it was measured when the box was last drawn.
    asite_hot =
        inRange(mx, asite_x, asite_x + asite_w) && inRange(my, asite_y, asite_y + asite_h) ? 1 : 0;
  }

  // A press on anything but a button or the web-page line closes the box.
  if (truth(press)) {
    if (alang_hot >= 0)
      help_lang = alang_hot;
    else if (asize_hot >= 0)
      gfx_zoom_req = kZoomSteps[int(asize_hot)];
    else if (truth(asite_hot))
      gfx_site_req = 1;
    else
      show_about = 0;
  }
  // Nothing behind the box sees the mouse while it is open.
  press = 0;
  my = mx = kHiddenMouse;
  mouse_wheel = 0;
}

void LinearVXR_Program::drawAboutBox() {
  setColourAlpha(0x000000, 0.62);
  callBuiltin(jsfx::gfx_rect, this, {0, 0, gfx_w, gfx_h});
  setColour(tk_head);
  fillRoundRect(abox_x, abox_y, abox_wd, abox_ht, 8 * r);
  setColour(tk_acc);
  callBuiltin(jsfx::gfx_roundrect, this, {abox_x, abox_y, abox_wd - 1, abox_ht - 1, 8 * r, 1});

  // Name and version on one line. lo_ver is rewritten by @init, which can run on the audio
  // thread at a playback start; gfx_drawstr copies it under the program's string lock.
  ax_ = finiteOrZero(abox_x + 24 * r);
  ay_ = finiteOrZero(abox_y + 20 * r);
  selectFont(1);
  setColour(truth(th_style) ? tk_ctext : tk_title);
  drawAt(*this, str::literal(str::kLitTitle), ax_, ay_);
  selectFont(4);
  setColour(tk_acc);
  drawAt(*this, str::kLoVer, gfx_x + 8 * r, ay_ + 4 * r);

  selectFont(7);
  setColour(tk_ctext);
  drawAt(*this, textInHelpLanguage(str::kLitAboutTagline), ax_, ay_ + 34 * r);
  drawAt(*this, str::literal(str::kLitMakerLines), ax_, ay_ + 60 * r);
  drawAt(*this, str::literal(str::kLitMakerLines + 1), ax_, ay_ + 78 * r);

  // The web-page line, measured for the next frames' hit test; underlined while hovered.
  const double site = str::literal(str::kLitMakerLines + 2);
  asite_x = ax_;
  asite_y = finiteOrZero(ay_ + 100 * r);
  double handle = site;
  jsfx::gfx_measurestr(this, &handle, &asite_w, &asite_h);
  setColour(tk_acc);
  drawAt(*this, site, asite_x, asite_y);
  if (truth(asite_hot))
    callBuiltin(jsfx::gfx_line, this,
                {asite_x, asite_y + asite_h, asite_x + asite_w - 1, asite_y + asite_h});

  setColour(tk_ctext);
  drawAt(*this, str::literal(str::kLitMakerLines + 3), ax_, ay_ + 122 * r);
  drawAt(*this, str::literal(str::kLitMakerLines + 4), ax_, ay_ + 140 * r);

  drawRowLabel(*this, textInHelpLanguage(str::kLitHelpLanguage), alang_y);
  const int language = truth(help_lang) ? 1 : 0;
  for (int i = 0; i < 2; ++i)
    drawChoiceButton(*this, languageButtonX(*this, i), alang_y, alang_w, i == language,
                     int(alang_hot) == i, str::literal(str::kLitLanguageNames + i));

  drawRowLabel(*this, textInHelpLanguage(str::kLitWindowSize), asize_y);
  if (truth(gfx_host_resize)) {
    // The size in force is the editor's zoom without the display's scale.
    const double size = gfx_zoom / std::fmax(1, gfx_zoom_os);
    for (int i = 0; i < kZoomStepCount; ++i) {
      zk_ = kZoomSteps[i];
      formatString(str::kZkL, str::literal(str::kLitZoomPercent), zk_ * 100);
      drawChoiceButton(*this, sizeButtonX(*this, i), asize_y, asw, std::fabs(size - zk_) < 0.015,
                       int(asize_hot) == i, str::kZkL);
    }
  } else {
    drawSizeNote(*this, textInHelpLanguage(str::kLitHostSizesWindow));
  }

  selectFont(5);
  setColour(tk_cdim);
  drawAt(*this,
         textInHelpLanguage(truth(gfx_host_resize) ? str::kLitClickElsewhereToClose
                                                      : str::kLitClickAnywhereToClose),
         ax_, abox_y + abox_ht - 24 * r);
}
