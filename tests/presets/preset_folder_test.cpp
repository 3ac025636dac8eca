// Steps on a category folder: one listing for every slot, slots that files the store cannot
// read keep taken, the lock that other processes wait for, and what an interrupted save left.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "jsfx/builtins/preset_folder.h"
#include "preset_fixture.h"
#include "tests/support/file_traps.h"
#include "tests/support/folder_refusals.h"

namespace preset_test {
namespace {

using jsfx::preset_load;
using jsfx::preset_save;
using jsfx::PresetFolderState;
using jsfx::PresetFolderStep;

constexpr uint32_t kStride = 8;
constexpr double kLockWait = 0.05;

// One listing serves every slot: each loads its first file that gives values, zero-filled to
// the maximum; a slot without one is left alone.
TEST_F(PresetStoreTest, OneStepLoadsEverySlotFromOneListing) {
  fs::create_directories(folder());
  writeBytes(folder() / "01 one.hkpreset", presetBytes(3, {1, 2, 3}));
  writeBytes(folder() / "02 short.hkpreset", presetBytes(10, {4, 5}));
  writeBytes(folder() / "03 a no values.hkpreset", presetBytes(0, {}));  // passed over
  writeBytes(folder() / "03 b good.hkpreset", presetBytes(1, {6}));
  writeBytes(folder() / "05 long.hkpreset",
             presetBytes(12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  writeBytes(folder() / "011 not slot 10.hkpreset", presetBytes(1, {9}));
  writeBytes(folder() / "12 last.hkpreset", presetBytes(1, {12}));
  const struct {
    int slot;
    uint32_t read;
    std::vector<double> values;  // all kStride values; -1: untouched
  } cases[] = {
      {0, 3, {1, 2, 3, 0, 0, 0, 0, 0}},
      {1, 2, {4, 5, 0, 0, 0, 0, 0, 0}},
      {2, 1, {6, 0, 0, 0, 0, 0, 0, 0}},
      {3, 0, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {4, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {10, 0, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {11, 1, {12, 0, 0, 0, 0, 0, 0, 0}},
  };

  PresetFolderStep step(*program, nullptr, false, kLockWait);
  ASSERT_EQ(step.state(), PresetFolderState::kListed);
  for (const auto& c : cases) {
    std::fill(g, g + kStride + 1, -1.0);
    EXPECT_EQ(step.load(c.slot, g, kStride), c.read) << c.slot;
    EXPECT_EQ(std::vector<double>(g, g + kStride), c.values) << c.slot;
    EXPECT_EQ(g[kStride], -1.0) << "nothing past the maximum";
  }
}

TEST_F(PresetStoreTest, AStepOnAMissingFolderMakesItOnlyWhenItWillWrite) {
  {
    PresetFolderStep step(*program, nullptr, false, kLockWait);
    EXPECT_EQ(step.state(), PresetFolderState::kAbsent);
    EXPECT_FALSE(step.canWrite());
    EXPECT_FALSE(fs::exists(folder()));
  }
  {
    PresetFolderStep step(*program, nullptr, true, kLockWait);
    EXPECT_EQ(step.state(), PresetFolderState::kAbsent);  // nothing was there
    EXPECT_TRUE(step.canWrite());
    EXPECT_TRUE(fs::is_directory(folder()));
  }
  jsfx::setPresetsDirectory("");
  PresetFolderStep none(*program, nullptr, true, kLockWait);
  EXPECT_FALSE(none.hasStore());
  EXPECT_FALSE(none.canWrite());
}

// Files the store cannot read belong to someone: they keep their slot taken, and no save or
// removal of the store touches them.
TEST_F(PresetStoreTest, FilesTheStoreCannotReadKeepTheirSlotsAndStay) {
  fs::create_directories(folder());
  std::vector<uint8_t> laterFormat = presetBytes(2, {1, 2});
  laterFormat[7] = '2';
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } foreign[] = {
      {"01 later format.hkpreset", laterFormat},
      {"02 no values.hkpreset", presetBytes(0, {})},
      {"03 garbage.hkpreset", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const auto& f : foreign) writeBytes(folder() / f.name, f.bytes);
  fs::create_symlink(folder() / "nowhere", folder() / "04 dangling link.hkpreset");
  fs::create_directory(folder() / "05 a folder.hkpreset");
  // Without read permission (which does not bind the superuser, who reads it as a preset).
  writeBytes(folder() / "06 no permission.hkpreset", presetBytes(1, {4}));
  ASSERT_EQ(chmod((folder() / "06 no permission.hkpreset").c_str(), 0), 0);
  const int foreignSlots = access((folder() / "06 no permission.hkpreset").c_str(), R_OK) == 0 ? 5 : 6;
  if (foreignSlots == 5) fs::remove(folder() / "06 no permission.hkpreset");
  const std::vector<std::string> before = entries(folder());

  PresetFolderStep step(*program, nullptr, true, kLockWait);
  ASSERT_TRUE(step.canWrite());
  double values[4] = {7, 7, 7, 7};
  for (int slot = 0; slot < foreignSlots; ++slot) {
    EXPECT_TRUE(step.taken(slot)) << slot;
    EXPECT_TRUE(step.remove(slot));
    EXPECT_TRUE(step.save(slot, values, 1, "Mine"));  // beside the foreign file, not over it
  }
  EXPECT_FALSE(step.save(0, values, 1, "later format"));  // never over it
  EXPECT_FALSE(step.taken(6));
  for (const std::string& name : before)
    EXPECT_TRUE(fs::exists(folder() / name) || fs::is_symlink(folder() / name)) << name;
  EXPECT_EQ(step.load(0, values, 4), 1u);  // the store's own file of the slot
  EXPECT_EQ(values[0], 7);
}

// A pipe with no writer, or a device, named like a preset would hold an ordinary open or read
// for good; the store passes over it to the slot's next file. Run in a child process that an
// alarm ends, so that a hang fails the test instead of holding it.
TEST_F(PresetStoreTest, PipesAndDevicesNamedLikePresetsNeverHoldALoad) {
  fs::create_directories(folder());
  const char* names[] = {"01 a pipe.hkpreset", "01 b link.hkpreset", "01 c device.hkpreset"};
  for (size_t i = 0; i < std::size(names); ++i)
    testing_support::plantBlocking(testing_support::kBlockingKinds[i], (folder() / names[i]).string());
  writeBytes(folder() / "01 d good.hkpreset", presetBytes(1, {8}));
  const std::vector<std::string> before = entries(folder());
  EXPECT_TRUE(testing_support::succeedsInChildWithin(10, [&] {
    if (call(preset_load, program.get(), {0, 0, 4}) != 1.0 || g[0] != 8) return false;
    g[0] = 9;
    putName(100, "d good");
    return call(preset_save, program.get(), {0, 0, 1, 100, 8}) == 1.0;
  }));
  EXPECT_EQ(entries(folder()), before);  // the save left the pipe and the links alone
}

// What a save cut short by a crash leaves: its temporary, and for a save under a new name the
// slot's old file beside the new one. The next step keeps the newer file and removes the
// temporaries of processes that no longer run.
TEST_F(PresetStoreTest, AStepTidiesWhatAnInterruptedSaveLeft) {
  fs::create_directories(folder());
  std::fflush(nullptr);
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
  const std::vector<std::string> stale = {"03 .writing." + dead + "-0", "03 .writing." + dead + "-7"};
  const std::vector<std::string> kept = {"03 .writing." + alive + "-0", "03 .writing.x-1",
                                         "03 .writing", "notes.txt"};
  for (const std::string& name : stale) writeBytes(folder() / name, presetBytes(1, {1}));
  for (const std::string& name : kept) writeBytes(folder() / name, presetBytes(1, {1}));
  writeBytes(folder() / "03 Old.hkpreset", presetBytes(1, {1}));
  writeBytes(folder() / "03 New.hkpreset", presetBytes(1, {2}));
  writeBytes(folder() / "03 broken.hkpreset", {'x'});
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(folder() / "03 Old.hkpreset", now - std::chrono::hours(1));
  fs::last_write_time(folder() / "03 New.hkpreset", now);

  {
    PresetFolderStep step(*program, nullptr, false, kLockWait);
    double value = 0;
    EXPECT_EQ(step.load(2, &value, 1), 1u);
    EXPECT_EQ(value, 2);
  }
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {"03 New.hkpreset", "03 broken.hkpreset"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(folder()), expected);
}

// A step holds the folder against steps of other processes. Another process's save waits a
// moment for it, then fails (a host stopped in a debugger must not hold this one up); once the
// step is over the save goes through.
TEST_F(PresetStoreTest, AStepOfAnotherProcessHoldsTheFolderAndASaveGivesUpAfterAMoment) {
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    PresetFolderStep step(*program, nullptr, true, kLockWait);
    char c = step.canWrite() ? 'y' : 'n';
    if (write(held[1], &c, 1) != 1) _exit(1);
    if (read(release[0], &c, 1) != 1) _exit(2);
    double value = 5;
    _exit(step.save(0, &value, 1, "From child") ? 0 : 3);
  }
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  g[0] = 6;
  putName(100, "From parent");
  {
    PresetFolderStep step(*program, nullptr, true, kLockWait);
    EXPECT_EQ(step.state(), PresetFolderState::kNotLocked);
    EXPECT_EQ(step.error(), jsfx::PresetFolderError::kBusy);
    EXPECT_FALSE(step.canWrite());
  }
  EXPECT_EQ(call(preset_save, program.get(), {0, 0, 1, 100, 16}), 0.0);
  ASSERT_EQ(write(release[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"01 From child.hkpreset"});
  EXPECT_EQ(call(preset_save, program.get(), {0, 0, 1, 100, 16}), 1.0);
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"01 From parent.hkpreset"});
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

// Steps at instances' ends, on several threads, while another process holds the folder: they
// share one wait, the first one's, and then only try. A step that has the folder again ends
// the shared wait, so the next end that finds the folder held waits anew.
TEST_F(PresetStoreTest, StepsAtInstancesEndsShareOneWaitForAHeldFolder) {
  using Clock = std::chrono::steady_clock;
  constexpr double kEndWait = 1.0;
  const auto endStepBusy = [this] {
    const PresetFolderStep step(*program, nullptr, true, kEndWait,
                                jsfx::PresetLockWait::kInstanceEnd);
    return step.error() == jsfx::PresetFolderError::kBusy;
  };
  const auto seconds = [](Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
  };
  fs::create_directories(folder());
  {
    testing_support::FolderHeldByAnotherProcess other(folder().string());
    ASSERT_TRUE(other.held());
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> ends;
    int busy[4] = {};
    for (int& b : busy) ends.emplace_back([&b, &endStepBusy] { b = endStepBusy() ? 1 : 0; });
    for (std::thread& t : ends) t.join();
    EXPECT_TRUE(endStepBusy());
    const double all = seconds(start);
    EXPECT_GE(all, kEndWait * 0.9);
    // A wait each would take five times kEndWait: the bound leaves room for a busy machine.
    EXPECT_LT(all, kEndWait * 2.5) << "five ends, one wait";
    EXPECT_EQ(busy[0] + busy[1] + busy[2] + busy[3], 4);
    // An ordinary step waits its own wait, shared or not.
    const Clock::time_point own = Clock::now();
    PresetFolderStep step(*program, nullptr, true, 0.1);
    EXPECT_GE(seconds(own), 0.09);
  }
  EXPECT_FALSE(endStepBusy()) << "one try, the folder being free";
  testing_support::FolderHeldByAnotherProcess again(folder().string());
  ASSERT_TRUE(again.held());
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(endStepBusy());
  EXPECT_GE(seconds(start), kEndWait * 0.9) << "waited anew";
}

// An end that cannot open its folder at all (no permission) waits for nobody, so it leaves no
// shared wait behind: an end a while later that finds another folder held waits for it in full.
TEST_F(PresetStoreTest, AnEndRefusedItsFolderLeavesNoSharedWaitBehind) {
  using Clock = std::chrono::steady_clock;
  constexpr double kEndWait = 0.3;
  const std::string denied = "Denied", held = "Held";
  fs::create_directories(folder(denied));
  fs::create_directories(folder(held));
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder(denied).c_str(), 0300), 0);  // may not be read, so not opened
  ASSERT_EQ(chmod(folder(held).c_str(), 0777), 0);
  const int status = testing_support::asAnotherUser([&] {
    {
      const PresetFolderStep step(*program, &denied, true, kEndWait,
                                  jsfx::PresetLockWait::kInstanceEnd);
      if (step.error() != jsfx::PresetFolderError::kDenied) return false;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kEndWait + 0.05));
    testing_support::FolderHeldByAnotherProcess other(folder(held).string());
    if (!other.held()) return false;
    const Clock::time_point start = Clock::now();
    const PresetFolderStep step(*program, &held, true, kEndWait,
                                jsfx::PresetLockWait::kInstanceEnd);
    return step.error() == jsfx::PresetFolderError::kBusy &&
           std::chrono::duration<double>(Clock::now() - start).count() >= kEndWait * 0.9;
  });
  chmod(folder(denied).c_str(), 0755);
  if (status == testing_support::kCannotChangeUser) GTEST_SKIP() << "cannot change user here";
  EXPECT_EQ(status, 0);
}

// Two presets roots that reach one category folder through a link (two hosts with different
// application-data folders) take one lock: the folder's own.
TEST_F(PresetStoreTest, RootsThatReachOneFolderThroughALinkShareItsLock) {
  fs::create_directories(folder());
  testing_support::TempFolder otherRoot;
  fs::create_directory_symlink(folder(), fs::path(otherRoot.path()) / kGmemName);
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {  // a host whose presets root is the other one
    jsfx::setPresetsDirectory(otherRoot.path());
    PresetFolderStep step(*program, nullptr, false, kLockWait);
    char c = step.canWrite() ? 'y' : 'n';
    if (write(held[1], &c, 1) != 1 || read(release[0], &c, 1) != 1) _exit(1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  {
    PresetFolderStep step(*program, nullptr, false, kLockWait);
    EXPECT_EQ(step.error(), jsfx::PresetFolderError::kBusy);
    EXPECT_FALSE(step.canWrite());
  }
  ASSERT_EQ(write(release[1], "x", 1), 1);
  waitpid(child, nullptr, 0);
  PresetFolderStep step(*program, nullptr, false, kLockWait);
  EXPECT_TRUE(step.canWrite());
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

// The lock needs no write permission on anything but the folder's files: a user who did not
// make the folder, in a folder open to every user, saves and deletes there.
TEST_F(PresetStoreTest, AnotherUserSavesInAFolderThatEveryUserMayWrite) {
  g[0] = 1.0;
  putName(100, "First");
  ASSERT_EQ(call(preset_save, program.get(), {0, 0, 1, 100, 8}), 1.0);
  ASSERT_EQ(chmod(root.c_str(), 0777), 0);
  ASSERT_EQ(chmod(folder().c_str(), 0777), 0);
  const int status = testing_support::asAnotherUser([&] {
    g[0] = 2.0;
    putName(100, "Second");
    const bool saved = call(preset_save, program.get(), {1, 0, 1, 100, 8}) == 1.0;
    const bool removed = call(preset_save, program.get(), {1, 0, 0, 0, 0}) == 1.0;
    const bool again = call(preset_save, program.get(), {2, 0, 1, 100, 8}) == 1.0;
    return saved && removed && again;
  });
  if (status == testing_support::kCannotChangeUser) GTEST_SKIP() << "cannot change user here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entries(folder()),
            (std::vector<std::string>{"01 First.hkpreset", "03 Second.hkpreset"}));
}

}  // namespace
}  // namespace preset_test
