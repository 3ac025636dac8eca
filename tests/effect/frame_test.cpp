// The effect frame: name table, variable lookup, memory rule, arithmetic helpers and the
// description tables.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "effect/effect_entry.h"
#include "effect/linear_vxr_program.h"

namespace {

using linear_vxr::VariableTable;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The strict strcmp check also rules out duplicate names, since two equal neighbours would compare
// as 0 and fail EXPECT_LT.
TEST(EffectFrame, NameTableIsSortedUniqueAndLaidOutInNameOrder) {
  for (int k = 0; k < linear_vxr::kNamedVariableCount; ++k) {
    // Entry k is the k-th double of the variable block: the layout follows the names.
    EXPECT_EQ(VariableTable[k].member, k) << VariableTable[k].name;
    if (k > 0) {
      EXPECT_LT(std::strcmp(VariableTable[k - 1].name, VariableTable[k].name), 0)
          << VariableTable[k - 1].name << " / " << VariableTable[k].name;
    }
  }
  // The local slot list must begin at index kNamedVariableCount, right after the named block, and
  // end with -1.
  EXPECT_EQ(linear_vxr::LocalSlotList.back(), -1);
  EXPECT_EQ(linear_vxr::LocalSlotList.front(), linear_vxr::kNamedVariableCount);
}

TEST(EffectFrame, EveryNameResolvesToItsOwnMember) {
  LinearVXR_Program p;
  // std::set::insert reports false on a repeat, so two names that resolve to one address fail
  // here.
  std::set<double*> seen;
  for (const auto& e : VariableTable) {
    double* a = p.findVariable(e.name);
    ASSERT_NE(a, nullptr) << e.name;
    EXPECT_TRUE(seen.insert(a).second) << e.name;
  }
  // The spot checks cover a plain name, dotted member names such as "lpa_l.b0", and names ending
  // in an underscore.
  EXPECT_EQ(p.findVariable("ag_pin"), &p.ag_pin);
  EXPECT_EQ(p.findVariable("lpa_l.b0"), &p.lpa_l.b0);
  EXPECT_EQ(p.findVariable("koh_r.z2"), &p.koh_r.z2);
  EXPECT_EQ(p.findVariable("zk_"), &p.zk_);
  EXPECT_EQ(p.findVariable("a0_"), &p.a0_);
  EXPECT_EQ(p.findVariable("gfx_zoom_req"), &p.gfx_zoom_req);
  EXPECT_EQ(p.findVariable("ser_quick"), &p.ser_quick);  // the shell raises it for snapshots
}

TEST(EffectFrame, LookupFallsBackToTheBaseAndThenToNull) {
  LinearVXR_Program p;
  // These members of the base frame resolve too, each to its own address.
  EXPECT_EQ(p.findVariable("srate"), &p.srate);
  EXPECT_EQ(p.findVariable("spl3"), &p.spl3);
  EXPECT_EQ(p.findVariable("slider31"), &p.slider31);
  // Only whole names match: "lpa_l" and "lpa_l." are prefixes of dotted names but resolve to
  // nothing, and an empty or unknown name gives null.
  for (const char* missing : {"gfx_base_w", "", "lpa_l", "lpa_l.", "zz"})
    EXPECT_EQ(p.findVariable(missing), nullptr) << missing;
  EXPECT_EQ(p.findVariable(nullptr), nullptr);
}

TEST(EffectFrame, EnumerationReportsEveryNameInTableOrder) {
  LinearVXR_Program p;
  // The callback lambda captures nothing, so all of its state travels through the user pointer as
  // this struct.
  struct Seen {
    LinearVXR_Program* p;
    int index = 0;
    bool ok = true;
  } seen{&p};
  p.enumerateVariables(
      [](const char* name, double* address, void* user) {
        Seen& s = *static_cast<Seen*>(user);
        // Each call takes the next table entry, and ok stays false after the first mismatch. The
        // count check below catches a callback that stopped early.
        const auto& e = VariableTable[s.index++];
        s.ok = s.ok && std::strcmp(name, e.name) == 0 && address == s.p->findVariable(e.name);
      },
      &seen);
  EXPECT_TRUE(seen.ok);
  EXPECT_EQ(seen.index, linear_vxr::kNamedVariableCount);
}

// The values set before the reset include the rate, a slider and a ram cell, which must survive,
// and effect variables, including a user local, which must come back as 0.
TEST(EffectFrame, ResetClearsEffectVariablesOnly) {
  LinearVXR_Program p;
  p.srate = 48000;
  p.slider5 = 1;
  p.ram[12] = 3;
  p.ag_pin = 2;
  p.thb_r.z1 = 4;
  p.userLocals[313] = 5;
  p.resetVariables();
  EXPECT_EQ(p.srate, 48000);
  EXPECT_EQ(p.slider5, 1);
  EXPECT_EQ(p.ram[12], 3);
  EXPECT_EQ(p.ag_pin, 0);
  EXPECT_EQ(p.thb_r.z1, 0);
  EXPECT_EQ(p.userLocals[313], 0);
}

TEST(EffectFrame, MemoryIndexRule) {
  LinearVXR_Program p;
  struct Case {
    double x;
    double* expected;
  };
  // Negative and NaN indexes give ram[0]; 8388607 is the last ram cell, and 8388608, 1e12 and
  // infinity give the dummy cell. 3.999995 reaches ram[4] but 3.99998 stays at ram[3], so only
  // values within that narrow margin below an integer round up.
  const Case cases[] = {
      {-5, &p.ram[0]},           {kNaN, &p.ram[0]},     {8388608, &p.dummy},
      {1e12, &p.dummy},          {3.999995, &p.ram[4]}, {3.99998, &p.ram[3]},
      {8388607, &p.ram[8388607]}, {kInf, &p.dummy},
  };
  for (const Case& c : cases) EXPECT_EQ(p.memAt(c.x), c.expected) << c.x;
}

TEST(EffectArithmetic, StoreGuard) {
  // Denormals such as 1e-310, infinities and NaN become 0, while the smallest normal-range case,
  // 1e-300, and the largest double both pass unchanged.
  const double cases[][2] = {{1e-310, 0},  {-1e-309, 0},    {kInf, 0},  {-kInf, 0},
                             {kNaN, 0},    {1e-300, 1e-300}, {-5, -5},  {-0.0, 0},
                             {1.7976931348623157e308, 1.7976931348623157e308}};
  for (const auto& c : cases) {
    const double r = linear_vxr::finiteOrZero(c[0]);
    EXPECT_EQ(r, c[1]) << c[0];
    // EXPECT_EQ treats -0.0 as equal to 0, so this line is what requires the result to be +0.0.
    EXPECT_FALSE(std::signbit(r) && r == 0) << "zero must be +0.0 for " << c[0];
  }
}

TEST(EffectArithmetic, ModuloAndBitwiseAnd) {
  // The cases expect the following: a 0.5 divisor gives the same 7 as a zero divisor, -7.5 mod 2
  // and 7 mod -3 both give 1, NaN gives 0, and 1e30 mod 1e30 gives 0.
  const double modulo[][3] = {{7, 0, 7}, {-7.5, 2, 1}, {7, -3, 1}, {kNaN, 3, 0},
                              {7, 0.5, 7}, {1e30, 1e30, 0}};
  for (const auto& c : modulo) EXPECT_EQ(linear_vxr::eelModulo(c[0], c[1]), c[2]) << c[0];
  // 12.9 acts as 12, giving 1100 & 1010 = 1000 = 8. -1 and 1e300 both keep every bit of the other
  // operand, and NaN on either side gives 0.
  const double bitand_[][3] = {{-1, 6, 6}, {6, kNaN, 0}, {kNaN, 6, 0}, {12.9, 10, 8},
                               {1e300, 5, 5}};
  for (const auto& c : bitand_) EXPECT_EQ(linear_vxr::eelAnd(c[0], c[1]), c[2]) << c[0];
}

TEST(EffectArithmetic, LoopCount) {
  const struct {
    double n;
    int32_t passes;
  } cases[] = {{2.9, 2}, {-5, 0}, {kNaN, 0}, {1e12, 1048576}, {2000000, 1048576},
               {0.5, 0}, {1048576, 1048576}, {kInf, 1048576}};
  for (const auto& c : cases) EXPECT_EQ(linear_vxr::loopCount(c.n), c.passes) << c.n;
}

TEST(EffectDescription, RecordAndSliderTable) {
  const jsfx::EffectDescriptor& d = effectDescriptor();
  EXPECT_STREQ(d.name, "ZAMP - Linear VXR (by Halvik)");
  EXPECT_EQ(d.numInputs, 2);
  EXPECT_EQ(d.numOutputs, 2);
  EXPECT_EQ(d.gfxWidth, 496);
  EXPECT_EQ(d.gfxHeight, 380);
  EXPECT_EQ(d.fps, 30);
  EXPECT_EQ(d.keepVariables, 1);
  EXPECT_STREQ(d.gmemName, "KEMB_NamedV1");
  ASSERT_EQ(d.sliderCount, 31);
  // Slider i + 1 lives at sliders[i], so sliders[21] below is slider 22 and sliders[29] is slider
  // 30.
  for (int i = 0; i < d.sliderCount; ++i) {
    const jsfx::SliderInfo& s = d.sliders[i];
    EXPECT_EQ(s.number, i + 1);
    EXPECT_STREQ(s.variable, "");
    EXPECT_STREQ(s.shape, "");
    EXPECT_LE(s.minimum, s.defaultValue);
    EXPECT_LE(s.defaultValue, s.maximum);
  }
  EXPECT_EQ(d.sliders[21].defaultValue, 88.3);
  EXPECT_EQ(d.sliders[22].step, 10);
  EXPECT_STREQ(d.sliders[4].listNames, "Off - New\tOn - Old");
  EXPECT_STREQ(d.sliders[20].listNames, "Graphite\tConsole\tInstrument");
  EXPECT_STREQ(d.sliders[29].label, "Mix (%)");
}

TEST(EffectDescription, LiteralAndNamedStrings) {
  auto program = createEffectProgram();
  // The StringAccess object stays alive across every readString call in this test.
  jsfx::StringAccess access(program.get());
  const struct {
    double handle;
    const char* text;
  } cases[] = {{10000, "Default"},       {10007, "v1.8.1"},  {10065, "ZAMP"},
               {10066, ""},              {10101, "?"},       {10125, "Русский"},
               {10134, "Click anywhere to close."}};
  for (const auto& c : cases) {
    const std::string* s = program->readString(c.handle);
    ASSERT_NE(s, nullptr) << c.handle;
    EXPECT_EQ(*s, c.text) << c.handle;
  }
  EXPECT_EQ(*program->readString(10150), "%d more wait for a free place");
  // Literal handles run from 10000 through 10150; the next handle has no string.
  EXPECT_EQ(program->readString(10151), nullptr);
  EXPECT_NE(program->readString(90017), nullptr);  // zk_l, the last named string
  EXPECT_EQ(program->namedStringNames.front(), "lo_ver");
  EXPECT_EQ(program->embeddedFileCount, 0);
}

TEST(EffectDescription, OutsideSliderValuesAreClampedNonFiniteGivingTheDefault) {
  const struct {
    int32_t number;
    double in, out;
  } cases[] = {{3, 300, 24},   {3, -300, -24},  {3, kNaN, 0},     {22, kNaN, 88.3},
               {22, kInf, 88.3}, {22, -kInf, 88.3}, {22, 10, 60}, {1, 55.5, 55.5},
               {31, kInf, 1},  {40, 7, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(linear_vxr::clampSliderValue(c.number, c.in), c.out) << c.number << " " << c.in;
}

}  // namespace
