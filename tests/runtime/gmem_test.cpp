// gmem: the process-wide blocks, their file names, layout and lifecycle.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "jsfx/gmem.h"
#include "temp_folder.h"
#include "tests/support/file_traps.h"
#include "test_program.h"

namespace {

using testing_support::TempFolder;
using testing_support::TestProgram;

std::vector<char> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void writeFile(const std::string& path, const std::vector<double>& values, size_t extraBytes = 0) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * 8));
  for (size_t i = 0; i < extraBytes; ++i) f.put('\x7f');
}

// Each test uses its own folder and names, and leaves the folder unset afterwards.
class GmemTest : public ::testing::Test {
 protected:
  void SetUp() override { jsfx::setGmemDirectory(folder.path()); }
  void TearDown() override { jsfx::setGmemDirectory(""); }
  std::unique_ptr<TestProgram> attached(const char* name) {
    auto p = std::make_unique<TestProgram>(16);
    jsfx::attachGmem(p.get(), name);
    return p;
  }
  TempFolder folder;
};

TEST(GmemFileName, UnsafeBytesBecomeUnderscores) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {{"", "default"},          {"KEMB_NamedV1", "KEMB_NamedV1"},
               {"a b", "a_b"},           {"../../etc/passwd", "______etc_passwd"},
               {"x/y\\z:", "x_y_z_"},    {"\xc3\xa9t\xc3\xa9", "__t__"},
               {"a-b_c", "a-b_c"},       {"..", "__"}};
  for (const auto& c : cases) EXPECT_EQ(jsfx::gmemFileName(c.name), c.file) << c.name;
}

TEST_F(GmemTest, ProgramsOfOneNameShareABlock) {
  auto a = attached("Share");
  auto b = attached("Share");
  auto other = attached("Other");
  double i = 7;
  *jsfx::gmem(a.get(), &i) = 3.5;
  EXPECT_EQ(*jsfx::gmem(b.get(), &i), 3.5);
  EXPECT_EQ(*jsfx::gmem(other.get(), &i), 0.0);
  EXPECT_EQ(a->gmem, b->gmem);
}

TEST_F(GmemTest, NullAndEmptyNamesShareTheDefaultFile) {
  auto a = attached(nullptr);
  auto b = attached("");
  auto c = attached("default");
  EXPECT_EQ(a->gmem, b->gmem);
  EXPECT_NE(a->gmem, c->gmem);  // another key, the same file
  EXPECT_EQ(a->gmem->path, folder.file("default.gmem"));
  EXPECT_EQ(c->gmem->path, folder.file("default.gmem"));
}

TEST_F(GmemTest, IndexTable) {
  auto p = attached("Index");
  double* block = p->gmem->block;
  const struct {
    double index;
    double* expected;
  } cases[] = {{-5, block},
               {std::numeric_limits<double>::quiet_NaN(), block},
               {0.99999, block + 1},
               {1048575, block + 1048575},
               {1048575.99999, &p->dummy},
               {std::pow(2.0, 40), &p->dummy},
               {std::numeric_limits<double>::infinity(), &p->dummy}};
  for (const auto& c : cases) {
    double i = c.index;
    EXPECT_EQ(jsfx::gmem(p.get(), &i), c.expected) << c.index;
  }
  TestProgram unattached(16);
  double i = 0;
  EXPECT_EQ(jsfx::gmem(&unattached, &i), &unattached.dummy);
}

TEST_F(GmemTest, FileHoldsValuesUpToTheLastNonZero) {
  {
    auto p = attached("Layout");
    p->gmem->block[3] = 1.25;
    p->gmem->block[9] = -2.0;
    p->gmem->block[10] = -0.0;  // trailing negative zero counts as zero
    p->flushGmem();
    const std::vector<char> bytes = readFile(folder.file("Layout.gmem"));
    ASSERT_EQ(bytes.size(), 80u);
    double v;
    std::memcpy(&v, bytes.data() + 72, 8);
    EXPECT_EQ(v, -2.0);
    p->gmem->block[20] = std::numeric_limits<double>::quiet_NaN();  // a NaN is a value
  }
  EXPECT_EQ(readFile(folder.file("Layout.gmem")).size(), 21u * 8);  // written on release
}

TEST_F(GmemTest, AllZeroBlockWritesAnEmptyFile) {
  attached("Zero")->flushGmem();
  EXPECT_TRUE(std::filesystem::exists(folder.file("Zero.gmem")));
  EXPECT_EQ(readFile(folder.file("Zero.gmem")).size(), 0u);
  EXPECT_EQ(attached("Zero")->gmem->block[0], 0.0);
}

TEST_F(GmemTest, LoadingTakesWholeValuesOnly) {
  writeFile(folder.file("Short.gmem"), {}, 7);
  EXPECT_EQ(attached("Short")->gmem->block[0], 0.0);
  writeFile(folder.file("Part.gmem"), {1.0, 2.0}, 5);
  auto p = attached("Part");
  EXPECT_EQ(p->gmem->block[1], 2.0);
  EXPECT_EQ(p->gmem->block[2], 0.0);
}

TEST_F(GmemTest, LongFileLoadsItsFirstMegaValues) {
  std::vector<double> values(jsfx::GMem::kSize + 10, 1.0);
  values[jsfx::GMem::kSize - 1] = 5.0;
  writeFile(folder.file("Long.gmem"), values);
  auto p = attached("Long");
  EXPECT_EQ(p->gmem->block[jsfx::GMem::kSize - 1], 5.0);
}

