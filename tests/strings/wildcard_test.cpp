// The wildcard matcher: the pattern language's edge cases, a differential check against a
// literal backtracking search and against std::regex, and bounded work on hostile patterns.

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "jsfx/builtins/wildcard.h"

namespace {

// The text is passed as a begin and end pointer, not as a C string, so embedded zero bytes count
// as characters, as the cases ending in "\0" expect.
bool matches(const std::string& pattern, const std::string& text, bool ignoreCase = false) {
  return jsfx::wildcardMatch(pattern.data(), pattern.data() + pattern.size(), text.data(),
                             text.data() + text.size(), ignoreCase);
}

TEST(Wildcard, EdgeCases) {
  const struct {
    std::string pattern, text;
    bool expected;
  } cases[] = {
      {"a*c", "abbc", true},  {"a+c", "ac", false},    {"a+c", "abc", true},
      {"?", "", false},       {"*?", "", true},        {"+?", "", false},
      {"*?*", "", false},     {"**", "", true},        {"", "", true},
      {"", "a", false},       {"a", "", false},        {"*", "", true},
      {"+", "", false},       {"+", "x", true},        {"%", "%", true},
      {"%", "x", false},      {"a%d", "a5", false},    {"a*", "a", true},
      {"*?b", "ab", true},    {"*?b", "b", true},      {"a*?", "abc", true},
      {"+?c", "abc", true},   {"+?c", "c", false},     {"*?x*", "ax", true},     {"a*?*", "a", false},   {"a**", "a", true},
      {"*?x*", "axy", true},  {"???", "abc", true},    {"???", "ab", false},
      {"a*b*c", "aXbYc", true}, {"a*b*c", "aXcYb", false},
      {std::string("a\0b", 3), std::string("a\0b", 3), true},
      {"a?c", std::string("a\0c", 3), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches(c.pattern, c.text), c.expected) << c.pattern << " / " << c.text;
}

TEST(Wildcard, IgnoringCaseFoldsAsciiLettersOnly) {
  EXPECT_TRUE(matches("ABC", "abc", true));
  EXPECT_FALSE(matches("ABC", "abc", false));
  EXPECT_TRUE(matches("a*Z", "AxYz", true));
  EXPECT_FALSE(matches("\xC4", "\xE4", true));  // Latin-1 letters are not folded
  EXPECT_FALSE(matches("[", "{", true));
}

// The search as a plain backtracker: one recursion per star, longest or shortest run first.
bool backtrack(const std::string& pat, size_t p, const std::string& txt, size_t t) {
  while (p < pat.size()) {
    const char b = pat[p];
    // At the end of the text only a star can still match, by taking nothing; every other byte
    // needs a character.
    if (t == txt.size() && b != '*') return false;
    if (b == '?') {
      ++p, ++t;
    } else if (b == '*' || b == '+') {
      // A '?' right after a star or plus marks the shortest-first form and is consumed with it, so
      // "*?" is one token rather than a star followed by any one character.
      const bool lazy = p + 1 < pat.size() && pat[p + 1] == '?';
      const size_t rest = lazy ? p + 2 : p + 1;
      // A trailing star matches any rest, even an empty one; a trailing plus needs at least one
      // character left.
      if (rest == pat.size()) return b == '*' || t < txt.size();
      // A plus takes one character up front and then behaves as a star.
      if (b == '+') ++t;
      if (lazy) {
        // Shortest first, and the run never reaches the end of the text, so the rest of the
        // pattern must start on a real character: "*?*" fails on "" while "**" matches it.
        for (size_t s = t; s < txt.size(); ++s)
          if (backtrack(pat, rest, txt, s)) return true;
        return false;
      }
      // Longest first, from txt.size() down to t; the post-decrement test stops at t without
      // wrapping the unsigned index when t is 0.
      for (size_t s = txt.size() + 1; s-- > t;)
        if (backtrack(pat, rest, txt, s)) return true;
      return false;
    } else {
      if (b != txt[t]) return false;
      ++p, ++t;
    }
  }
  // The pattern is used up, so it matches only if the text is used up too.
  return t == txt.size();
}

std::string randomString(std::mt19937& rng, const char* alphabet, size_t maxLength) {
  const size_t alphabetSize = std::char_traits<char>::length(alphabet);
  // Lengths run from 0 to maxLength; the alphabet must not be empty, since its length is a divisor
  // below.
  std::string s(rng() % (maxLength + 1), ' ');
  for (char& c : s) c = alphabet[rng() % alphabetSize];
  return s;
}

TEST(Wildcard, AgreesWithABacktrackingSearch) {
  // A fixed seed makes any failing pattern and text pair reproducible.
  std::mt19937 rng(1234);
  for (int i = 0; i < 20000; ++i) {
    const std::string pattern = randomString(rng, "ab?*+", 7);
    const std::string text = randomString(rng, "ab", 7);
    ASSERT_EQ(matches(pattern, text), backtrack(pattern, 0, text, 0))
        << pattern << " / " << text;
  }
}

// Outside the shortest-first forms (a star, "?", and more pattern), the language is a regular
// expression: ? is ., * is .*, + is .+ and every other byte is itself.
TEST(Wildcard, AgreesWithStdRegex) {
  std::mt19937 rng(99);
  int compared = 0;
  while (compared < 3000) {
    const std::string pattern = randomString(rng, "aAb?*+.", 6);
    bool lazyForm = false;
    // The loop bound is i + 1 < size, so pattern[i + 1] is always in range; a shortest-first form
    // at the very end is kept, because the backtracker handles it exactly like the greedy one.
    for (size_t i = 0; i + 2 < pattern.size() + 1; ++i)
      if ((pattern[i] == '*' || pattern[i] == '+') && pattern[i + 1] == '?' &&
          i + 2 < pattern.size())
        lazyForm = true;
    if (lazyForm) continue;
    std::string expression;
    for (size_t i = 0; i < pattern.size(); ++i) {
      const char c = pattern[i];
      // [\s\S] rather than '.' so that the class takes any character, line terminators included.
      if (c == '?') expression += "[\\s\\S]";
      else if (c == '*') expression += "[\\s\\S]*";
      else if (c == '+') expression += "[\\s\\S]+";
      else if (c == '.') expression += "\\.";
      else expression += c;
      // Skips the '?' of a trailing shortest-first form, the only kind that reaches here.
      if ((c == '*' || c == '+') && i + 1 < pattern.size() && pattern[i + 1] == '?') ++i;
    }
    const std::regex exact(expression), folded(expression, std::regex::icase);
    for (int k = 0; k < 4; ++k) {
      const std::string text = randomString(rng, "aAbB.", 6);
      ASSERT_EQ(matches(pattern, text), std::regex_match(text, exact))
          << pattern << " / " << text;
      ASSERT_EQ(matches(pattern, text, true), std::regex_match(text, folded))
          << pattern << " / " << text << " ignoring case";
    }
    // Only patterns that were translated count toward the 3000, so skipped lazy patterns do not
    // shorten the run.
    ++compared;
  }
}

TEST(Wildcard, HostilePatternsStayBounded) {
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  // Forty stars, each followed by 'a', against 3000 'a's and a missing 'b': a plain backtracker
  // would take exponential time on this.
  EXPECT_FALSE(matches(pattern + "b", std::string(3000, 'a')));
  EXPECT_TRUE(matches(std::string(3000, '*') + "b", std::string(3000, 'a') + "b"));
  EXPECT_TRUE(matches(std::string(2000, '+'), std::string(2000, 'z')));
  // Each plus needs one character, so 2001 of them cannot fit in 2000.
  EXPECT_FALSE(matches(std::string(2001, '+'), std::string(2000, 'z')));
}

}  // namespace
