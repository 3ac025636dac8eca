// The formatting engine: walks the format, accepts only whitelisted conversion
// specifications and hands numbers and strings to the C library one field at a time.
//
// The C library is given bounded widths and precisions. A number field keeps at most 63
// characters, and widths above 2000 or precisions above 1100 cannot change those (a double's
// exact expansion has fewer than 1100 digits, and the field is wider than its content by more
// than 63), so they are lowered to those bounds instead of letting the library pad or compute
// for seconds. String fields are rebuilt the same way against the room left in the buffer.
// A width or precision above INT_MAX is refused by the C library: that field stays empty.

#include "jsfx/builtins/format.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "jsfx/builtins/format_locale.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"

namespace jsfx {
namespace {

constexpr int kMaxModifiers = 125;
constexpr int kNumberFieldChars = 63;
constexpr int64_t kNumberWidthBound = 2000;
constexpr int64_t kNumberPrecisionBound = 1100;
// Output limits of string fields: copied bytes may fill the buffer to kStringOutputLimit,
// the C library's path keeps one byte of that for its terminator.
constexpr int kStringOutputLimit = kFormatBufferSize - 2;

enum class Kind { Integer, Float, String, Byte, MultiChar };

bool conversionKind(unsigned char c, Kind* kind) {
  switch (c) {
    case 'd': case 'i': case 'u': case 'x': case 'X': *kind = Kind::Integer; return true;
    case 'e': case 'E': case 'f': case 'g': case 'G': *kind = Kind::Float; return true;
    case 's': case 'S': *kind = Kind::String; return true;
    case 'c': *kind = Kind::Byte; return true;
    case 'C': *kind = Kind::MultiChar; return true;
    default: return false;
  }
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isFlag(unsigned char c) { return c == '+' || c == '-' || c == ' '; }

// The modifier bytes of one specification, split the way the C library reads them:
// [flag][zeros][width][.precision]. Only the form ".<flag>..." does not fit; the library
// prints that one back as text, so it is passed on unchanged.
struct Modifiers {
  const unsigned char* begin = nullptr;
  int count = 0;
  bool plainShape = true;
  unsigned char flag = 0;
  bool zeroFlag = false;
  int64_t width = -1;      // -1: none
  bool hasPrecision = false;
  int64_t precision = 0;
  bool overflow = false;   // a number the C library refuses (above INT_MAX)
};

// Reads decimal digits from *p while they last, saturating just above INT_MAX.
int64_t readNumber(const unsigned char** p, const unsigned char* end) {
  int64_t v = 0;
  while (*p < end && isDigit(**p)) {
    v = v * 10 + (**p - '0');
    if (v > int64_t(INT_MAX) + 1) v = int64_t(INT_MAX) + 1;
    ++*p;
  }
  return v;
}

void splitModifiers(Modifiers* m) {
  const unsigned char* p = m->begin;
  const unsigned char* end = m->begin + m->count;
  if (m->count >= 2 && p[0] == '.' && isFlag(p[1])) {
    m->plainShape = false;
    return;
  }
  if (p < end && isFlag(*p)) m->flag = *p++;
  while (p < end && *p == '0') {
    m->zeroFlag = true;
    ++p;
  }
  if (p < end && isDigit(*p)) m->width = readNumber(&p, end);
  if (p < end && *p == '.') {
    ++p;
    m->hasPrecision = true;
    m->precision = readNumber(&p, end);
  }
  m->overflow = m->width > INT_MAX || m->precision > INT_MAX;
}

// Writes "%[flag][0][width][.precision]<letter>" into spec (at least 48 bytes).
void buildSpec(char* spec, const Modifiers& m, int64_t width, bool hasPrecision,
               int64_t precision, char letter) {
  char* s = spec;
  *s++ = '%';
  if (m.flag) *s++ = char(m.flag);
  if (m.zeroFlag) *s++ = '0';
  if (width > 0) s += std::snprintf(s, 16, "%lld", static_cast<long long>(width));
  if (hasPrecision) {
    *s++ = '.';
    s += std::snprintf(s, 16, "%lld", static_cast<long long>(precision));
  }
  *s++ = letter;
  *s = '\0';
}

// The raw specification "%<modifiers><letter>" as written (fits: at most 125 modifiers).
void rawSpec(char* spec, const Modifiers& m, char letter) {
  spec[0] = '%';
  std::memcpy(spec + 1, m.begin, size_t(m.count));
  spec[1 + m.count] = letter;
  spec[2 + m.count] = '\0';
}

int clampField(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

// A number field: at most 63 characters at out.
int formatNumber(char* out, const Modifiers& m, unsigned char letter, Kind kind, double value) {
  char spec[128];
  if (m.plainShape) {
    if (m.overflow) return 0;
    const int64_t w = m.width < kNumberWidthBound ? m.width : kNumberWidthBound;
    const int64_t pr = m.precision < kNumberPrecisionBound ? m.precision : kNumberPrecisionBound;
    buildSpec(spec, m, w, m.hasPrecision, pr, char(letter));
  } else {
    rawSpec(spec, m, char(letter));
  }
  char field[kNumberFieldChars + 1];
  const int n = kind == Kind::Integer ? std::snprintf(field, sizeof field, spec, toIntSaturated(value))
                                      : std::snprintf(field, sizeof field, spec, value);
  const int len = clampField(n, kNumberFieldChars);
  std::memcpy(out, field, size_t(len));
  return len;
}

// A string field with modifiers, written at out where room bytes (terminator included) are
// left. Width and precision are rebuilt so that the visible part is the same as with the
// values written, but the library never handles more than about twice the room.
int formatStringField(char* out, int room, const Modifiers& m, const std::string& s) {
  char spec[128];
  const int visible = room - 1;
  if (m.plainShape) {
    if (m.overflow) return 0;
    const void* zero = std::memchr(s.data(), 0, s.size());
    int64_t length = zero ? static_cast<const char*>(zero) - s.data() : int64_t(s.size());
    if (m.hasPrecision && m.precision < length) length = m.precision;
    const int64_t shown = length < visible ? length : visible;
    int64_t pad = m.width > length ? m.width - length : 0;
    if (pad > visible) pad = visible;
    buildSpec(spec, m, shown + pad, true, shown, 's');
  } else {
    rawSpec(spec, m, 's');
  }
  return clampField(std::snprintf(out, size_t(room), spec, s.c_str()), visible);
}

// "C": the bytes of a multi-character constant, most significant non-zero byte first.
int formatMultiChar(char* out, double value) {
  if (!(value > 0.0)) {
    out[0] = ' ';
    return 1;
  }
  if (value >= 4294967295.0) {
    std::memset(out, 0xFF, 4);
    return 4;
  }
  const uint32_t v = static_cast<uint32_t>(value);
  int top = 3;
  while (top > 0 && ((v >> (8 * top)) & 0xFF) == 0) --top;
  int len = 0;
  for (int i = top; i >= 0; --i) {
    const unsigned char b = (v >> (8 * i)) & 0xFF;
    out[len++] = b ? char(b) : ' ';
  }
  return len;
}

}  // namespace

int formatToBuffer(const Program* program, const char* format, const char* formatEnd,
                   char* buffer, int valueCount, double* const* values) {
  if (format == nullptr) return -1;
  const auto* f = reinterpret_cast<const unsigned char*>(format);
  const auto* end = formatEnd ? reinterpret_cast<const unsigned char*>(formatEnd)
                              : f + std::strlen(format);
  CLocaleScope cLocale;
  int out = 0;
  int nextValue = 0;
  while (f < end && out < kFormatOutputMark) {
    if (*f != '%') {
      buffer[out++] = char(*f++);
      continue;
    }
    if (f + 1 < end && f[1] == '%') {
      buffer[out++] = '%';
      f += 2;
      continue;
    }
    // A conversion specification: modifiers up to the conversion letter.
    Modifiers m;
    m.begin = ++f;
    bool sawDigit = false, sawFlag = false, sawDot = false;
    Kind kind;
    for (;;) {
      if (f == end) return -1;
      const unsigned char c = *f;
      if (conversionKind(c, &kind)) break;
      if (++m.count > kMaxModifiers) return -1;
      if (isDigit(c)) {
        sawDigit = true;
      } else if (c == '.') {
        if (sawDot) return -1;
        sawDot = true;
      } else if (isFlag(c)) {
        if (sawDigit || sawFlag) return -1;
        sawFlag = true;
      } else {
        return -1;
      }
      ++f;
    }
    const unsigned char letter = *f++;
    const double* ref = nextValue < valueCount && values ? values[nextValue] : nullptr;
    const double value = ref ? *ref : 0.0;
    ++nextValue;
    splitModifiers(&m);

    char* at = buffer + out;
    switch (kind) {
      case Kind::Integer:
      case Kind::Float: out += formatNumber(at, m, letter, kind, value); break;
      case Kind::Byte: buffer[out++] = char(toIntSaturated(value) & 0xFF); break;
      case Kind::MultiChar: out += formatMultiChar(at, value); break;
      case Kind::String: {
        static const std::string kNone;
        const std::string* s = program ? program->readString(value) : nullptr;
        if (m.count == 0) {
          if (s) {
            const size_t room = size_t(kStringOutputLimit - out);
            const size_t n = s->size() < room ? s->size() : room;
            std::memcpy(at, s->data(), n);
            out += int(n);
          }
        } else {
          out += formatStringField(at, kStringOutputLimit - out, m, s ? *s : kNone);
        }
        break;
      }
    }
  }
  return out;
}

int formatString(const Program* program, const char* format, const char* formatEnd,
                 std::string* output, int valueCount, double* const* values) {
  char buffer[kFormatBufferSize];
  const int n = formatToBuffer(program, format, formatEnd, buffer, valueCount, values);
  if (n >= 0 && output) output->assign(buffer, size_t(n));
  return n;
}

}  // namespace jsfx
