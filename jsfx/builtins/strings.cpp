// The string built-ins. Each holds the program's StringAccess while it touches any string,
// and only for as long as it does (printf writes its output after releasing it).

#include "jsfx/builtins/strings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "jsfx/builtins/format.h"
#include "jsfx/builtins/strings_ascii.h"
#include "jsfx/builtins/wildcard.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"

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
  StringAccess access(p);
  std::string* d = p->writableString(*dest);
  const std::string* s = p->readString(*src);
  if (!d || !s || d->size() > kGrowthLimit) return *dest;
  size_t n = s->size();
  if (limit > 0 && size_t(limit) < n) n = size_t(limit);
  d->append(*s, 0, n);  // std::string::append copes with d == s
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
  StringAccess access(p);
  std::string* d = p->writableString(*dest);
  const std::string* s = p->readString(*src);
  if (d && s && d != s) *d = *s;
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
  StringAccess access(p);
  std::string* d = p->writableString(*dest);
  const std::string* s = p->readString(*src);
  if (!d || !s) return *dest;
  if (d == s) {
    if (limited && m < d->size()) d->resize(m);
  } else if (limited && m > 0 && m < s->size()) {
    d->assign(*s, 0, m);
  } else {
    *d = *s;
  }
  return *dest;
}

double strcpy_substr(Program* p, int argc, double** argv) {
  if (argc < 3 || !argv[0]) return 0.0;
  const double dest = *argv[0];
  StringAccess access(p);
  std::string* d = p->writableString(dest);
  const std::string* s = argv[1] ? p->readString(*argv[1]) : nullptr;
  if (!d || !s) return dest;
  const int64_t n = int64_t(s->size());
  int64_t o = toIntSaturated(argument(argc, argv, 2));
  if (o < 0) o = o + n < 0 ? 0 : o + n;
  int64_t c = n - o;
  if (argc >= 4) {
    const int64_t m = toIntSaturated(argument(argc, argv, 3));
    if (m < 0) c += m;
    else if (m < c) c = m;
  }
  if (c < 1 || o >= n) {
    d->clear();
  } else if (d == s) {
    d->erase(0, size_t(o));
    d->resize(size_t(c));
  } else {
    d->assign(*s, size_t(o), size_t(c));
  }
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
  StringAccess access(p);
  std::string* s = p->writableString(dest);
  if (!s) return dest;
  const int64_t i = position(pos, s->size());
  if (i >= 0 && i < int64_t(s->size())) (*s)[size_t(i)] = byte;
  else if (i == int64_t(s->size()) && s->size() <= kGrowthLimit) s->push_back(byte);
  return dest;
}

double str_setlen(Program* p, double* str, double* len) {
  if (!str) return 0.0;
  const int32_t n = len ? toIntSaturated(*len) : 0;
  const size_t target = n < 0 ? 0 : (size_t(n) > kGrowthLimit ? kGrowthLimit : size_t(n));
  StringAccess access(p);
  if (std::string* s = p->writableString(*str)) s->resize(target, ' ');
  return *str;
}

double strcmp(Program* p, double* a, double* b) { return compare(p, a, b, false); }
double stricmp(Program* p, double* a, double* b) { return compare(p, a, b, true); }

double sprintf(Program* p, int argc, double** argv) {
  if (argc < 2 || !argv[0]) return 0.0;
  const double dest = *argv[0];
  StringAccess access(p);
  std::string* d = p->writableString(dest);
  const std::string* format = d && argv[1] ? p->readString(*argv[1]) : nullptr;
  // dest is only written once the whole output is in formatString's own buffer, so it may
  // be the format itself or one of the values without a copy of the format.
  if (format)
    formatString(p, format->data(), format->data() + format->size(), d, argc - 2, argv + 2);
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
