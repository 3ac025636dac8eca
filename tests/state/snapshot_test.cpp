// Undo snapshots over an effect instance: capture, comparison, recall and ser_quick.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state_test_program.h"
#include "vst/snapshot.h"

namespace {

using jsfx::vst3::captureSnapshot;
using jsfx::vst3::restoreSnapshot;
using jsfx::vst3::sameSnapshot;
using jsfx::vst3::Snapshot;
using state_test::makeInstance;
using state_test::programOf;

// Two captures of an unchanged instance compare equal. The third of three sliders is number 5 at
// its default of 0.75, and the program's blob is 4 bytes.
TEST(Snapshot, TwoCapturesWithoutChangeAreEqual) {
  auto instance = makeInstance();
  programOf(instance).kept = 3.5;
  const Snapshot a = captureSnapshot(instance);
  const Snapshot b = captureSnapshot(instance);
  EXPECT_TRUE(sameSnapshot(a, b));
  ASSERT_EQ(a.sliders.size(), 3u);
  EXPECT_EQ(a.sliders[2].number, 5);
  EXPECT_EQ(a.sliders[2].value, 0.75);
  EXPECT_EQ(a.blob.size(), 4u);
}

// Each case alters exactly one field of a copy; the nextafter case moves 0.25 by one unit in the
// last place, and even that must count as a difference.
TEST(Snapshot, ComparisonIsExact) {
  auto instance = makeInstance();
  const Snapshot base = captureSnapshot(instance);
  struct Case {
    const char* what;
    void (*change)(Snapshot&);
  };
  const Case cases[] = {
      {"blob byte", [](Snapshot& s) { s.blob[0] ^= 1; }},
      {"blob length", [](Snapshot& s) { s.blob += 'x'; }},
      {"slider count", [](Snapshot& s) { s.sliders.pop_back(); }},
      {"slider number", [](Snapshot& s) { s.sliders[1].number = 3; }},
      {"slider value", [](Snapshot& s) { s.sliders[0].value = std::nextafter(0.25, 1.0); }},
      {"NaN value", [](Snapshot& s) { s.sliders[0].value = std::nan(""); }},
  };
  for (const Case& c : cases) {
    Snapshot changed = base;
    c.change(changed);
    EXPECT_FALSE(sameSnapshot(base, changed)) << c.what;
  }
  Snapshot withNan = base;
  withNan.sliders[0].value = std::numeric_limits<double>::quiet_NaN();
  // Values are compared numerically, so a snapshot holding a NaN differs even from itself.
  EXPECT_FALSE(sameSnapshot(withNan, withNan)) << "a NaN never equals itself";
}

// A recall writes back every slider named in the snapshot, so slider1 returns to its captured
// default of 0.25. It runs @slider exactly once, leaves no slider update pending and clears the
// automation, change and dirty marks, so the host does not see the recall as an edit.
TEST(Snapshot, RecallRestoresSlidersAndStateWithoutReportingEdits) {
  auto instance = makeInstance();
  auto& program = programOf(instance);
  program.kept = 7;
  program.slider2 = 0.125;
  const Snapshot saved = captureSnapshot(instance);
  program.kept = 1;
  program.slider2 = 0.9;
  program.slider1 = 0.6;
  program.automateMask[0] = 2;
  program.changeMask[3] = 1;
  program.stateDirty = 1;
  const double slidersBefore = program.sliderRuns;

  restoreSnapshot(instance, saved);
  EXPECT_EQ(program.kept, 7);
  EXPECT_EQ(program.slider2, 0.125);
  EXPECT_EQ(program.slider1, 0.25);
  EXPECT_EQ(program.sliderRuns, slidersBefore + 1);
  EXPECT_EQ(instance.sliderPending, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(program.automateMask[i].load(), 0u);
    EXPECT_EQ(program.changeMask[i].load(), 0u);
  }
  EXPECT_EQ(program.stateDirty.load(), 0);
}

// Unlike a state load, which resets unnamed sliders to their defaults, a recall leaves sliders
// missing from the snapshot as they are.
TEST(Snapshot, RecallLeavesSlidersItDoesNotNameAlone) {
  auto instance = makeInstance();
  auto& program = programOf(instance);
  Snapshot partial = captureSnapshot(instance);
  partial.sliders.erase(partial.sliders.begin());  // forget slider 1
  program.slider1 = 0.9;
  restoreSnapshot(instance, partial);
  EXPECT_EQ(program.slider1, 0.9);
}

// Snapshots are kept by the host's undo history as numbers it hands back; a recall writes them
// as a state load does, each brought into its slider's range.
TEST(Snapshot, RecallBringsSliderValuesIntoRangeAsAStateLoadDoes) {
  auto instance = makeInstance();
  auto& program = programOf(instance);
  Snapshot s = captureSnapshot(instance);
  // 300 is clamped to slider 1's maximum of 1.0; NaN and -infinity take the default; slider 3 has
  // no range; and 300 has no slider variable at all.
  s.sliders = {{1, 300.0}, {2, std::nan("")}, {5, -HUGE_VAL}, {3, 42.0}, {300, 1.0}};
  restoreSnapshot(instance, s);
  EXPECT_EQ(program.slider1, 1.0);
  EXPECT_EQ(program.slider2, 0.5);   // the default
  EXPECT_EQ(program.slider5, 0.75);  // the default
  EXPECT_EQ(program.slider3, 42.0);  // no range known outside the table: stored as given
  // In-range values are stored unchanged, with no snapping to a step: 0.1 + 0.2 stays
  // 0.30000000000000004.
  s.sliders = {{1, 0.1 + 0.2}, {2, 0.0}, {5, 1.0}};
  restoreSnapshot(instance, s);
  EXPECT_EQ(program.slider1, 0.1 + 0.2);
  EXPECT_EQ(program.slider2, 0.0);
  EXPECT_EQ(program.slider5, 1.0);
}

// A pending re-initialisation resets every variable of an effect that does not keep them.
// Running it after the blob was loaded would throw the recalled state away.
TEST(Snapshot, PendingInitRunsBeforeTheRecallSoItCannotUndoIt) {
  auto instance = makeInstance();
  auto& program = programOf(instance);
  program.kept = 42;
  const Snapshot saved = captureSnapshot(instance);
  program.kept = 0;
  instance.reinitPending = 1;
  const double initsBefore = program.inits;

  // The pending @init runs first and is cleared, so the blob loaded afterwards survives with kept
  // back at 42.
  restoreSnapshot(instance, saved);
  EXPECT_EQ(instance.reinitPending, 0);
  EXPECT_EQ(program.inits, initsBefore + 1);
  EXPECT_EQ(program.kept, 42);
}

// quickSeen records the ser_quick value seen inside @serialize. A capture shows 1 there and leaves
// ser_quick at 0 afterwards, and a recall does the same.
TEST(Snapshot, SerQuickIsRaisedOnlyWhileASnapshotSerializes) {
  auto instance = makeInstance();
  auto& program = programOf(instance);
  const Snapshot saved = captureSnapshot(instance);
  EXPECT_EQ(program.quickSeen, 1);
  EXPECT_EQ(program.ser_quick, 0);
  program.quickSeen = -1;
  restoreSnapshot(instance, saved);
  EXPECT_EQ(program.quickSeen, 1);
  EXPECT_EQ(program.ser_quick, 0);
  // A project save leaves the flag as the effect set it.
  program.ser_quick = 0.5;
  instance.saveSerializedState();
  EXPECT_EQ(program.quickSeen, 0.5);
  EXPECT_EQ(program.ser_quick, 0.5);
}

// Without the flag the capture sees ser_quick as 0, and its blob is byte for byte a project save.
TEST(Snapshot, EffectWithoutSerQuickSerializesAsForAProject) {
  auto instance = makeInstance(/*withQuickFlag=*/false);
  auto& program = programOf(instance);
  program.kept = 2;
  const Snapshot saved = captureSnapshot(instance);
  EXPECT_EQ(program.quickSeen, 0);
  EXPECT_EQ(saved.blob, instance.saveSerializedState());
}

}  // namespace
