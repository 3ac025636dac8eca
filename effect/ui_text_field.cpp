// A one-line text field over a UTF-8 string: caret moves by whole characters, Backspace and
// Delete, insertion of typed code points up to a byte limit, horizontal scrolling that keeps
// the caret visible, and caret placement by a click. There is no selection. The string is
// edited in place through the string built-ins; the caret and the first visible character
// persist in pt_pos and pt_view, so one field is edited at a time.

#include <cmath>

#include "effect/builtin_call.h"
#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"
#include "jsfx/builtins/strings.h"
#include "jsfx/gfx/text_builtins.h"

using linear_vxr::callBuiltin;
using linear_vxr::finiteOrZero;
using linear_vxr::inRange;
using linear_vxr::truth;
namespace str = linear_vxr::str;

namespace {

constexpr double kTail = str::named(str::k_pt_tail);
constexpr double kChar = str::named(str::k_pt_char);
constexpr double kByte = str::named(str::k_pt_byte);
constexpr double kMeasure = str::named(str::k_pt_measure);
constexpr double kVisible = str::named(str::k_pt_visible);
constexpr double kByteFormat = str::literal(str::kLitByteFormat);

// Every walk over the string stops after this many steps, whatever the string holds.
constexpr int kMaxSteps = 1048576;

// Named keys arrive as their letters packed big-endian into one number; each is accepted in
// either byte order.
constexpr double packed(const char* name) {
  double v = 0;
  for (const char* c = name; *c != 0; ++c) v = v * 256 + double(static_cast<unsigned char>(*c));
  return v;
}
constexpr double reversed(const char* name) {
  double v = 0, place = 1;
  for (const char* c = name; *c != 0; ++c, place *= 256)
    v += double(static_cast<unsigned char>(*c)) * place;
  return v;
}
bool isKey(double c, const char* name) { return c == packed(name) || c == reversed(name); }

constexpr double kBackspace = 8;
constexpr double kDeleteCode = 127;
// F1 .. F9 and the three codes after them (the packed letter f and one more byte).
constexpr double kFunctionKeysFirst = 26161, kFunctionKeysLast = 26172;

double length(LinearVXR_Program& p, double s) { return jsfx::strlen(&p, &s); }

double byteAt(LinearVXR_Program& p, double s, double position) {
  return callBuiltin(jsfx::str_getchar, &p, {s, position});
}

bool isContinuationByte(double b) { return b >= 128 && b < 192; }

void appendByte(LinearVXR_Program& p, double byte) {
  double chr = kChar;
  double tmp = kByte;
  callBuiltin(jsfx::sprintf, &p, {tmp, kByteFormat, byte});
  jsfx::strcat(&p, &chr, &tmp);
}

}  // namespace

double LinearVXR_Program::textFieldKey(double s, double c, double limit) {
  if (isKey(c, "left")) {
    pt_pos = prevCharPos(s, pt_pos);
  } else if (isKey(c, "rght")) {
    pt_pos = nextCharPos(s, pt_pos);
  } else if (isKey(c, "home")) {
    pt_pos = 0;
  } else if (isKey(c, "end")) {
    pt_pos = length(*this, s);
  } else if (c == kBackspace) {
    const double from = prevCharPos(s, pt_pos);
    deleteTextRange(s, from, pt_pos);
    pt_pos = from;
  } else if (isKey(c, "del") || c == kDeleteCode) {
    deleteTextRange(s, pt_pos, nextCharPos(s, pt_pos));
  } else if (isKey(c, "up") || (c >= kFunctionKeysFirst && c <= kFunctionKeysLast)) {
    // ignored
  } else {
    insertTypedChar(s, limit, c);
  }
  return 0;
}

double LinearVXR_Program::insertTypedChar(double s, double limit, double c) {
  const int n = c < 128 ? 1 : c < 2048 ? 2 : c < 65536 ? 3 : 4;
  const bool character = c >= 32 && c <= 0x10FFFF && c != kDeleteCode && !(c >= 0xD800 && c <= 0xDFFF);
  if (!character || !(length(*this, s) + n < limit)) return 0;
  c = std::floor(c);

  double chr = kChar;
  double empty = str::literal(str::kLitEmpty);
  jsfx::strcpy(this, &chr, &empty);
  if (n == 1) {
    appendByte(*this, c);
  } else {
    const double lead = n == 2 ? std::floor(c / 64) + 192
                        : n == 3 ? std::floor(c / 4096) + 224
                                 : std::floor(c / 262144) + 240;
    appendByte(*this, lead);
    if (n == 4) appendByte(*this, std::fmod(std::floor(c / 4096), 64) + 128);
    if (n >= 3) appendByte(*this, std::fmod(std::floor(c / 64), 64) + 128);
    appendByte(*this, std::fmod(c, 64) + 128);
  }

  double tail = kTail;
  callBuiltin(jsfx::strcpy_substr, this, {tail, s, pt_pos});
  double cut = pt_pos;
  jsfx::str_setlen(this, &s, &cut);
  jsfx::strcat(this, &s, &chr);
  jsfx::strcat(this, &s, &tail);
  pt_pos += n;
  return 0;
}

