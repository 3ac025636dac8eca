// The text built-ins and the context's text operations behind them.
#include "jsfx/gfx/text_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "jsfx/builtins/format_locale.h"
#include "jsfx/gfx/gfx_context.h"
#include "jsfx/gfx/text_lines.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"
#include "jsfx/string_edit.h"

namespace jsfx {

namespace {

constexpr char kBadString[] = "<bad string>";

// floor followed by a plain conversion: values outside the int range (and NaN) give the int
// minimum, which places text far off every target.
int32_t floorToInt(double x) {
  const double f = std::floor(x);
  if (!(f >= -2147483648.0 && f < 2147483648.0)) return INT32_MIN;
  return int32_t(f);
}

// trunc with the same rule.
int32_t truncToInt(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
  return int32_t(x);
}

// Copies the string of a handle (or "<bad string>") out of the program's tables, so that no
// string lock is held while drawing. false when no memory is left.
bool copyHandleText(const Program& program, double handle, std::string* out) {
  try {
    if (!copyString(&program, handle, out)) out->assign(kBadString);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

double GfxContext::drawStringHandle(Program& program, double** args, int argc, int mode) {
  std::string text;
  if (!copyHandleText(program, *args[0], &text)) return 0;
  drawText(program, text.data(), text.size(), args + 1, argc - 1, mode);
  return 0;
}

void GfxContext::drawText(Program& program, const char* text, size_t length, double** extra,
                          int extraCount, int mode) {
  draw::Bitmap* target = targetBitmap(program.gfx_dest, true);
  if (!target || length == 0) return;
  if (mode == kTextMeasure) {
    double w = 0, h = 0;
    drawTextLines(target->view(), {0, 0, 0, 0}, currentFont(), text, length, 0, 0, 0, 0,
                  nullptr, &w, &h);
    if (extraCount >= 2) *extra[0] = w, *extra[1] = h;
    return;
  }
  flushHq();
  font::Rect box{floorToInt(program.gfx_x), floorToInt(program.gfx_y), 0, 0};
  unsigned flags = font::kNoClip;
  if (extraCount >= 3) {
    flags = unsigned(truncToInt(*extra[0])) & kTextPlacementMask;
    box.right = truncToInt(*extra[1]);
    box.bottom = truncToInt(*extra[2]);
  }
  markDrawn(target, program);
  double y = program.gfx_y;
  program.gfx_x = drawTextLines(target->view(), box, currentFont(), text, length,
                                currentColor(program), gfxBlendMode(program),
                                float(program.gfx_a), flags, &y, nullptr, nullptr);
  program.gfx_y = y;
}

double gfx_setfont(Program* p, int argc, double** args) {
  if (!p->gfxContext) return 0;
  traceGfxCall("gfx_setfont", argc, args, *p);
  return p->gfxContext->setFont(*p, argc, args);
}

double gfx_drawstr(Program* p, int argc, double** args) {
  if (argc <= 0) return 0;
  observeGfxCall("gfx_drawstr", argc, args, *p);
  if (gfxTraceEnabled()) {
    std::string text;
    try {
      if (!copyString(p, *args[0], &text)) text = "?";
    } catch (...) {  // out of memory: the text is left out
    }
    std::fprintf(stderr, "gfx_drawstr '%s' ", text.c_str());
    try {  // the call's own line; the observer has seen the call already
      std::fputs(gfxTraceLine("", argc, args, *p).c_str(), stderr);
    } catch (...) {  // out of memory: the line is skipped
    }
  }
  GfxContext* context = p->gfxContext;
  if (!context) return 0;
  if (!context->openCache) {
    context->drawStringHandle(*p, args, argc, GfxContext::kTextDraw);
    return *args[0];
  }
  // A recording keeps the call with its text, but the text is drawn in any case (so that the
  // pen moves) and its bounds are recorded once drawn.
  std::string text;
  if (!copyHandleText(*p, *args[0], &text)) return 0;
  context->offerToRecording(*p, kCallDrawStr, argc, args, &text);
  context->drawText(*p, text.data(), text.size(), args + 1, argc - 1, GfxContext::kTextDraw);
  context->cacheTextBounds(*p, text.data(), text.size());
  return *args[0];
}

double* gfx_measurestr(Program* p, double* str, double* w, double* h) {
  GfxContext* context = p->gfxContext;
  if (!context) return str;
  double* extra[2] = {w, h};
  double* observed[3] = {str, w, h};
  observeGfxCall("gfx_measurestr", 3, observed, *p);
  std::string text;
  if (!copyHandleText(*p, *str, &text)) return str;
  context->drawText(*p, text.data(), text.size(), extra, 2, GfxContext::kTextMeasure);
  return str;
}

double* gfx_drawnumber(Program* p, double* n, double* ndigits) {
  GfxContext* context = p->gfxContext;
  if (!context) return n;
  double* args[2] = {n, ndigits};
  observeGfxCall("gfx_drawnumber", 2, args, *p);
  if (context->openCache) context->offerToRecording(*p, kCallDrawNumber, 2, args);
  draw::Bitmap* target = context->targetBitmap(p->gfx_dest, true);
  if (!target) return n;
  context->flushHq();
  context->markDrawn(target, *p);
  const int digits = std::min(std::max(toIntSaturated(*ndigits + 0.5), 0), 16);
  char text[512];
  int length;
  {
    const CLocaleScope cLocale;  // "2.5" whatever locale the host set
    length = std::snprintf(text, sizeof text, "%.*f", digits, *n);
  }
  if (length <= 0) return n;
  const font::Rect box{floorToInt(p->gfx_x), floorToInt(p->gfx_y), 0, 0};
  p->gfx_x = drawTextLines(target->view(), box, context->currentFont(), text,
                           std::min(size_t(length), sizeof text - 1),
                           GfxContext::currentColor(*p), gfxBlendMode(*p), float(p->gfx_a),
                           font::kNoClip, nullptr, nullptr, nullptr);
  if (context->openCache)
    context->cacheTextBounds(*p, text, std::min(size_t(length), sizeof text - 1));
  return n;
}

}  // namespace jsfx
