// The audio-file built-ins on a program: handles, reading values into variables and memory,
// file_riff's report and resampling, and @gfx and the audio sections using files at once.

#include "jsfx/builtins/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "jsfx/builtins/core.h"
#include "tests/support/bare_program.h"
#include "wav_fixtures.h"

namespace {

using filestest::fixture;

// A program with memory of 64 values whose string slot 0 holds the path to open.
struct FileProgram : testing_support::BareProgram {
  FileProgram() : BareProgram(64) {}
  double open(const std::string& path) {
    {
      jsfx::StringAccess access(this);
      *writableString(0) = path;
    }
    double handle = 0;
    return jsfx::file_open(this, &handle);
  }
  double close(double handle) { return jsfx::file_close(this, &handle); }
  double avail(double handle) { return jsfx::file_avail(this, &handle); }
  double var(double handle, double* v) { return jsfx::file_var(this, &handle, v); }
  double mem(double handle, double offset, double count) {
    return jsfx::file_mem(this, &handle, &offset, &count);
  }
  void riff(double handle, double* channels, double* rate) {
    jsfx::file_riff(this, &handle, channels, rate);
  }
};

const std::string kStereo = fixture("pcm16_stereo.wav");

TEST(FileHandles, ReuseTheFirstFreeSlot) {
  FileProgram p;
  EXPECT_EQ(p.open(kStereo), 1);
  EXPECT_EQ(p.open(kStereo), 2);
  EXPECT_EQ(p.close(1), 0);
  EXPECT_EQ(p.open(kStereo), 1);
  EXPECT_EQ(p.close(0.99999), 0);  // handles take a small upward bias
  EXPECT_EQ(p.close(1), -1);
  const double bad[] = {0, -1, 3, NAN, 1e300};
  for (double h : bad) EXPECT_EQ(p.close(h), -1) << h;
  EXPECT_EQ(p.open(fixture("pcm8.wav")), -1);
  EXPECT_EQ(p.open(""), -1);
  EXPECT_EQ(p.open(kStereo + std::string(1, '\0') + "ignored"), 1);  // the path ends at a NUL
  double none = 5000;  // a handle that names no string
  EXPECT_EQ(jsfx::file_open(&p, &none), -1);
}

TEST(FileReads, GiveTheSamplesInFrameOrder) {
  FileProgram p;
  const double h = p.open(kStereo);
  const std::vector<double>& expected = filestest::readableFixtures()[0].samples;
  EXPECT_EQ(p.avail(h), 6);
  std::vector<double> got;
  double v = 0;
  while (p.var(h, &v)) got.push_back(v);
  EXPECT_EQ(got, expected);
  v = 42;
  EXPECT_EQ(p.var(h, &v), 0);  // at the end: the variable stays
  EXPECT_EQ(v, 42);
  EXPECT_EQ(p.avail(h), 0);
  for (double bad : {-1.0, 9.0, double(NAN)}) {
    EXPECT_EQ(p.var(bad, &v), 0);
    EXPECT_EQ(p.avail(bad), 0);
    EXPECT_EQ(p.mem(bad, 0, 4), 0);
  }
}

TEST(FileReads, MemCopiesUpToTheEndAndPastTheArrayIntoTheDummy) {
  FileProgram p;
  const double h = p.open(kStereo);
  const std::vector<double>& expected = filestest::readableFixtures()[0].samples;
  EXPECT_EQ(p.mem(h, -1, 2), 0);
  EXPECT_EQ(p.mem(h, 0, 0), 0);
  EXPECT_EQ(p.mem(h, 10, 2), 2);
  EXPECT_EQ(p.ram[10], expected[0]);
  EXPECT_EQ(p.ram[11], expected[1]);
  EXPECT_EQ(p.mem(h, 62, 100), 4);  // two into memory, two onto the dummy, then the end
  EXPECT_EQ(p.ram[62], expected[2]);
  EXPECT_EQ(p.ram[63], expected[3]);
  EXPECT_EQ(p.dummy, expected[5]);
  EXPECT_EQ(p.mem(h, 0, 5), 0);
}

TEST(FileRiff, ReportsAndResamplesOnlyWhenAsked) {
  FileProgram p;
  const double h = p.open(kStereo);
  double channels = 2, rate = 96000, v;
  p.var(h, &v);
  p.riff(h, &channels, &rate);  // channels 2 is not the code: only a report
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(p.avail(h), 5);
  channels = double(0x72717372);  // 'rqsr'
  rate = 88200.7;
  p.riff(h, &channels, &rate);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 88200);
  EXPECT_EQ(p.avail(h), 12);  // twice the frames, read again from the start
  channels = 1, rate = 1;
  p.riff(7, &channels, &rate);
  EXPECT_EQ(channels + rate, 0);
}

// The audio thread opens, reads and closes files while @gfx opens, resamples and closes
// others (the handle table grows and shrinks under both): every value arrives, in order.
// Both also share one file that @gfx resamples back and forth while the audio thread reads it.
TEST(FileThreads, TwoThreadsUseOneProgramsFiles) {
  FileProgram p;
  const std::vector<double>& expected = filestest::readableFixtures()[0].samples;
  const double shared = p.open(kStereo);
  ASSERT_GT(shared, 0);
  std::atomic<bool> done{false};
  std::thread gfx([&] {
    for (int turn = 0; !done.load(); ++turn) {
      const double a = p.open(kStereo), b = p.open(kStereo);
      double channels = double(0x72717372), rate = 48000;
      p.riff(a, &channels, &rate);
      channels = double(0x72717372), rate = turn % 2 ? 44100 : 22050;
      p.riff(shared, &channels, &rate);
      p.close(b);
      p.close(a);
    }
  });
  for (int round = 0; round < 500; ++round) {
    double sharedValue = NAN;
    if (p.var(shared, &sharedValue)) {
      ASSERT_TRUE(std::isfinite(sharedValue));
    }
    const double h = p.open(kStereo);
    ASSERT_GT(h, 0);
    std::vector<double> got;
    double v;
    while (p.var(h, &v)) got.push_back(v);
    ASSERT_EQ(got, expected);
    ASSERT_EQ(p.close(h), 0);
  }
  done = true;
  gfx.join();
}

}  // namespace
