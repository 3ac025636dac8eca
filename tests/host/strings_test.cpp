// UTF-16 / UTF-8 conversion of interface texts.
#include "host/strings.h"

#include <gtest/gtest.h>

using Steinberg::char16;

TEST(Strings, Utf16ToUtf8DecodesPairsAndReplacesLoneSurrogates) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"Depth", "Depth"},
        {u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u16string(1, char16_t(0xD83D)) + u"x", "\xef\xbf\xbdx"},  // high surrogate alone
        {std::u16string(1, char16_t(0xDE00)), "\xef\xbf\xbd"},            // low surrogate alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vsthost::utf16ToUtf8(reinterpret_cast<const char16*>(c.in.c_str()), 128), c.out);
    }
    // A pair cut by the length limit is a lone surrogate.
    std::u16string pair = u"\U0001F600";
    EXPECT_EQ(vsthost::utf16ToUtf8(reinterpret_cast<const char16*>(pair.c_str()), 1), "\xef\xbf\xbd");
}

TEST(Strings, Utf8ToUtf16ReplacesBadBytesAndNeverSplitsAPair) {
    char16 out[8];
    vsthost::utf8ToUtf16("a\xff\xc3", out, 8);  // stray byte, truncated sequence
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"a\uFFFD\uFFFD");

    vsthost::utf8ToUtf16("\xed\xa0\x80", out, 8);  // an encoded surrogate is not a character
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"\uFFFD");

    vsthost::utf8ToUtf16("ab\xf0\x9f\x98\x80", out, 4);  // room for "ab" and the 0 only
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"ab");

    vsthost::utf8ToUtf16("\xf0\x9f\x98\x80", out, 8);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);
    EXPECT_EQ(out[2], 0);
}