double LinearVXR_Program::deleteTextRange(double s, double from, double to) {
  double tail = kTail;
  callBuiltin(jsfx::strcpy_substr, this, {tail, s, to});
  jsfx::str_setlen(this, &s, &from);
  jsfx::strcat(this, &s, &tail);
  return 0;
}

double LinearVXR_Program::prevCharPos(double s, double p) {
  p = std::fmax(0, p - 1);
  for (int i = 0; i < kMaxSteps && p > 0 && isContinuationByte(byteAt(*this, s, p)); ++i) p -= 1;
  return p;
}

double LinearVXR_Program::nextCharPos(double s, double p) {
  const double n = length(*this, s);
  p = std::fmin(p + 1, n);
  for (int i = 0; i < kMaxSteps && p < n && isContinuationByte(byteAt(*this, s, p)); ++i) p += 1;
  return p;
}

double LinearVXR_Program::caretToEnd(double s) {
  pt_pos = length(*this, s);
  pt_view = 0;
  return 0;
}

double LinearVXR_Program::layoutTextField(double s, double x, double y, double w, double h,
                                          double innerPad, double clicked, double mouseX,
                                          double mouseY) {
  pt_fx = x;
  pt_fy = y;
  pt_fw = w;
  pt_fh = h;
  pt_pad = innerPad;
  const double inner = std::fmax(1, w - 2 * innerPad - 2);
  scrollTextField(s, inner);
  if (!truth(clicked) || !inRange(mouseX, x, x + w) || !inRange(mouseY, y, y + h)) return 0;

  // The character boundary nearest the mouse.
  const double n = length(*this, s);
  double b = pt_view, a = 0;
  for (int i = 0; i < kMaxSteps && b < n; ++i) {
    const double b2 = nextCharPos(s, b);
    const double a2 = textPrefixWidth(s, pt_view, b2);
    if (!(mouseX - x - innerPad >= (a + a2) / 2)) break;
    b = b2;
    a = a2;
  }
  pt_pos = b;
  scrollTextField(s, inner);
  return 0;
}

double LinearVXR_Program::scrollTextField(double s, double innerWidth) {
  const double n = length(*this, s);
  pt_pos = std::fmin(finiteOrZero(pt_pos), n);
  pt_view = std::fmin(finiteOrZero(pt_view), pt_pos);
  for (int i = 0; i < kMaxSteps && pt_pos > pt_view; ++i) {
    if (!(textPrefixWidth(s, pt_view, pt_pos) > innerWidth)) break;
    pt_view = nextCharPos(s, pt_view);
  }
  // Text hidden at the left comes back while the rest still fits (deleting near the end).
  for (int i = 0; i < kMaxSteps && pt_view > 0; ++i) {
    const double v = prevCharPos(s, pt_view);
    if (!(textPrefixWidth(s, v, n) <= innerWidth)) break;
    pt_view = v;
  }
  double e = pt_view;
  for (int i = 0; i < kMaxSteps && e < n; ++i) {
    const double next = nextCharPos(s, e);
    if (!(textPrefixWidth(s, pt_view, next) <= innerWidth)) break;
    e = next;
  }
  callBuiltin(jsfx::strcpy_substr, this, {kVisible, s, pt_view, e - pt_view});
  pt_caret_x = textPrefixWidth(s, pt_view, pt_pos);
  return 0;
}

// An empty range measures 0: the caret at the first visible character sits at the left edge.
double LinearVXR_Program::textPrefixWidth(double s, double from, double to) {
  if (!(to > from)) return 0;
  double measure = kMeasure;
  callBuiltin(jsfx::strcpy_substr, this, {measure, s, from, to - from});
  double w = 0, h = 0;
  jsfx::gfx_measurestr(this, &measure, &w, &h);
  return w;
}
