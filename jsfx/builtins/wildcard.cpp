// The wildcard matcher, computed as a table over (pattern position, text position).
//
// A plain backtracking search recurses once per star and can take exponential time (and a
// deep stack) on patterns such as "*a*a*a*a*b". Its answer is a pure function of the two
// positions, so the same answer comes from filling that function row by row, from the end of
// the pattern back to its start: O(pattern x text) steps and three rows of memory.

#include "jsfx/builtins/wildcard.h"

#include <cstdint>
#include <memory>
#include <new>

#include "jsfx/builtins/strings_ascii.h"

namespace jsfx {
namespace {

bool isStar(unsigned char c) { return c == '*' || c == '+'; }

// Fills row p (cells 0..n, n = text length) from the rows of the positions after p.
// next1 is row p + 1, next2 row p + 2 (either may be unused).
void fillRow(const unsigned char* pat, size_t patLen, size_t p, const unsigned char* text,
             size_t n, bool ignoreCase, const uint8_t* next1, const uint8_t* next2,
             uint8_t* row) {
  const unsigned char b = pat[p];
  if (isStar(b)) {
    const bool plus = b == '+';
    const bool lazy = p + 1 < patLen && pat[p + 1] == '?';
    const bool last = p + 1 == patLen || (lazy && p + 2 == patLen);
    if (last) {
      for (size_t t = 0; t <= n; ++t) row[t] = plus ? t < n : 1;
      return;
    }
    const uint8_t* rest = lazy ? next2 : next1;
    // acc is the OR of the rest's row over the positions a star at t may hand on to: from t
    // ("*") or t + 1 ("+") up to the end of the text, or up to the last byte when lazy.
    uint8_t acc = 0;
    for (size_t t = n + 1; t-- > 0;) {
      const bool include = !lazy || t < n;
      if (plus) {
        row[t] = t < n && acc;
        if (include) acc |= rest[t];
      } else {
        if (include) acc |= rest[t];
        row[t] = lazy ? (t < n && acc) : acc;
      }
    }
    return;
  }
  row[n] = 0;  // only a star may meet the end of the text
  for (size_t t = 0; t < n; ++t) {
    bool same = b == '?';
    if (!same) same = ignoreCase ? asciiLower(b) == asciiLower(text[t]) : b == text[t];
    row[t] = same && next1[t + 1];
  }
}

}  // namespace

bool wildcardMatch(const char* pattern, const char* patternEnd, const char* text,
                   const char* textEnd, bool ignoreCase) {
  const auto* pat = reinterpret_cast<const unsigned char*>(pattern);
  const auto* txt = reinterpret_cast<const unsigned char*>(text);
  const size_t patLen = pattern && patternEnd > pattern ? size_t(patternEnd - pattern) : 0;
  const size_t n = text && textEnd > text ? size_t(textEnd - text) : 0;

  // Without a star the pattern matches byte for byte: one pass, no table.
  bool hasStar = false;
  for (size_t i = 0; i < patLen && !hasStar; ++i) hasStar = isStar(pat[i]);
  if (!hasStar) {
    if (patLen != n) return false;
    for (size_t i = 0; i < n; ++i)
      if (pat[i] != '?' && (ignoreCase ? asciiLower(pat[i]) != asciiLower(txt[i])
                                       : pat[i] != txt[i]))
        return false;
    return true;
  }

  constexpr size_t kStackCells = 1024;
  uint8_t stackRows[3 * kStackCells];
  std::unique_ptr<uint8_t[]> heapRows;
  uint8_t* rows = stackRows;
  const size_t width = n + 1;
  if (width > kStackCells) {
    if (width > SIZE_MAX / 3) return false;
    heapRows.reset(new (std::nothrow) uint8_t[3 * width]);
    if (!heapRows) return false;
    rows = heapRows.get();
  }
  auto rowOf = [&](size_t p) { return rows + (p % 3) * width; };

  uint8_t* end = rowOf(patLen);
  for (size_t t = 0; t <= n; ++t) end[t] = t == n;
  for (size_t p = patLen; p-- > 0;) {
    const uint8_t* next1 = rowOf(p + 1);
    const uint8_t* next2 = p + 2 <= patLen ? rowOf(p + 2) : nullptr;
    fillRow(pat, patLen, p, txt, n, ignoreCase, next1, next2, rowOf(p));
  }
  return rowOf(0)[0] != 0;
}

}  // namespace jsfx
