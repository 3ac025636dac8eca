// The string built-ins. Each holds the program's StringAccess while it touches any string,
// and only for as long as it does (printf writes its output after releasing it). Built-ins
// that write a string go through editString, so no allocation happens under the lock.

#include "jsfx/builtins/strings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "jsfx/builtins/format.h"
#include "jsfx/builtins/strings_ascii.h"
#include "jsfx/builtins/wildcard.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"
#include "jsfx/string_edit.h"

namespace jsfx {
namespace {

constexpr size_t kGrowthLimit = size_t(kStringGrowthLimit);

double argument(int argc, double** argv, int i) {
  return i < argc && argv[i] ? *argv[i] : 0.0;
}

// The value a "dest" result hands back.
double valueOf(const double* v) { return v ? *v : 0.0; }

// A position argument: converted, and counted from the end when the number is negative.
int64_t position(double pos, size_t length) {
  int64_t i = toIntSaturated(pos);
  if (pos < 0.0) i += int64_t(length);
  return i;
}

// Compares up to the first zero byte of either string, bytes as unsigned values.
int compareBytes(const char* a, const char* b, bool foldCase) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    const int cx = foldCase ? asciiLower(*x) : *x;
    const int cy = foldCase ? asciiLower(*y) : *y;
    if (cx != cy || cx == 0) return cx - cy;
  }
}

double compare(Program* p, double* a, double* b, bool foldCase) {
  if (!a || !b) return 0.0;
  StringAccess access(p);
  const std::string* sa = p->readString(*a);
  const std::string* sb = p->readString(*b);
  return compareBytes(sa ? sa->c_str() : "", sb ? sb->c_str() : "", foldCase);
}

// strcat and strncat: appends src (its first limit bytes when limit > 0 and shorter).
double append(Program* p, double* dest, double* src, int32_t limit) {
  if (!dest || !src) return valueOf(dest);
  const double from = *src;
  // The bytes to append, 0 when nothing is.
  const auto appended = [p, from, limit](const std::string& d) -> size_t {
    const std::string* s = p->readString(from);
    if (!s || d.size() > kGrowthLimit) return 0;
    return limit > 0 && size_t(limit) < s->size() ? size_t(limit) : s->size();
  };
  editString(
      p, *dest, [&](const std::string& d) { return d.size() + appended(d); },
      [&](std::string& d) {
        if (const size_t n = appended(d)) d.append(*p->readString(from), 0, n);  // d may be src
      });
  return *dest;
}

double matchBuiltin(Program* p, int argc, double** argv, bool ignoreCase) {
  if (argc < 2 || !argv[0] || !argv[1]) return 0.0;
  StringAccess access(p);
  const std::string* pattern = p->readString(*argv[0]);
  const std::string* text = p->readString(*argv[1]);
  if (!pattern || !text) return 0.0;
  return wildcardMatch(pattern->data(), pattern->data() + pattern->size(), text->data(),
                       text->data() + text->size(), ignoreCase)
             ? 1.0
             : 0.0;
}

}  // namespace

double strlen(Program* p, double* str) {
  if (!str) return 0.0;
  StringAccess access(p);
  const std::string* s = p->readString(*str);
  return s ? double(s->size()) : 0.0;
}

double strcpy(Program* p, double* dest, double* src) {
  if (!dest || !src) return valueOf(dest);
  const double from = *src;
  editString(
      p, *dest,
      [p, from](const std::string& d) {
        const std::string* s = p->readString(from);
        return s ? s->size() : d.size();
      },
      [p, from](std::string& d) {
        const std::string* s = p->readString(from);
        if (s && &d != s) d = *s;
      });
  return *dest;
}

double strcat(Program* p, double* dest, double* src) { return append(p, dest, src, 0); }

double strncat(Program* p, double* dest, double* src, double* maxlen) {
  const double m = maxlen ? *maxlen : 0.0;
  return append(p, dest, src, m > 0.0 ? toIntSaturated(m) : 0);
}

double strncpy(Program* p, double* dest, double* src, double* maxlen) {
  if (!dest || !src) return valueOf(dest);
  // A limit only when maxlen is given and not below 0 (NaN is no limit either).
  const bool limited = maxlen && *maxlen >= 0.0;
  const size_t m = limited ? size_t(toIntSaturated(*maxlen)) : 0;
  const double from = *src;
  // The length dest ends with: src cut to m, or dest itself cut to m when they are one.
  const auto copied = [p, from, limited, m](const std::string& d) {
    const std::string* s = p->readString(from);
    if (!s) return d.size();
    if (&d == s) return limited && m < d.size() ? m : d.size();
    return limited && m > 0 && m < s->size() ? m : s->size();
  };
  editString(p, *dest, copied, [&](std::string& d) {
    const std::string* s = p->readString(from);
    if (!s) return;
    if (&d == s) d.resize(copied(d));
    else d.assign(*s, 0, copied(d));
  });
  return *dest;
}

