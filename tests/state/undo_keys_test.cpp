// Undo keys of a shared instance: commits only of real changes, recalls of known keys only, and
// the end of the key space.

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace {

using testing_support::ProcessorUnderTest;

// Storing the current snapshot gives key 0 a baseline; committing a capture of the same state then
// returns -1 and spends no key, so currentKey stays 0 and nextKey stays 1.
TEST(UndoKeys, AGestureWithoutChangeRecordsNoKey) {
  ProcessorUnderTest p;
  auto& shared = p.shared();
  shared.storeCurrentSnapshot(shared.captureSnapshot());
  EXPECT_EQ(shared.commitSnapshot(shared.captureSnapshot()), -1);
  EXPECT_EQ(shared.currentKey.load(), 0);
  EXPECT_EQ(shared.nextKey, 1);
}

TEST(UndoKeys, AChangedStateGetsTheNextKeyAndCanBeUndoneAndRedone) {
  ProcessorUnderTest p;
  auto& shared = p.shared();
  shared.storeCurrentSnapshot(shared.captureSnapshot());
  p.program().slider2 = 0.9;
  p.program().kept = 5;
  EXPECT_EQ(shared.commitSnapshot(shared.captureSnapshot()), 1);
  EXPECT_EQ(shared.currentKey.load(), 1);

  ASSERT_TRUE(shared.recallSnapshot(0));  // undo
  EXPECT_EQ(p.program().slider2, 0.5);
  EXPECT_EQ(p.program().kept, 0);
  EXPECT_EQ(shared.currentKey.load(), 0);
  EXPECT_EQ(shared.latencyChanged.load(), 0) << "the latency stayed, so no restart is asked for";
  // The latency changes between undo and redo; the recall of key 1 is expected to raise
  // latencyChanged and publish 32, while the undo above, with no latency change, left the flag at
  // 0.
  p.program().pdc_delay = 32;
  ASSERT_TRUE(shared.recallSnapshot(1));  // redo
  EXPECT_EQ(p.program().slider2, 0.9);
  EXPECT_EQ(p.program().kept, 5);
  EXPECT_EQ(shared.latencyChanged.load(), 1);
  EXPECT_EQ(shared.latency.load(), 32);
}

// No snapshot was stored for the current key, so the commit has nothing to compare against: it
// returns -1 and stores nothing.
TEST(UndoKeys, CommitWithoutASnapshotOfTheCurrentKeyStoresNothing) {
  ProcessorUnderTest p;
  p.program().kept = 1;
  EXPECT_EQ(p.shared().commitSnapshot(p.shared().captureSnapshot()), -1);
  EXPECT_TRUE(p.shared().snapshots.empty());
}

TEST(UndoKeys, RecallOfAMissingKeyChangesNothing) {
  ProcessorUnderTest p;
  auto& shared = p.shared();
  shared.storeCurrentSnapshot(shared.captureSnapshot());
  p.program().kept = 3;
  // Key 7 was never stored, so the recall reports false and leaves the program, currentKey and
  // latencyChanged as they were.
  EXPECT_FALSE(shared.recallSnapshot(7));
  EXPECT_EQ(p.program().kept, 3);
  EXPECT_EQ(shared.currentKey.load(), 0);
  EXPECT_EQ(shared.latencyChanged.load(), 0);
  EXPECT_TRUE(shared.knowsKey(0));
  EXPECT_FALSE(shared.knowsKey(7));
}

TEST(UndoKeys, ExhaustedKeysRecordNothingMore) {
  ProcessorUnderTest p;
  auto& shared = p.shared();
  // Starting at 0xFFFF leaves one key: the first commit takes it, the second returns -1, and
  // startNewHistory empties snapshots but has no fresh key to move to.
  shared.nextKey = 0xFFFF;
  shared.storeCurrentSnapshot(shared.captureSnapshot());
  p.program().kept = 1;
  EXPECT_EQ(shared.commitSnapshot(shared.captureSnapshot()), 0xFFFF);
  shared.storeCurrentSnapshot(shared.captureSnapshot());
  p.program().kept = 2;
  EXPECT_EQ(shared.commitSnapshot(shared.captureSnapshot()), -1);
  EXPECT_EQ(shared.currentKey.load(), 0xFFFF);
  EXPECT_EQ(p.program().kept, 2) << "the program keeps working";
  shared.startNewHistory();
  EXPECT_EQ(shared.currentKey.load(), 0xFFFF) << "no fresh key is left for a new history";
  EXPECT_TRUE(shared.snapshots.empty());
}

}  // namespace
