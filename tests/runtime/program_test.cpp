// jsfx::Program: construction, memory references, string handles, variable lookup.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "test_program.h"

namespace {

using testing_support::TestProgram;
// Quiet NaN used below to show that a NaN memory index and a NaN string handle both resolve to
// entry 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Program, StartsWithTheDocumentedValues) {
  TestProgram p;
  EXPECT_EQ(p.tempo, 120);
  EXPECT_EQ(p.play_state, 1);
  EXPECT_EQ(p.ts_num, 4);
  EXPECT_EQ(p.ts_denom, 4);
  EXPECT_EQ(p.srate, 0);
  EXPECT_EQ(p.mouse_hwheel, 0);
  EXPECT_EQ(p.cursorId, 0);
  EXPECT_EQ(p.gfxContext, nullptr);
  EXPECT_EQ(p.serializeStream.data, nullptr);
  // automateMask has four atomic words, and each starts clear.
  for (int w = 0; w < 4; ++w) EXPECT_EQ(p.automateMask[w].load(), 0u);
  EXPECT_EQ(p.stateDirty.load(), 0);
  // One entry per string slot; slot handles run from 0 to 1023.
  EXPECT_EQ(p.slotStrings.size(), 1024u);
  EXPECT_GT(p.clock(), 0.0);
}

// Sizes from 1 to 0x2000000 are kept as asked, while 0 and anything above 0x2000000 fall back to
// 0x800000.
TEST(Program, MemorySizeFallsBackOutsideItsRange) {
  const struct {
    uint32_t asked, got;
  } cases[] = {{0, 0x800000}, {1, 1}, {0x2000000, 0x2000000}, {0x2000001, 0x800000}};
  for (const auto& c : cases) EXPECT_EQ(TestProgram(c.asked).ramSize, c.got) << c.asked;
}

// The largest array must cost no resident memory until it is used.
TEST(Program, LargeMemoryIsNotTouchedAtConstruction) {
  // Returns the VmRSS figure from /proc/self/status in kB, or 0 when that line is absent, in which
  // case the difference below is 0.
  auto residentKb = [] {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
      if (key == "VmRSS:") {
        status >> value;
        return value;
      }
      // Skips the rest of the current line, reading at most 1024 characters, so the next token
      // read is the next key.
      status.ignore(1 << 10, '\n');
    }
    return value;
  };
  const long before = residentKb();
  // 0x2000000 doubles of 8 bytes each make 256 MiB.
  TestProgram p(0x2000000);  // 256 MiB
  const long after = residentKb();
  // Less than 16 MiB of growth for a 256 MiB array means almost none of it became resident.
  EXPECT_LT(after - before, 16 * 1024);
  // Reading the last cell touches only its own page and must see zero.
  EXPECT_EQ(p.ram[0x2000000 - 1], 0.0);
  p.ram[12345] = 1.0;
  p.clearMemory();
  EXPECT_EQ(p.ram[12345], 0.0);
}

// Negative and NaN indices land on cell 0, and 0.99999 lands on cell 1, so the index is not
// plainly truncated; indices at or above ramSize, such as 100 or 1e300, all return the same dummy
// cell.
TEST(Program, MemoryReferencesOutOfRangeShareTheDummy) {
  TestProgram p(100);
  p.ram[0] = 7;
  EXPECT_EQ(&p.memRef(-1), &p.ram[0]);
  EXPECT_EQ(&p.memRef(kNaN), &p.ram[0]);
  EXPECT_EQ(&p.memRef(0.99999), &p.ram[1]);
  EXPECT_EQ(&p.memRef(99), &p.ram[99]);
  EXPECT_EQ(&p.memRef(100), &p.dummy);
  EXPECT_EQ(&p.memRef(1e300), &p.dummy);
  p.memRef(100) = 42;
  // 5000 is also out of range, so it reads the 42 written through memRef(100).
  EXPECT_EQ(p.memRef(5000), 42);
}

