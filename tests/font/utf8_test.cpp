/*
 * Checks the UTF-8 decoder and the control-character test that text measuring and drawing rely on.
 * Each valid sequence yields one code point. Each byte that does not begin a valid sequence
 * (overlong, surrogate, above U+10FFFF, cut short or broken) yields its own value as a Latin-1
 * code and moves on by that one byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font/font.h"

namespace {

std::vector<uint32_t> decodeAll(const std::string& s) {
  std::vector<uint32_t> out;
  // decodeUtf8 advances pos past what it consumed; the loop ends only because every call moves it
  // at least one byte.
  for (size_t pos = 0; pos < s.size();) out.push_back(font::decodeUtf8(s.data(), s.size(), &pos));
  return out;
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::vector<uint32_t> expected;
};

TEST(Utf8, DecodesValidSequencesAndReadsStrayBytesAsLatin1) {
  const Utf8Case cases[] = {
      {"ascii", "Ab", {'A', 'b'}},
      {"two-byte Cyrillic", "\xD0\x9F\xD1\x8F", {0x41F, 0x44F}},
      {"three-byte euro", "\xE2\x82\xAC", {0x20AC}},
      {"four-byte", "\xF0\x9F\x8E\xB5", {0x1F3B5}},
      {"lone Latin-1 byte", "caf\xE9", {'c', 'a', 'f', 0xE9}},
      {"stray continuation", "\x80x", {0x80, 'x'}},
      {"overlong slash", "\xC0\xAF", {0xC0, 0xAF}},
      {"overlong three-byte", "\xE0\x80\xAF", {0xE0, 0x80, 0xAF}},
      {"surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x80}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}},
      {"cut short at the end", "a\xE2\x82", {'a', 0xE2, 0x82}},
      {"broken in the middle", "\xE2(\xAC", {0xE2, '(', 0xAC}},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.expected) << c.name;
}

TEST(Utf8, ControlCharactersAreC0DelAndC1) {
  // C0 is 0x00 to 0x1F, DEL is 0x7F and C1 is 0x80 to 0x9F; 0xA0, the no-break space, is
  // printable.
  for (uint32_t c : {0x00u, 0x09u, 0x0Au, 0x1Fu, 0x7Fu, 0x80u, 0x9Fu}) EXPECT_TRUE(font::isControl(c)) << c;
  for (uint32_t c : {0x20u, 0x61u, 0xA0u, 0xE9u, 0x41Fu}) EXPECT_FALSE(font::isControl(c)) << c;
}

}  // namespace
