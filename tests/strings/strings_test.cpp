// The string built-ins other than formatting: lengths, copies, appends, substrings, byte
// access, comparison, printf's output and the argument rules of match and matchi.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "jsfx/builtins/strings.h"
#include "string_test_program.h"

namespace {

using namespace strings_test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Slot handles 1 and 2, rewritten by the tests as scratch strings.
constexpr double kS = 1;  // slot handles used as scratch strings
constexpr double kT = 2;

class StringsTest : public ::testing::Test {
 protected:
  StringTestProgram program;
};

// The embedded zero counts, so "a\0b" has length 3; a handle naming no string and the never-set
// slot 7 both give 0.
TEST_F(StringsTest, StrlenCountsEveryByte) {
  double hello = kLiteralHello, zeroes = kLiteralZeroes, none = kNoString, unset = 7;
  EXPECT_EQ(jsfx::strlen(&program, &hello), 5);
  EXPECT_EQ(jsfx::strlen(&program, &zeroes), 3);
  EXPECT_EQ(jsfx::strlen(&program, &none), 0);
  EXPECT_EQ(jsfx::strlen(&program, &unset), 0);
}

TEST_F(StringsTest, StrcpyAccessRules) {
  double s = kS, hello = kLiteralHello, zeroes = kLiteralZeroes, none = kNoString;
  // In each case here strcpy returns the destination handle whether or not it wrote: a missing
  // source and a literal destination leave the text, while a named string takes the copy.
  EXPECT_EQ(jsfx::strcpy(&program, &s, &zeroes), kS);
  EXPECT_EQ(program.get(kS), std::string("a\0b", 3));
  EXPECT_EQ(jsfx::strcpy(&program, &s, &none), kS);  // no source: unchanged
  EXPECT_EQ(program.get(kS), std::string("a\0b", 3));
  EXPECT_EQ(jsfx::strcpy(&program, &hello, &s), kLiteralHello);  // literals are read-only
  EXPECT_EQ(program.get(kLiteralHello), "hello");
  double named = kNamedA;
  jsfx::strcpy(&program, &named, &hello);
  EXPECT_EQ(program.get(kNamedA), "hello");
}

TEST_F(StringsTest, StrcatGrowthRule) {
  double s = kS;
  program.set(kS, "ab");
  EXPECT_EQ(jsfx::strcat(&program, &s, &s), kS);
  EXPECT_EQ(program.get(kS), "abab");  // appending a string to itself doubles it

  double t = kT;
  program.set(kT, "xy");
  // The limit is checked on the destination's length before appending: 16384 bytes still grows to
  // 16386, and from 16386 the next append is dropped.
  program.set(kS, std::string(16384, 'a'));
  jsfx::strcat(&program, &s, &t);
  EXPECT_EQ(program.get(kS).size(), 16386u);  // exactly 16384 still grows
  jsfx::strcat(&program, &s, &t);
  EXPECT_EQ(program.get(kS).size(), 16386u);  // longer than 16384: no more
}

struct LimitCase {
  const char* name;
  bool present;
  double maxlen;
  std::string expected;
};

TEST_F(StringsTest, StrncatLimits) {
  // A positive maxlen is truncated (2.9 appends 2 bytes); 0, negative, NaN, absent and one longer
  // than the source all append the whole source.
  const LimitCase cases[] = {{"2", true, 2, "..ab"},         {"0", true, 0, "..abcd"},
                             {"-1", true, -1, "..abcd"},     {"NaN", true, kNaN, "..abcd"},
                             {"absent", false, 0, "..abcd"}, {"100", true, 100, "..abcd"},
                             {"2.9", true, 2.9, "..ab"}};
  for (const LimitCase& c : cases) {
    program.set(kS, "..");
    program.set(kT, "abcd");
    double s = kS, t = kT, m = c.maxlen;
    EXPECT_EQ(jsfx::strncat(&program, &s, &t, c.present ? &m : nullptr), kS);
    EXPECT_EQ(program.get(kS), c.expected) << c.name;
  }
  // A destination already over 16384 bytes takes nothing.
  program.set(kS, std::string(16385, 'a'));
  double s = kS, t = kT, m = 2;
  jsfx::strncat(&program, &s, &t, &m);
  EXPECT_EQ(program.get(kS).size(), 16385u);
}

TEST_F(StringsTest, StrncpyLimits) {
  const LimitCase other[] = {{"0", true, 0, "abcd"},    {"2", true, 2, "ab"},
                             {"-1", true, -1, "abcd"},  {"NaN", true, kNaN, "abcd"},
                             {"absent", false, 0, "abcd"}, {"9", true, 9, "abcd"}};
  for (const LimitCase& c : other) {
    program.set(kS, "old text");
    program.set(kT, "abcd");
    double s = kS, t = kT, m = c.maxlen;
    EXPECT_EQ(jsfx::strncpy(&program, &s, &t, c.present ? &m : nullptr), kS);
    EXPECT_EQ(program.get(kS), c.expected) << "other string, maxlen " << c.name;
  }
  // Copying a string onto itself, maxlen 0 empties it, whereas from another string 0 copies
  // everything; negative, NaN and absent keep the whole text either way.
  const LimitCase same[] = {{"0", true, 0, ""},         {"2", true, 2, "ab"},
                            {"-1", true, -1, "abcd"},   {"NaN", true, kNaN, "abcd"},
                            {"absent", false, 0, "abcd"}, {"9", true, 9, "abcd"}};
  for (const LimitCase& c : same) {
    program.set(kS, "abcd");
    double s = kS, s2 = kS, m = c.maxlen;
    jsfx::strncpy(&program, &s, &s2, c.present ? &m : nullptr);
    EXPECT_EQ(program.get(kS), c.expected) << "same string, maxlen " << c.name;
  }
}

struct SubstrCase {
  std::vector<double> tail;  // offset [, maxlen]
  std::string expected;
};

TEST_F(StringsTest, StrcpySubstrFromSixBytes) {
  // A negative offset counts from the end (-2 gives "ef") and clamps at the start; offsets at or
  // past the end give ""; a negative maxlen drops bytes from the end (1, -2 gives "bcd");
  // fractions truncate toward zero, so 1.9, -1.9 acts as 1, -1 and gives "bcde".
  const SubstrCase cases[] = {
      {{-2}, "ef"},        {{1, -2}, "bcd"},    {{1, 0}, ""},        {{6}, ""},
      {{7}, ""},           {{-100}, "abcdef"},  {{kNaN}, "abcdef"},  {{-3e9}, "abcdef"},
      {{3e9}, ""},         {{2, 2}, "cd"},      {{2, 100}, "cdef"},  {{0, -6}, ""},
      {{1.9, -1.9}, "bcde"}, {{-2.5, 1}, "e"},
  };
  for (const SubstrCase& c : cases) {
    program.set(kT, "abcdef");
    program.set(kS, "old");
    // Each case also runs with the source as its own destination and must give the same text.
    for (bool inPlace : {false, true}) {
      const double dest = inPlace ? kT : kS;
      std::vector<double> values = {dest, kT};
      values.insert(values.end(), c.tail.begin(), c.tail.end());
      std::vector<double*> refs;
      for (double& v : values) refs.push_back(&v);
      EXPECT_EQ(jsfx::strcpy_substr(&program, int(refs.size()), refs.data()), dest);
      EXPECT_EQ(program.get(dest), c.expected)
          << (inPlace ? "in place, " : "") << "offset " << c.tail[0];
    }
  }
}

TEST_F(StringsTest, StrcpySubstrArgumentRules) {
  program.set(kS, "old");
  Args two{kS, kLiteralHello};
  // With only two arguments the call returns 0 and writes nothing.
  EXPECT_EQ(jsfx::strcpy_substr(&program, two.count(), two.refs()), 0);
  EXPECT_EQ(program.get(kS), "old");
  // A literal destination comes back as its handle unchanged, and a missing source leaves the
  // destination as it was.
  Args toLiteral{kLiteralHello, kS, 1};
  EXPECT_EQ(jsfx::strcpy_substr(&program, toLiteral.count(), toLiteral.refs()), kLiteralHello);
  EXPECT_EQ(program.get(kLiteralHello), "hello");
  Args noSource{kS, kNoString, 0};
  EXPECT_EQ(jsfx::strcpy_substr(&program, noSource.count(), noSource.refs()), kS);
  EXPECT_EQ(program.get(kS), "old");
}

TEST_F(StringsTest, StrGetchar) {
  program.set(kS, std::string("abc\xFF", 4));
  // Negative positions count from the end and bytes read unsigned (-1 gives 255); 4, -5, -0.5 and
  // plus or minus 3e9 read 0, while NaN reads position 0 and 3.9 truncates to 3.
  const struct {
    double pos;
    double expected;
  } cases[] = {{0, 'a'}, {-1, 255}, {-4, 'a'}, {-5, 0},  {-0.5, 0},
               {3.9, 255}, {4, 0}, {kNaN, 'a'}, {3e9, 0}, {-3e9, 0}};
  for (const auto& c : cases) {
    Args args{kS, c.pos};
    EXPECT_EQ(jsfx::str_getchar(&program, args.count(), args.refs()), c.expected) << c.pos;
  }
  // With a third argument 'c' this call returns 0 for the same string.
  Args typed{kS, 0, 'c'};
  EXPECT_EQ(jsfx::str_getchar(&program, typed.count(), typed.refs()), 0);
  Args none{kNoString, 0};
  EXPECT_EQ(jsfx::str_getchar(&program, none.count(), none.refs()), 0);
  // Too few arguments: the missing position is never read.
  Args one{kS};
  EXPECT_EQ(jsfx::str_getchar(&program, 1, one.refs()), 0);
  EXPECT_EQ(jsfx::str_getchar(&program, 0, nullptr), 0);
}

TEST_F(StringsTest, StrSetchar) {
  // A position equal to the length appends, as does -0.5; negative positions count from the end;
  // only the low byte is stored (321 gives 'A', -1 gives 0xFF); 4 and -4 change nothing; NaN acts
  // as 0.
  const struct {
    double pos, value;
    std::string expected;
  } cases[] = {{3, 'd', "abcd"},  {-0.5, 'd', "abcd"}, {-1, 'Z', "abZ"}, {0, 256 + 65, "Abc"},
               {1, -1, "a\xFF" "c"}, {4, 'x', "abc"},  {-4, 'x', "abc"}, {kNaN, 'x', "xbc"}};
  for (const auto& c : cases) {
    program.set(kS, "abc");
    Args args{kS, c.pos, c.value};
    EXPECT_EQ(jsfx::str_setchar(&program, args.count(), args.refs()), kS);
    EXPECT_EQ(program.get(kS), c.expected) << c.pos;
  }
  program.set(kS, "abc");
  // A fourth argument is accepted; five or two arguments return 0 and leave the string.
  Args typed{kS, 0, 'x', 99};
  EXPECT_EQ(jsfx::str_setchar(&program, 4, typed.refs()), kS);
  EXPECT_EQ(program.get(kS), "xbc");
  Args wrongCount{kS, 0, 'y', 0, 0};
  EXPECT_EQ(jsfx::str_setchar(&program, 5, wrongCount.refs()), 0);
  EXPECT_EQ(jsfx::str_setchar(&program, 2, wrongCount.refs()), 0);
  EXPECT_EQ(program.get(kS), "xbc");
}

TEST_F(StringsTest, StrSetcharGrowthLimit) {
  // A byte appended at the end grows a 16384-byte string to 16385 but leaves a 16385-byte one as
  // it was.
  for (size_t length : {size_t(16384), size_t(16385)}) {
    program.set(kS, std::string(length, 'a'));
    Args args{kS, double(length), 'b'};
    jsfx::str_setchar(&program, args.count(), args.refs());
    EXPECT_EQ(program.get(kS).size(), 16385u) << length;
    EXPECT_EQ(program.get(kS).back(), length == 16384 ? 'b' : 'a') << length;
  }
}

TEST_F(StringsTest, StrSetlen) {
  // Lengths are truncated (3.99 keeps 3 bytes), growth pads with spaces, and negative or NaN
  // lengths empty the string.
  const struct {
    double len;
    std::string expected;
  } cases[] = {{2, "ab"}, {5, "abc  "}, {-5, ""}, {kNaN, ""}, {-3e9, ""}, {3.99, "abc"}};
  for (const auto& c : cases) {
    program.set(kS, "abc");
    double s = kS, n = c.len;
    EXPECT_EQ(jsfx::str_setlen(&program, &s, &n), kS);
    EXPECT_EQ(program.get(kS), c.expected) << c.len;
  }
  // A huge length stops at 16384 bytes: "abc" and 16381 spaces.
  double s = kS, huge = 1e12;
  jsfx::str_setlen(&program, &s, &huge);
  EXPECT_EQ(program.get(kS), "abc" + std::string(16381, ' '));
  double literal = kLiteralHello, n = 1;
  // A literal keeps its text and the call still returns its handle.
  EXPECT_EQ(jsfx::str_setlen(&program, &literal, &n), kLiteralHello);
  EXPECT_EQ(program.get(kLiteralHello), "hello");
}

TEST_F(StringsTest, Comparison) {
  // strcmp compares bytes unsigned, so 0xFF sorts after 'a'; stricmp compares lower case, so '_'
  // (95) sorts before 'a' (97) though after 'A' (65); both stop at a zero byte, so "a\0b" equals
  // "a".
  const struct {
    std::string a, b;
    int sign, signIgnoringCase;
  } cases[] = {{"abc", "abd", -1, -1}, {"abc", "abc", 0, 0},      {"ABC", "abc", -1, 0},
               {"_", "A", 1, -1},      {"a\0b", "a", 0, 0},       {"\xFF", "a", 1, 1},
               {"", "a", -1, -1},      {"Zeta", "alpha", -1, 1}};
  auto sign = [](double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  for (const auto& c : cases) {
    program.set(kS, c.a);
    program.set(kT, c.b);
    double a = kS, b = kT;
    EXPECT_EQ(sign(jsfx::strcmp(&program, &a, &b)), c.sign) << c.a << " " << c.b;
    EXPECT_EQ(sign(jsfx::stricmp(&program, &a, &b)), c.signIgnoringCase) << c.a << " " << c.b;
  }
  program.set(kS, "x");
  double none = kNoString, a = kS, empty = kT;
  program.set(kT, "");
  // A missing string compares as empty.
  EXPECT_EQ(jsfx::strcmp(&program, &none, &empty), 0);
  EXPECT_GT(jsfx::strcmp(&program, &a, &none), 0);
}

TEST_F(StringsTest, SprintfArgumentRules) {
  Args one{kS};
  // One argument returns 0; a literal destination comes back as its handle unchanged, and a
  // missing format leaves the destination.
  EXPECT_EQ(jsfx::sprintf(&program, 1, one.refs()), 0);
  Args toLiteral{kLiteralHello, kLiteralHello};
  EXPECT_EQ(jsfx::sprintf(&program, 2, toLiteral.refs()), kLiteralHello);
  EXPECT_EQ(program.get(kLiteralHello), "hello");
  program.set(kS, "old");
  Args noFormat{kS, kNoString};
  EXPECT_EQ(jsfx::sprintf(&program, 2, noFormat.refs()), kS);
  EXPECT_EQ(program.get(kS), "old");
  // Slot 40 was never set, yet it receives the output.
  Args intoUnsetSlot{40, kLiteralHello};
  EXPECT_EQ(jsfx::sprintf(&program, 2, intoUnsetSlot.refs()), 40);
  EXPECT_EQ(program.get(40), "hello");
}

TEST_F(StringsTest, PrintfWritesTheBytesExactly) {
  // The whole 8-byte format is used, zero byte included, so printf writes "v=12", a zero byte and
  // "|hello"; the bad format, the missing string and the empty call print nothing, and each call
  // returns 0.
  program.set(kS, std::string("v=%d\0|%s", 8));
  Args args{kS, 12, kLiteralHello};
  testing::internal::CaptureStdout();
  EXPECT_EQ(jsfx::printf(&program, args.count(), args.refs()), 0);
  program.set(kT, "bad %l");
  Args bad{kT};
  EXPECT_EQ(jsfx::printf(&program, bad.count(), bad.refs()), 0);
  Args none{kNoString};
  EXPECT_EQ(jsfx::printf(&program, none.count(), none.refs()), 0);
  EXPECT_EQ(jsfx::printf(&program, 0, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("v=12\0|hello", 11));
}

TEST_F(StringsTest, MatchArguments) {
  program.set(kS, "a*c");
  program.set(kT, "abbc");
  // Arguments past the pattern and the string are ignored, so four behave like two.
  Args args{kS, kT, 99, 98};
  EXPECT_EQ(jsfx::match(&program, 4, args.refs()), 1);
  EXPECT_EQ(jsfx::match(&program, 2, args.refs()), 1);
  // Too few arguments: the missing string is never read.
  EXPECT_EQ(jsfx::match(&program, 1, args.refs()), 0);
  EXPECT_EQ(jsfx::matchi(&program, 1, args.refs()), 0);
  EXPECT_EQ(jsfx::match(&program, 0, nullptr), 0);
  // A missing string or a missing pattern gives no match.
  Args none{kS, kNoString};
  EXPECT_EQ(jsfx::match(&program, 2, none.refs()), 0);
  Args noPattern{kNoString, kT};
  EXPECT_EQ(jsfx::matchi(&program, 2, noPattern.refs()), 0);

  // The subject's zero byte is an ordinary byte for ?, so match fails only on the case of B and
  // matchi matches.
  program.set(kS, "a?B");
  program.set(kT, std::string("a\0b", 3));
  EXPECT_EQ(jsfx::match(&program, 2, args.refs()), 0);
  EXPECT_EQ(jsfx::matchi(&program, 2, args.refs()), 1);
}

}  // namespace
