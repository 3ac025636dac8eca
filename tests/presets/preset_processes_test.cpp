// Preset files seen across processes, and a folder the process may not write.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "preset_fixture.h"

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