TEST_F(GmemTest, LifecycleThroughTheFile) {
  auto first = attached("Life");
  auto second = attached("Life");
  first->gmem->block[0] = 11;
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(folder.file("Life.gmem")));  // a holder remains
  EXPECT_EQ(second->gmem->block[0], 11);
  second.reset();  // the last holder writes the file
  auto third = attached("Life");
  EXPECT_EQ(third->gmem->block[0], 11);
}

TEST_F(GmemTest, NamesThatShareAFileAreSeparateBlocks) {
  auto blank = attached("a b");
  auto underscore = attached("a_b");
  EXPECT_NE(blank->gmem, underscore->gmem);
  blank->gmem->block[0] = 1;
  underscore->gmem->block[0] = 2;
  blank.reset();
  underscore.reset();  // written last: wins
  EXPECT_EQ(attached("a b")->gmem->block[0], 2);
}

// A pipe or a device in the file's place would hold the attach (and the host with it) for
// good; it is passed over, and the block starts empty.
TEST_F(GmemTest, APipeOrDeviceInPlaceOfTheFileIsNotRead) {
  for (const auto kind : testing_support::kBlockingKinds) {
    testing_support::plantBlocking(kind, folder.file("Pipe.gmem"));
    EXPECT_TRUE(testing_support::succeedsInChildWithin(10, [&] {
      auto p = attached("Pipe");
      return p->gmem->block[0] == 0.0 && p->gmem->block[100] == 0.0;
    })) << int(kind);
    testing_support::removeBlocking(folder.file("Pipe.gmem"));
  }
}

// A save killed half-way leaves its temporary; the next save of the name removes it once its
// process is gone.
TEST_F(GmemTest, TemporariesOfProcessesThatAreGoneAreRemoved) {
  std::fflush(nullptr);
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string stale = folder.file("Tidy.gmem.tmp." + std::to_string(gone) + "-3");
  const std::string live = folder.file("Tidy.gmem.tmp." + std::to_string(getppid()) + "-3");
  writeFile(stale, {1.0});
  writeFile(live, {1.0});
  attached("Tidy")->gmem->block[0] = 4.0;  // written on release
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_EQ(readFile(folder.file("Tidy.gmem")).size(), 8u);
}

// A failed write must leave the previous file intact, not truncate it.
TEST_F(GmemTest, FailedWriteKeepsTheOldFile) {
  writeFile(folder.file("Keep.gmem"), {1.0, 2.0, 3.0});
  auto p = attached("Keep");
  p->gmem->block[5] = 9;
  {
    testing_support::FileSizeLimit limit(16);  // 48 bytes cannot be written, even by root
    p->flushGmem();
    p.reset();
  }
  EXPECT_EQ(readFile(folder.file("Keep.gmem")).size(), 24u);
  // The next write goes through and leaves no temporary behind.
  attached("Keep")->gmem->block[5] = 9;
  EXPECT_EQ(readFile(folder.file("Keep.gmem")).size(), 48u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// Someone who can write the shared gmem folder plants links where temporaries go; the write
// stays inside the folder.
TEST_F(GmemTest, WriteNeverFollowsLinksAtTemporaryNames) {
  TempFolder outside;
  const testing_support::TemporaryTraps traps(folder.file("Trap.gmem.tmp"), outside.file("victim"));
  attached("Trap")->gmem->block[1] = 5.0;  // written on release
  EXPECT_TRUE(traps.intact());
  EXPECT_FALSE(std::filesystem::is_symlink(folder.file("Trap.gmem")));
  EXPECT_EQ(readFile(folder.file("Trap.gmem")).size(), 16u);
}

// The last holder goes on one thread while another thread attaches the name at the very
// start of that release: the attach either shares the live block or reads the file the
// release wrote, and no stale block writes later.
TEST_F(GmemTest, AttachDuringTheLastReleaseKeepsTheNewestValues) {
  static std::unique_ptr<TestProgram> late;
  static std::atomic<bool> armed;
  armed = true;
  writeFile(folder.file("Hold.gmem"), {1.0});
  auto last = attached("Hold");
  last->gmem->block[0] = 2.0;  // newer than the file
  jsfx::setGmemReleaseHook([] {
    if (!armed.exchange(false)) return;
    std::thread other([] {
      late = std::make_unique<TestProgram>(16);
      jsfx::attachGmem(late.get(), "Hold");
    });
    other.join();
  });
  last.reset();
  jsfx::setGmemReleaseHook(nullptr);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->gmem->block[0], 2.0);
  late.reset();
  EXPECT_EQ(attached("Hold")->gmem->block[0], 2.0);
}

TEST(Gmem, WithoutAFolderTheBlockLivesInMemoryOnly) {
  jsfx::setGmemDirectory("");
  TestProgram p(16);
  jsfx::attachGmem(&p, "Memory");
  EXPECT_TRUE(p.gmem->path.empty());
  p.gmem->block[0] = 1;
  p.flushGmem();  // nothing to write
}

// Attaching, flushing and releasing one name from two threads: the last release's write and
// a new attach's read never overlap (TSan checks the file and map accesses).
TEST_F(GmemTest, AttachAndReleaseFromTwoThreads) {
  attached("Race")->gmem->block[0] = 4.0;
  auto worker = [this] {
    for (int i = 0; i < 50; ++i) attached("Race")->flushGmem();
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_EQ(attached("Race")->gmem->block[0], 4.0);
}

}  // namespace
