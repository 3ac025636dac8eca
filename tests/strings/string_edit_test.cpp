// Growing and copying strings never allocates while the string lock is held, the lock that
// the audio sections take too; the results are those of a plain copy.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "jsfx/builtins/strings.h"
#include "jsfx/string_edit.h"
#include "string_test_program.h"
#include "tests/support/allocation_counter.h"

namespace {

using namespace strings_test;
using testing_support::CountAllocations;

// Slot handles; 7 is left unset so one case writes into an empty slot.
constexpr double kDest = 1, kLong = 2, kFormat = 3, kSmall = 4, kUnused = 7;
// 3000 bytes is more than a string holds without the heap, so every case needs memory somewhere.
const std::string kLongText(3000, 'L');

struct Case {
  const char* what;
  std::function<void(StringTestProgram&)> call;
  double result;  // the handle whose text is checked
  std::string expected;
};

// Each case runs twice: counted without the lock it must allocate, which shows it needs memory at
// all; counted with stringLock it must allocate nothing, and the text must still come out whole.
TEST(StringEdit, GrowingNeverAllocatesUnderTheLock) {
  std::string copied;
  const Case cases[] = {
      {"strcpy", [](StringTestProgram& p) { double d = kDest, s = kLong; jsfx::strcpy(&p, &d, &s); },
       kDest, kLongText},
      {"strcpy into an empty slot",
       [](StringTestProgram& p) { double d = kUnused, s = kLong; jsfx::strcpy(&p, &d, &s); },
       kUnused, kLongText},
      {"strcat", [](StringTestProgram& p) { double d = kDest, s = kLong; jsfx::strcat(&p, &d, &s); },
       kDest, "ab" + kLongText},
      {"strcat onto itself",
       [](StringTestProgram& p) { double d = kLong, s = kLong; jsfx::strcat(&p, &d, &s); }, kLong,
       kLongText + kLongText},
      {"strncat",
       [](StringTestProgram& p) {
         double d = kDest, s = kLong, m = 2000;
         jsfx::strncat(&p, &d, &s, &m);
       },
       kDest, "ab" + std::string(2000, 'L')},
      {"strncpy",
       [](StringTestProgram& p) {
         double d = kDest, s = kLong, m = 2500;
         jsfx::strncpy(&p, &d, &s, &m);
       },
       kDest, std::string(2500, 'L')},
      {"strcpy_substr",
       [](StringTestProgram& p) {
         // Offset 5 of 3000 bytes leaves 2995.
         Args a{kDest, kLong, 5};
         jsfx::strcpy_substr(&p, a.count(), a.refs());
       },
       kDest, std::string(2995, 'L')},
      {"str_setlen",
       [](StringTestProgram& p) {
         // Length 4000 pads "ab" with 3998 spaces.
         double d = kDest, n = 4000;
         jsfx::str_setlen(&p, &d, &n);
       },
       kDest, "ab" + std::string(3998, ' ')},
      {"str_setchar past the end",
       [](StringTestProgram& p) {
         // Position 15 is the string's length, so the byte is appended and the string outgrows its
         // 15 inline bytes.
         Args a{kSmall, 15, 'x'};
         jsfx::str_setchar(&p, a.count(), a.refs());
       },
       kSmall, "fifteen bytes.." "x"},
      {"sprintf",
       [](StringTestProgram& p) {
         // "%s|%s" with the long text twice makes 6001 bytes.
         Args a{kDest, kFormat, kLong, kLong};
         jsfx::sprintf(&p, a.count(), a.refs());
       },
       kDest, kLongText + "|" + kLongText},
      {"copyString",
       [&copied](StringTestProgram& p) { jsfx::copyString(&p, kLong, &copied); }, kLong,
       kLongText},
  };
  for (const Case& c : cases) {
    for (const bool underLock : {false, true}) {
      StringTestProgram program;
      program.set(kDest, "ab");
      program.set(kLong, kLongText);
      program.set(kFormat, "%s|%s");
      program.set(kSmall, "fifteen bytes..");  // the most a string holds without the heap
      // Cleared for each run so the final check sees only the last run's copy.
      copied = std::string();
      size_t allocations;
      {
        CountAllocations count(underLock ? &program.stringLock : nullptr);
        c.call(program);
        allocations = count.count();
      }
      if (underLock) EXPECT_EQ(allocations, 0u) << c.what;
      else EXPECT_GT(allocations, 0u) << c.what << ": the case must need memory to show anything";
      EXPECT_EQ(program.get(c.result), c.expected) << c.what;
    }
  }
  EXPECT_EQ(copied, kLongText);
}

TEST(StringEdit, HandlesThatNameNoWritableStringChangeNothing) {
  StringTestProgram program;
  int edits = 0;
  // A literal is read-only and 5000 and 1e12 name no string; for each, editString returns false
  // and never runs the edit callback.
  for (const double handle : {kLiteralHello, kNoString, 1e12}) {
    EXPECT_FALSE(jsfx::editString(
        &program, handle, [](const std::string&) { return size_t(100); },
        [&edits](std::string&) { ++edits; }));
  }
  EXPECT_EQ(edits, 0);
  std::string out = "kept";
  // copyString fails without touching out when the handle names no string, but it reads literals.
  EXPECT_FALSE(jsfx::copyString(&program, kNoString, &out));
  EXPECT_EQ(out, "kept");
  EXPECT_TRUE(jsfx::copyString(&program, kLiteralHello, &out));
  EXPECT_EQ(out, "hello");
}

}  // namespace
