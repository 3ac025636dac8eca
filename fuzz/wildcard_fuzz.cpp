// Fuzzes the wildcard matcher: the first byte splits the rest into pattern and text. Small
// inputs are also checked against a plain backtracking search of the same pattern language.
// fuzz-libs: jsfx

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "jsfx/builtins/wildcard.h"

namespace {

// Lowers only ASCII 'A' to 'Z', and only when ignoreCase is set; every other byte, including those
// above 127, is compared as it is, so 'Q' (81) becomes 'q' (113).
unsigned char fold(unsigned char c, bool ignoreCase) {
  return ignoreCase && c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// Plain search against which the real matcher is checked: '?' takes one byte, '*' any run, '+' a
// run of at least one, a '?' right after either makes it lazy, and any other byte must match
// literally. True when the pattern from p consumes the text from t to its end.
bool backtrack(const unsigned char* pat, size_t patLen, size_t p, const unsigned char* txt,
               size_t n, size_t t, bool ignoreCase) {
  while (p < patLen) {
    const unsigned char b = pat[p];
    if (t == n && b != '*') return false;
    if (b == '?') {
      ++p, ++t;
    } else if (b == '*' || b == '+') {
      const bool lazy = p + 1 < patLen && pat[p + 1] == '?';
      const size_t rest = lazy ? p + 2 : p + 1;
      // A star at the pattern's end: '*' takes whatever is left, even nothing, while '+' needs at
      // least one byte left.
      if (rest == patLen) return b == '*' || t < n;
      if (b == '+') ++t;
      if (lazy) {
        for (size_t s = t; s < n; ++s)
          if (backtrack(pat, patLen, rest, txt, n, s, ignoreCase)) return true;
        return false;
      }
      // Greedy: tries the longest run first, so s starts at n (empty rest of text) and counts down
      // to t.
      for (size_t s = n + 1; s-- > t;)
        if (backtrack(pat, patLen, rest, txt, n, s, ignoreCase)) return true;
      return false;
    } else {
      if (fold(b, ignoreCase) != fold(txt[t], ignoreCase)) return false;
      ++p, ++t;
    }
  }
  return t == n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The top bit picks case folding and the low seven bits the pattern length, clamped to the bytes
  // left; 0x83 followed by ten bytes gives a three-byte pattern, seven bytes of text and
  // ignoreCase set.
  const bool ignoreCase = data[0] & 0x80;
  size_t split = data[0] & 0x7F;
  ++data, --size;
  if (split > size) split = size;
  const char* pattern = reinterpret_cast<const char*>(data);
  const char* text = pattern + split;
  const bool answer =
      jsfx::wildcardMatch(pattern, text, text, pattern + size, ignoreCase);

  size_t stars = 0;
  for (size_t i = 0; i < split; ++i) stars += data[i] == '*' || data[i] == '+';
  // Backtracking grows fast with stars and text length, so the comparison runs only for at most
  // four stars and 24 bytes of text.
  if (stars <= 4 && size - split <= 24 &&
      answer != backtrack(data, split, 0, data + split, size - split, 0, ignoreCase))
    std::abort();
  return 0;
}
