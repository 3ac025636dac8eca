// UTF-8 <-> UTF-16 conversion of the texts that cross the VST3 interfaces.

#include "vst/sdk/utf.h"

#include <gtest/gtest.h>

#include <ostream>

namespace jsfx::vst3 {
namespace {

// name must be a valid test-name suffix, since the instantiation's naming lambda uses it verbatim.
struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, Decodes) { EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().utf16); }

// Invalid input turns into U+FFFD: the overlong case yields one per byte and the truncated one a
// single replacement.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16,
    ::testing::Values(
        Utf8Case{"ascii", "Gain", u"Gain"},
        Utf8Case{"two_bytes", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        Utf8Case{"three_bytes", "\xD0\x9F\xE2\x82\xAC", u"\u041F\u20AC"},
        Utf8Case{"four_bytes_make_a_pair", "\xF0\x9F\x8E\xB5", u"\xD83C\xDFB5"},
        Utf8Case{"stray_continuation", "a\x80z", u"a\uFFFDz"},
        Utf8Case{"truncated_sequence", "a\xE2\x82", u"a\uFFFD"},
        Utf8Case{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf8Case{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD"},
        Utf8Case{"beyond_unicode", "\xF4\x90\x80\x80", u"\uFFFD"},
        Utf8Case{"embedded_zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// A lone surrogate of either kind becomes the three-byte replacement character, and a low
// surrogate followed by a high one gives two of them, not a pair.
TEST(Utf16ToUtf8, JoinsPairsAndReplacesLoneSurrogates) {
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xD83C\xDFB5")), "\xF0\x9F\x8E\xB5");
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"x\xD83Cy")), "x\xEF\xBF\xBDy");   // high alone
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xDFB5\xD83C")), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"\u00E9\u20AC")), "\xC3\xA9\xE2\x82\xAC");
}

// Unlike the std::string overloads, the pointer form stops at the first zero or after the limit,
// whichever comes first; a null pointer gives an empty string.
TEST(Utf16ToUtf8, StopsAtZeroOrTheLimit) {
  const char16_t text[] = u"abc\0def";
  EXPECT_EQ(utf16ToUtf8(text, 100), "abc");
  EXPECT_EQ(utf16ToUtf8(text, 2), "ab");
  EXPECT_EQ(utf16ToUtf8(nullptr, 10), "");
}

// A field of 4 units holds 3 plus the terminator; a character that does not fit whole is left out
// rather than split, so "a" plus a pair fits exactly, while "ab" plus a pair drops the pair.
TEST(CopyUtf8ToField, CutsAtCharacterBoundariesAndTerminates) {
  char16_t field[4];
  copyUtf8ToField("ab\xF0\x9F\x8E\xB5", field, 4);  // the pair would need units 2 and 3
  EXPECT_EQ(std::u16string(field), u"ab");
  copyUtf8ToField("a\xF0\x9F\x8E\xB5", field, 4);
  EXPECT_EQ(std::u16string(field), u"a\xD83C\xDFB5");
  copyUtf8ToField("abcdef", field, 4);
  EXPECT_EQ(std::u16string(field), u"abc");
}

}  // namespace
}  // namespace jsfx::vst3
