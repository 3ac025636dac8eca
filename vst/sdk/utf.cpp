// UTF-8 <-> UTF-16 conversion.

#include "vst/sdk/utf.h"

#include <cstdint>

namespace jsfx::vst3 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i] and advances i; malformed input yields U+FFFD and skips
// the bytes that cannot start or continue a valid sequence.
char32_t decodeUtf8(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  // i is moved past the lead at once, so a bad lead consumes exactly one byte.
  const uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  char32_t minimum;
  // C0 and C1 could only start overlong two-byte forms, so the range starts at C2; F5 and up would
  // go past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;  // a continuation byte, an overlong lead or beyond U+10FFFF
  }
  for (int k = 0; k < extra; ++k) {
    // A missing or non-continuation byte is not consumed: decoding resumes at it, so it can begin
    // the next character.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (byte(i) & 0x3F);
    ++i;
  }
  // minimum rejects overlong forms such as E0 80 80; the other tests reject code points past
  // U+10FFFF and surrogates, which UTF-8 may not carry.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    // E.g. U+1F600: minus 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // One UTF-16 unit per input byte is the most the output can need.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) appendUtf16(out, decodeUtf8(text, i));
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // A high surrogate joins only with a low one right after it: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t maxUnits) {
  if (text == nullptr) return std::string();
  size_t n = 0;
  while (n < maxUnits && text[n] != 0) ++n;
  return utf16ToUtf8(std::u16string_view(text, n));
}

void copyUtf8ToField(std::string_view text, char16_t* field, size_t fieldUnits) {
  if (field == nullptr || fieldUnits == 0) return;
  size_t used = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = decodeUtf8(text, i);
    const size_t need = cp < 0x10000 ? 1 : 2;
    // One unit is always kept for the terminator: with fieldUnits 4, "a" plus an emoji needs 3
    // units and fits, while "abcd" stops after "abc".
    if (used + need > fieldUnits - 1) break;
    if (need == 1) {
      field[used++] = static_cast<char16_t>(cp);
    } else {
      field[used++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      field[used++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  // used is at most fieldUnits - 1 here, so the terminator always fits.
  field[used] = 0;
}

}  // namespace jsfx::vst3
