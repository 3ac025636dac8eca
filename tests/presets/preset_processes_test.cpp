// Preset files seen across processes, writers in several processes, and folders that others
// may write or the process may not.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "preset_fixture.h"
#include "tests/support/file_traps.h"

namespace preset_test {
namespace {

using jsfx::preset_load;
using jsfx::preset_save;

constexpr int kSkip = 77;

// Runs body in a child process and returns its exit status (-1 when it did not exit).
template <typename Body>
int inChild(Body body) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(PresetStoreTest, TwoProcessesSeeEachOthersFiles) {
  // The child saves; the parent loads.
  ASSERT_EQ(inChild([&] {
              for (int i = 0; i < 4; ++i) g[20 + i] = 0.5 * i + 1.0;
              putName(40, "From child");
              return call(preset_save, program.get(), {6, 20, 4, 40, 64}) == 1.0 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(call(preset_load, program.get(), {6, 100, 4}), 4.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g[100 + i], 0.5 * i + 1.0);

  // The parent saves over it under another name; the child loads the new file.
  for (int i = 0; i < 3; ++i) g[20 + i] = -3.0 - i;
  putName(40, "From parent");
  ASSERT_EQ(call(preset_save, program.get(), {6, 20, 3, 40, 64}), 1.0);
  EXPECT_EQ(inChild([&] {
              std::fill(g, g + 200, 0.0);
              if (call(preset_load, program.get(), {6, 100, 4}) != 3.0) return 1;
              const bool same = g[100] == -3.0 && g[101] == -4.0 && g[102] == -5.0 && g[103] == 0.0;
              return same ? 0 : 2;
            }),
            0);
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"07 From parent.hkpreset"});
}

// Two processes save one slot under one name at the same time, again and again, while this
// one loads it: every load gives one save's values whole, never a mixture or a cut file.
TEST_F(PresetStoreTest, WritersInTwoProcessesNeverMixAPreset) {
  constexpr int kValues = 2048, kRounds = 60;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    fflush(nullptr);
    writers[w] = fork();
    if (writers[w] != 0) continue;
    char go;
    close(start[1]);
    if (read(start[0], &go, 1) != 0) _exit(3);  // released together when the pipe closes
    putName(kValues, "Shared");
    for (int round = 0; round < kRounds; ++round) {
      std::fill(g, g + kValues, 1000.0 * (w + 1) + round);
      // A save gives up when another process holds the folder for longer than a moment; the
      // writer tries again, as a preset menu does at its next frame.
      int tries = 0;
      while (call(preset_save, program.get(), {5, 0, kValues, kValues, 16}) != 1.0)
        if (++tries == 10000) _exit(1);
    }
    _exit(0);
  }
  close(start[0]);
  close(start[1]);
  ASSERT_GT(writers[0], 0);
  ASSERT_GT(writers[1], 0);

  int loads = 0, mixed = 0;
  int status[2] = {0, 0};
  bool done[2] = {false, false};
  while (!done[0] || !done[1]) {
    for (int w = 0; w < 2; ++w)
      if (!done[w] && waitpid(writers[w], &status[w], WNOHANG) == writers[w]) done[w] = true;
    std::fill(g, g + kValues, 0.0);
    if (call(preset_load, program.get(), {5, 0, kValues}) == 0.0) continue;
    ++loads;
    if (std::count(g, g + kValues, g[0]) != kValues || g[0] == 0.0) ++mixed;
  }
  for (int w = 0; w < 2; ++w) EXPECT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0);
  EXPECT_GT(loads, 0);
  EXPECT_EQ(mixed, 0) << "of " << loads << " loads";
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"06 Shared.hkpreset"});
  EXPECT_EQ(call(preset_load, program.get(), {5, 0, kValues}), double(kValues));
  EXPECT_TRUE(g[0] == 1000.0 + kRounds - 1 || g[0] == 2000.0 + kRounds - 1) << g[0];
}

// Someone who can write the shared presets folder plants links where temporaries go; the
// save stays inside the folder.
TEST_F(PresetStoreTest, SaveNeverFollowsLinksAtTemporaryNames) {
  testing_support::TempFolder outside;
  fs::create_directories(folder());
  const testing_support::TemporaryTraps traps((folder() / "01 .writing").string(),
                                              outside.file("victim"));
  g[0] = 4.0;
  putName(100, "Safe");
  ASSERT_EQ(call(preset_save, program.get(), {0, 0, 1, 100, 8}), 1.0);
  EXPECT_TRUE(traps.intact());
  EXPECT_FALSE(fs::is_symlink(folder() / "01 Safe.hkpreset"));
  EXPECT_EQ(call(preset_load, program.get(), {0, 10, 1}), 1.0);
  EXPECT_EQ(g[10], 4.0);
}

TEST_F(PresetStoreTest, ReadOnlyFolderRefusesTheSaveAndLeavesNoTemporaryFile) {
  g[0] = 1.0;
  putName(100, "Kept");
  ASSERT_EQ(call(preset_save, program.get(), {0, 0, 1, 100, 8}), 1.0);
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder().c_str(), 0555), 0);

  const int status = inChild([&] {
    // Permissions do not bind the superuser: the save runs as an unprivileged user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return kSkip;
    if (access(folder().c_str(), W_OK) == 0) return kSkip;
    g[0] = 2.0;
    putName(100, "Replacement");
    const bool refused = call(preset_save, program.get(), {0, 0, 1, 100, 16}) == 0.0 &&
                         call(preset_save, program.get(), {1, 0, 1, 100, 16}) == 0.0;
    const bool readable = call(preset_load, program.get(), {0, 50, 1}) == 1.0 && g[50] == 1.0;
    return refused && readable ? 0 : 1;
  });
  chmod(folder().c_str(), 0755);
  if (status == kSkip) GTEST_SKIP() << "cannot run without write permission here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"01 Kept.hkpreset"});
}

}  // namespace
}  // namespace preset_test