double strcpy_substr(Program* p, int argc, double** argv) {
  if (argc < 3 || !argv[0]) return 0.0;
  const double dest = *argv[0];
  if (!argv[1]) return dest;
  const double from = *argv[1];
  const int32_t offset = toIntSaturated(argument(argc, argv, 2));
  const bool hasMaximum = argc >= 4;
  const int32_t maximum = toIntSaturated(argument(argc, argv, 3));
  // The part of src taken, as {offset, count}; count 0 when nothing is.
  struct Part {
    size_t offset, count;
  };
  const auto part = [&](const std::string& s) -> Part {
    const int64_t n = int64_t(s.size());
    int64_t o = offset;
    if (o < 0) o = o + n < 0 ? 0 : o + n;
    int64_t c = n - o;
    if (hasMaximum) {
      if (maximum < 0) c += maximum;
      else if (maximum < c) c = maximum;
    }
    if (c < 1 || o >= n) return {0, 0};
    return {size_t(o), size_t(c)};
  };
  editString(
      p, dest,
      [&](const std::string& d) {
        const std::string* s = p->readString(from);
        return s ? part(*s).count : d.size();
      },
      [&](std::string& d) {
        const std::string* s = p->readString(from);
        if (!s) return;
        const Part taken = part(*s);
        if (taken.count == 0) {
          d.clear();
        } else if (&d == s) {
          d.erase(0, taken.offset);
          d.resize(taken.count);
        } else {
          d.assign(*s, taken.offset, taken.count);
        }
      });
  return dest;
}

double str_getchar(Program* p, int argc, double** argv) {
  // The typed forms (a third argument) are not supported.
  if (argc != 2 || !argv[0]) return 0.0;
  const double pos = argument(argc, argv, 1);
  StringAccess access(p);
  const std::string* s = p->readString(*argv[0]);
  if (!s) return 0.0;
  const int64_t i = position(pos, s->size());
  if (i < 0 || i >= int64_t(s->size())) return 0.0;
  return double(static_cast<unsigned char>((*s)[size_t(i)]));
}

double str_setchar(Program* p, int argc, double** argv) {
  if ((argc != 3 && argc != 4) || !argv[0]) return 0.0;
  const double dest = *argv[0];
  const double pos = argument(argc, argv, 1);
  const char byte = char(toIntSaturated(argument(argc, argv, 2)) & 0xFF);
  // Writing just past the end appends the byte.
  const auto appends = [pos](const std::string& s) {
    return position(pos, s.size()) == int64_t(s.size()) && s.size() <= kGrowthLimit;
  };
  editString(
      p, dest, [&](const std::string& s) { return s.size() + (appends(s) ? 1 : 0); },
      [&](std::string& s) {
        const int64_t i = position(pos, s.size());
        if (i >= 0 && i < int64_t(s.size())) s[size_t(i)] = byte;
        else if (appends(s)) s.push_back(byte);
      });
  return dest;
}

double str_setlen(Program* p, double* str, double* len) {
  if (!str) return 0.0;
  const int32_t n = len ? toIntSaturated(*len) : 0;
  const size_t target = n < 0 ? 0 : (size_t(n) > kGrowthLimit ? kGrowthLimit : size_t(n));
  editString(
      p, *str, [target](const std::string&) { return target; },
      [target](std::string& s) { s.resize(target, ' '); });
  return *str;
}

double strcmp(Program* p, double* a, double* b) { return compare(p, a, b, false); }
double stricmp(Program* p, double* a, double* b) { return compare(p, a, b, true); }

double sprintf(Program* p, int argc, double** argv) {
  if (argc < 2 || !argv[0]) return 0.0;
  const double dest = *argv[0];
  if (!argv[1]) return dest;
  // dest is only written once the whole output is in this buffer, so it may be the format
  // itself or one of the values without a copy of the format.
  char buffer[kFormatBufferSize];
  int n = -1;
  {
    StringAccess access(p);
    bool emptySlot = false;
    const bool writable = p->existingWritableString(dest, &emptySlot) || emptySlot;
    const std::string* format = writable ? p->readString(*argv[1]) : nullptr;
    if (format)
      n = formatToBuffer(p, format->data(), format->data() + format->size(), buffer, argc - 2,
                         argv + 2);
  }
  if (n >= 0) storeString(p, dest, buffer, size_t(n));
  return dest;
}

double printf(Program* p, int argc, double** argv) {
  if (argc < 1 || !argv[0]) return 0.0;
  char buffer[kFormatBufferSize];
  int n = -1;
  {
    StringAccess access(p);
    if (const std::string* format = p->readString(*argv[0]))
      n = formatToBuffer(p, format->data(), format->data() + format->size(), buffer, argc - 1,
                         argv + 1);
  }
  if (n > 0) {
    std::fwrite(buffer, 1, size_t(n), stdout);
    std::fflush(stdout);
  }
  return 0.0;
}

double match(Program* p, int argc, double** argv) { return matchBuiltin(p, argc, argv, false); }
double matchi(Program* p, int argc, double** argv) { return matchBuiltin(p, argc, argv, true); }

}  // namespace jsfx
