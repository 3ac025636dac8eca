// Saves and loads from several threads of one process go one after the other.

#include <atomic>
#include <thread>

#include "preset_fixture.h"

namespace preset_test {
namespace {

using jsfx::preset_load;
using jsfx::preset_save;

TEST_F(PresetStoreTest, ConcurrentSavesOfOneSlotLeaveOneWholeFile) {
  constexpr int kRounds = 25;
  constexpr int kValues = 600;  // more than one write buffer, so an unguarded write can tear
  for (int i = 0; i < kValues; ++i) g[i] = i + 1.0;
  putName(1000, "First");
  putName(1100, "Second");
  // The two savers share one block and only read it; the loader has a block of its own.
  auto second = makeProgram(kGmemName);
  auto reader = makeProgram("PresetTestReader");
  double* readerValues = reader->gmem->block;
  const double category = [&] {
    jsfx::StringAccess access(reader.get());
    *reader->writableString(0) = kGmemName;
    return 0.0;
  }();

  std::atomic<int> failedSaves{0}, partialLoads{0};
  auto saver = [&](jsfx::Program* p, double nameIndex) {
    for (int r = 0; r < kRounds; ++r)
      if (call(preset_save, p, {0, 0, kValues, nameIndex, 32}) != 1.0) ++failedSaves;
  };
  std::thread a(saver, program.get(), 1000.0);
  std::thread b(saver, second.get(), 1100.0);
  std::thread c([&] {
    for (int r = 0; r < kRounds; ++r) {
      const double got = call(preset_load, reader.get(), {0, 0, kValues, category});
      if (got != 0.0 && (got != kValues || readerValues[kValues - 1] != kValues)) ++partialLoads;
    }
  });
  a.join();
  b.join();
  c.join();

  EXPECT_EQ(failedSaves.load(), 0);
  EXPECT_EQ(partialLoads.load(), 0);
  const std::vector<std::string> files = entries(folder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0] == "01 First.hkpreset" || files[0] == "01 Second.hkpreset") << files[0];
  EXPECT_EQ(readBytes(folder() / files[0]).size(), 12 + 8u * kValues);
}

}  // namespace
}  // namespace preset_test
