// The formatting engine through sprintf: the whitelist, each conversion, the buffer limits,
// bounded widths and precisions, and the C locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "jsfx/builtins/format.h"
#include "jsfx/builtins/strings.h"
#include "string_test_program.h"
#include "tests/support/comma_locale.h"

namespace {

using namespace strings_test;

// Slot handles 1 and 2 hold the destination and the format; each call resets the destination to
// "old", so a refused format shows as "old".
constexpr double kDest = 1;
constexpr double kFormat = 2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class FormatTest : public ::testing::Test {
 protected:
  // sprintf(dest, format, values...) with dest holding "old"; returns dest's text.
  std::string format(const std::string& fmt, std::vector<double> values = {}) {
    program.set(kDest, "old");
    program.set(kFormat, fmt);
    // The values follow the two handles, each passed by address the way translated code passes its
    // variables; sprintf is expected to return the destination handle.
    std::vector<double> vars = {kDest, kFormat};
    vars.insert(vars.end(), values.begin(), values.end());
    std::vector<double*> refs;
    for (double& v : vars) refs.push_back(&v);
    EXPECT_EQ(jsfx::sprintf(&program, int(refs.size()), refs.data()), kDest);
    return program.get(kDest);
  }
  StringTestProgram program;
};

// Reference output from the C library for one double; cFormatInt passes an int so integer specs
// get an int argument.
std::string cFormat(const char* spec, double v) {
  char b[256];
  std::snprintf(b, sizeof b, spec, v);
  return b;
}
std::string cFormatInt(const char* spec, int v) {
  char b[256];
  std::snprintf(b, sizeof b, spec, v);
  return b;
}

struct Case {
  const char* format;
  std::vector<double> values;
  std::string expected;
};

TEST_F(FormatTest, Conversions) {
  // Integers clamp to 32 bits (3e9 under %u gives 2147483647, -3e9 under %X gives 80000000), NaN
  // and missing values become 0, %c keeps the low byte (321 gives 'A'), %C writes up to four bytes
  // high byte first with inner zeros as spaces, and an unknown conversion leaves "old".
  const Case cases[] = {
      {"%d %%", {42.9}, "42 %"},
      {"%x", {-1}, "ffffffff"},
      {"%u", {-1}, "4294967295"},
      {"%u", {3e9}, "2147483647"},
      {"%X|%i", {-3e9, 7.9}, "80000000|7"},
      {"%d", {kNaN}, "0"},
      {"%d %d %d", {5}, "5 0 0"},  // missing values are 0
      {"%c", {321}, "A"},
      {"%c%c", {3e9, -3e9}, std::string("\xFF\0", 2)},
      {"%5c", {66}, "B"},  // modifiers ignored
      {"%C", {0}, " "},
      {"%C", {0.5}, " "},
      {"%C", {kNaN}, " "},
      {"%C", {-7}, " "},
      {"%C", {double(0x41004200)}, "A B "},
      {"%C", {double(0x61626364)}, "abcd"},
      {"%C", {double(0x4142)}, "AB"},
      {"%C", {1e10}, "\xFF\xFF\xFF\xFF"},
      {"%s|%s", {kLiteralHello, kLiteralZeroes}, std::string("hello|a\0b", 9)},
      {"[%4s]", {kNoString}, "[    ]"},
      {"[%s]", {kNoString}, "[]"},
      {"[%2s]", {kLiteralZeroes}, "[ a]"},  // the library's path stops at the zero byte
      {"[%-6S]", {kLiteralHello}, "[hello ]"},
      {"[%.2s]", {kLiteralHello}, "[he]"},
      {"%z", {}, "old"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.format, c.values), c.expected) << c.format;
}

TEST_F(FormatTest, ZeroByteFromCharConversion) {
  EXPECT_EQ(format("%c", {0}), std::string(1, '\0'));
}

// With no value the %s argument is 0, so slot handle 0's text is printed.
TEST_F(FormatTest, StringWithoutValueIsSlotZero) {
  program.set(0, "slot zero");
  EXPECT_EQ(format("<%s>"), "<slot zero>");
}

TEST_F(FormatTest, ModifiersReachTheLibraryUnchanged) {
  // Every accepted spec, even "%.-5f" and "%. 5f", must print exactly what snprintf prints for it.
  const char* floatSpecs[] = {"%+.1f", "%06.2f", "%-9.3e|", "% g", "%10.4G", "%.0f", "%E",
                              "%.f", "%0012.3f", "%.-5f", "%. 5f"};
  for (const char* spec : floatSpecs) {
    EXPECT_EQ(format(spec, {2.25}), cFormat(spec, 2.25)) << spec;
    EXPECT_EQ(format(spec, {-1234.5678}), cFormat(spec, -1234.5678)) << spec;
  }
  const char* intSpecs[] = {"%-6d|", "%+d", "% d", "%08x", "%.5u", "%-010d|", "%.0d", "%3.2X"};
  for (const char* spec : intSpecs) {
    EXPECT_EQ(format(spec, {-42}), cFormatInt(spec, -42)) << spec;
    EXPECT_EQ(format(spec, {0}), cFormatInt(spec, 0)) << spec;
  }
}

TEST_F(FormatTest, MalformedFormatsLeaveTheDestination) {
  const char* bad[] = {"%",     "abc%",  "%12",   "%ld",   "%*d",  "%+-d", "%  d",
                       "%5-d",  "%1.2.3f", "%..f", "%#x",   "%hd",  "%5%",  "%q",
                       "ok %d %"};
  // One bad spec refuses the whole format, even "ok %d %" whose first conversion is fine.
  for (const char* f : bad) EXPECT_EQ(format(f, {1}), "old") << f;
}

TEST_F(FormatTest, ModifierCountLimit) {
  // 125 zero flags with no width pass and print a plain 7; 126 modifier characters are refused.
  EXPECT_EQ(format("%" + std::string(125, '0') + "d", {7}), "7");
  EXPECT_EQ(format("%" + std::string(126, '0') + "d", {7}), "old");
}

// The destination's old text is read before it is replaced: "x%sy" with dest "ab" gives "xaby",
// and dest as its own format "<%d>" gives "<7>".
TEST_F(FormatTest, SelfReferenceFormatsTheOldValue) {
  program.set(kDest, "ab");
  double d = kDest, f = kFormat, v = kDest;
  program.set(kFormat, "x%sy");
  double* refs[] = {&d, &f, &v};
  jsfx::sprintf(&program, 3, refs);
  EXPECT_EQ(program.get(kDest), "xaby");

  program.set(kDest, "<%d>");  // dest is the format itself
  double n = 7;
  double* own[] = {&d, &d, &n};
  jsfx::sprintf(&program, 3, own);
  EXPECT_EQ(program.get(kDest), "<7>");
}

TEST_F(FormatTest, OutputStopsAtTheMark) {
  // Output stops at 16256 bytes, but a conversion begun below the mark is written whole: 16255 x's
  // plus "123456" makes 16261 bytes, and the next %d is dropped.
  EXPECT_EQ(format(std::string(20000, 'x')), std::string(16256, 'x'));
  // The rest of the format is dropped unread once the mark is reached, even a bad "%".
  EXPECT_EQ(format(std::string(16256, 'x') + "%"), std::string(16256, 'x'));
  EXPECT_EQ(format(std::string(16255, 'x') + "%d%d", {123456, 7}),
            std::string(16255, 'x') + "123456");
}

TEST_F(FormatTest, StringsAreCutToTheRoomLeft) {
  program.set(3, std::string(20000, 's'));
  // A %s is cut to the room left: "ab" plus 16380 bytes makes 16382, and with a width the total is
  // 16381.
  EXPECT_EQ(format("ab%s", {3}), "ab" + std::string(16380, 's'));
  EXPECT_EQ(format("ab%5s", {3}), "ab" + std::string(16379, 's'));
}

TEST_F(FormatTest, HugeStringWidthsKeepTheVisibleBytes) {
  program.set(3, "hello");
  // Padding counts toward the limit; a 2000000000 width keeps the first 16381 bytes, all spaces
  // when right-aligned and the text first when left-aligned.
  EXPECT_EQ(format("%16300s", {3}), std::string(16295, ' ') + "hello");
  EXPECT_EQ(format("ab%16379s", {3}), "ab" + std::string(16374, ' ') + "hello");
  EXPECT_EQ(format("%2000000000s", {3}), std::string(16381, ' '));
  EXPECT_EQ(format("%-2000000000s|", {3}), "hello" + std::string(16376, ' '));
  program.set(3, std::string(30000, 's'));
  // Precision 25000 keeps 25000 bytes of the 30000, width 40000 puts 15000 spaces in front, and
  // the cut to 16381 bytes leaves 1381 of the text.
  EXPECT_EQ(format("%40000.25000s", {3}), std::string(15000, ' ') + std::string(1381, 's'));
}

TEST_F(FormatTest, HugeNumberWidthsAndPrecisionsKeepTheFirst63Bytes) {
  // Number fields keep only their first 63 bytes: right-aligned 5 becomes 63 spaces, and
  // zero-padded -5 a minus and 62 zeros.
  EXPECT_EQ(format("%999999999d|", {5}), std::string(63, ' ') + "|");
  EXPECT_EQ(format("%-999999999d|", {5}), "5" + std::string(62, ' ') + "|");
  EXPECT_EQ(format("%0999999999d", {-5}), "-" + std::string(62, '0'));
  EXPECT_EQ(format("%.999999999d", {5}), std::string(63, '0'));
  EXPECT_EQ(format("%.999999999f", {1.0 / 3}), cFormat("%.100f", 1.0 / 3).substr(0, 63));
  EXPECT_EQ(format("%.999999999e", {1e-300}), cFormat("%.100e", 1e-300).substr(0, 63));
  // A field wider than INT_MAX is refused by the C library: an empty field, not a length.
  EXPECT_EQ(format("[%99999999999d][%.99999999999f][%99999999999s]", {1, 2, kLiteralHello}),
            "[][][]");
}

TEST_F(FormatTest, FormatStringLeavesOutputOnFailureAndStopsAtZeroWithoutEnd) {
  std::string out = "keep";
  jsfx::StringAccess access(&program);
  // A bad format returns -1 and leaves out untouched; on success the output length is returned.
  EXPECT_EQ(jsfx::formatString(&program, "%l", nullptr, &out, 0, nullptr), -1);
  EXPECT_EQ(out, "keep");
  double v = 3;
  double* refs[] = {&v};
  // A C string format ends at its first zero byte, so the tail is never read.
  EXPECT_EQ(jsfx::formatString(&program, "n=%d\0tail", nullptr, &out, 1, refs), 3);
  EXPECT_EQ(out, "n=3");
  double* nullRef[] = {nullptr};
  EXPECT_EQ(jsfx::formatString(&program, "%d", nullptr, &out, 1, nullRef), 1);
  EXPECT_EQ(out, "0");
}

// A host may switch the whole process to a comma-decimal locale; numbers stay in C form and
// the caller's own thread locale is back in place afterwards.
TEST_F(FormatTest, NumbersUseTheCLocale) {
  std::string out;
  locale_t german = static_cast<locale_t>(0);
  {
    const testing_support::CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale available";
    out = format("%.1f %g %e", {2.5, 0.25, 1.5});
    // The same locale as the calling thread's own locale, set with uselocale.
    german = duplocale(LC_GLOBAL_LOCALE);
  }
  EXPECT_EQ(out, "2.5 0.25 1.500000e+00");

  ASSERT_NE(german, static_cast<locale_t>(0));
  // uselocale sets the duplicated comma locale for this thread alone and returns the one it
  // replaces.
  const locale_t before = uselocale(german);
  const std::string threadOut = format("%.1f", {2.5});
  // Formatted right after sprintf under the same thread locale, so "2,5" shows the formatter put
  // the caller's locale back.
  const std::string after = cFormat("%.1f", 2.5);
  // The old locale goes back before freelocale, since a locale still in use by a thread must not
  // be freed.
  uselocale(before);
  freelocale(german);
  EXPECT_EQ(threadOut, "2.5");
  EXPECT_EQ(after, "2,5");  // the caller's locale is back
}

}  // namespace
