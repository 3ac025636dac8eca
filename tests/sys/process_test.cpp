// Starting programs without a shell: detached and reaped, or followed with their output.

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

// Polls as a run loop's timer would, until the program has ended (bounded for a failing test).
bool pollUntilEnded(sys::ChildProgram& program) {
  for (int i = 0; i < 5000; ++i) {
    if (program.poll()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The state letter of a process in /proc ('Z' for one that ended and waits to be reaped), or
// 0 when there is no such process.
char processState(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text;
  std::getline(stat, text);
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

TEST(Process, RefusesWhatIsNoFullPath) {
  EXPECT_FALSE(sys::startDetached({}));
  EXPECT_FALSE(sys::startDetached({"touch", "/tmp/x"}));
  EXPECT_FALSE(sys::ChildProgram::start({"echo", "x"}, 10));
  EXPECT_FALSE(sys::ChildProgram::start({"/no/such/program"}, 10));
}

TEST(Process, AChildProgramGivesBoundedOutputAndItsExitStatus) {
  const std::string printf = sys::findProgram("printf");
  ASSERT_FALSE(printf.empty());
  std::unique_ptr<sys::ChildProgram> r =
      sys::ChildProgram::start({printf, "%s\\n", "one", "two"}, 6);
  ASSERT_TRUE(r);
  ASSERT_TRUE(pollUntilEnded(*r));
  EXPECT_EQ(r->exitStatus(), 0);
  EXPECT_EQ(r->output(), "one\ntw");
  EXPECT_EQ(r->outputDescriptor(), -1);

  const std::string falseProgram = sys::findProgram("false");
  std::unique_ptr<sys::ChildProgram> failing = sys::ChildProgram::start({falseProgram}, 10);
  ASSERT_TRUE(failing && pollUntilEnded(*failing));
  EXPECT_EQ(failing->exitStatus(), 1);
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "every run is reaped";
}

// A program that closes its output and goes on is still running: polling it neither waits for
// it nor takes it for ended.
TEST(Process, AProgramThatClosesItsOutputIsFollowedUntilItEnds) {
  testing_support::TempFolder folder;
  const std::string hold = folder.file("hold");
  std::ofstream(hold).put('x');
  // It gives up after about three seconds, so a poll that waited would see it end.
  std::unique_ptr<sys::ChildProgram> program = sys::ChildProgram::start(
      {sys::findProgram("sh"), "-c",
       "printf done; exec >&-; i=0; while [ -e \"$0\" ] && [ $i -lt 300 ]; do sleep 0.01; "
       "i=$((i+1)); done; exit 3",
       hold},
      100);
  ASSERT_TRUE(program);
  for (int i = 0; i < 5000 && program->outputDescriptor() >= 0; ++i) {
    EXPECT_FALSE(program->poll());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(program->outputDescriptor(), -1);
  EXPECT_EQ(program->output(), "done");
  EXPECT_FALSE(program->poll()) << "still running";
  unlink(hold.c_str());
  ASSERT_TRUE(pollUntilEnded(*program));
  EXPECT_EQ(program->exitStatus(), 3);
}

TEST(Process, DroppingARunningProgramEndsItAndWhatItStarted) {
  testing_support::TempFolder folder;
  const std::string pids = folder.file("pids");
  std::unique_ptr<sys::ChildProgram> program = sys::ChildProgram::start(
      {sys::findProgram("sh"), "-c", "sleep 30 & echo $$ $! > \"$0\"; wait", pids}, 100);
  ASSERT_TRUE(program);
  for (int i = 0; i < 5000 && readFile(pids).find(' ') == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string both = readFile(pids);
  ASSERT_NE(both.find(' '), std::string::npos);
  const std::string shell = both.substr(0, both.find(' '));
  const std::string sleeper = both.substr(both.find(' ') + 1);
  ASSERT_NE(processState(sleeper), 0);
  program.reset();
  EXPECT_EQ(processState(shell), 0) << "ended and reaped";
  for (int i = 0; i < 5000 && processState(sleeper) != 0 && processState(sleeper) != 'Z'; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const char left = processState(sleeper);
  EXPECT_TRUE(left == 0 || left == 'Z') << "what it started ended with it, state " << left;
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}

}  // namespace