TEST(Program, StringHandleTable) {
  TestProgram p;
  jsfx::StringAccess lock(&p);
  *p.writableString(0) = "slot0";
  *p.writableString(1023) = "slot1023";
  // Handles are rounded (+0.5, truncated); at or below -2^31 there is no string.
  EXPECT_EQ(*p.readString(-1), "slot0");
  // -2 + 0.5 = -1.5, truncated to -1, which is no slot; -1 + 0.5 truncates to 0, giving slot 0.
  EXPECT_EQ(p.readString(-2), nullptr);
  EXPECT_EQ(*p.readString(1023.4), "slot1023");
  // 1023.6 + 0.5 = 1024.1 truncates to 1024, one past the last slot, while 1023.4 still gives
  // 1023.
  EXPECT_EQ(p.readString(1023.6), nullptr);
  EXPECT_EQ(p.readString(-1e300), nullptr);
  EXPECT_EQ(*p.readString(kNaN), "slot0");
  // Literals start at 10000, and there are two of them, so 10002 has none.
  EXPECT_EQ(*p.readString(10000), "hello");
  EXPECT_EQ(p.readString(10001)->size(), 3u);  // literals keep zero bytes
  EXPECT_EQ(p.readString(10002), nullptr);
  EXPECT_EQ(p.writableString(10000), nullptr);  // literals are read-only
  // Named strings start at 90000, two of them, so 90002 has none.
  EXPECT_NE(p.writableString(90001), nullptr);
  EXPECT_EQ(p.writableString(90002), nullptr);
  // The third range starts at 190000 and holds three strings, matching the count 3 that
  // TestProgram passes to Program.
  EXPECT_NE(p.writableString(190002), nullptr);
  EXPECT_EQ(p.readString(190003), nullptr);
  EXPECT_EQ(p.readString(1024), nullptr);
}

// Reading an unwritten slot gives a shared empty string without creating that slot's string; only
// writableString creates it.
TEST(Program, UnwrittenSlotsReadEmptyAndStayUnset) {
  TestProgram p;
  jsfx::StringAccess lock(&p);
  ASSERT_NE(p.readString(5), nullptr);
  EXPECT_EQ(*p.readString(5), "");
  EXPECT_EQ(p.slotStrings[5], nullptr);
  p.writableString(5)->assign("x");
  EXPECT_NE(p.slotStrings[5], nullptr);
}

// Names match case-sensitively and exactly for built-ins, while the number after spl or slider is
// read leniently: a leading zero and trailing text both still give spl5; spl runs 0..63 and slider
// 1..256.
TEST(Program, FindVariableTable) {
  TestProgram p;
  const struct {
    const char* name;
    double* expected;
  } cases[] = {
      {"srate", &p.srate},          {"mouse_hwheel", &p.mouse_hwheel},
      {"ext_tail_size", &p.ext_tail_size}, {"Srate", nullptr},
      {"spl0", &p.spl0},            {"spl63", &p.spl63},
      {"spl64", nullptr},           {"spl05", &p.spl5},
      {"spl5x", &p.spl5},           {"slider0", nullptr},
      {"slider1", &p.slider1},      {"slider256", &p.slider256},
      {"slider257", nullptr},       {"own", &p.own},
      {"nothing", nullptr},         {"spl", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(p.findVariable(c.name), c.expected) << c.name;
}

TEST(Program, SliderAndSampleTablesFollowMemberOrder) {
  TestProgram p;
  EXPECT_EQ(&p.sampleVariable(17), &p.spl17);
  EXPECT_EQ(&p.sliderVariable(200), &p.slider200);
  EXPECT_EQ(jsfx::Program::sliderNumberOf(&p, &p.slider31), 31);
  // A pointer that is not a slider variable gives 0.
  EXPECT_EQ(jsfx::Program::sliderNumberOf(&p, &p.srate), 0);
  // The sample and slider variables are contiguous, followed by the named built-ins.
  EXPECT_EQ(&p.spl63 + 1, &p.slider1);
  EXPECT_EQ(&p.slider256 + 1, &p.srate);
}

}  // namespace
