// Starting programs without a shell: detached and reaped, or waited for with their output.

#include "sys/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/runtime/temp_folder.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(Process, FindsProgramsOnThePathOnly) {
  EXPECT_EQ(sys::findProgram("sh").substr(0, 1), "/");
  EXPECT_EQ(sys::findProgram("no-such-program-here"), "");
  EXPECT_EQ(sys::findProgram("../bin/sh"), "") << "a name, not a path";
  EXPECT_EQ(sys::findProgram(""), "");
}

TEST(Process, ADetachedProgramRunsAndLeavesNoChildToReap) {
  testing_support::TempFolder folder;
  const std::string touch = sys::findProgram("touch");
  ASSERT_FALSE(touch.empty());
  // A name with shell syntax in it reaches the program as it is.
  const std::string marker = folder.file("ran; $(false) 'x'");
  ASSERT_TRUE(sys::startDetached({touch, marker}));
  // Nothing of ours is left to reap: the intermediate child is gone already.
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  for (int i = 0; i < 200 && !exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(exists(marker));
}

TEST(Process, RefusesWhatIsNoFullPath) {
  EXPECT_FALSE(sys::startDetached({}));
  EXPECT_FALSE(sys::startDetached({"touch", "/tmp/x"}));
  EXPECT_FALSE(sys::runProgram({"echo", "x"}, 10, nullptr).started);
  EXPECT_FALSE(sys::runProgram({"/no/such/program"}, 10, nullptr).started);
}

TEST(Process, RunCollectsBoundedOutputAndTheExitStatus) {
  const std::string printf = sys::findProgram("printf");
  ASSERT_FALSE(printf.empty());
  int idles = 0;
  const sys::ProgramResult r = sys::runProgram({printf, "%s\\n", "one", "two"}, 6, [&] { ++idles; });
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.output, "one\ntw");

  const std::string sleep = sys::findProgram("sleep");
  const sys::ProgramResult slow = sys::runProgram({sleep, "0.2"}, 10, [&] { ++idles; });
  EXPECT_EQ(slow.exitStatus, 0);
  EXPECT_GE(idles, 2) << "the caller's loop keeps running while it waits";

  const std::string falseProgram = sys::findProgram("false");
  EXPECT_EQ(sys::runProgram({falseProgram}, 10, nullptr).exitStatus, 1);
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "every run is reaped";
}

}  // namespace
