// The safe-write helper: whole replacement, the old file kept on every failure, and
// temporaries that a shared folder cannot redirect.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sys/files.h"
#include "tests/runtime/temp_folder.h"
#include "tests/support/file_traps.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Reads the whole file in binary mode; a file that can't be opened reads as an empty string.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Lists only the folder's direct entries. Each test expects exactly one entry, so the unspecified
// iteration order never matters.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

// Builds a writer for replaceFile that reports success only when fwrite accepted every byte. The
// text is captured by value, so the callback doesn't depend on the caller's argument staying
// alive.
std::function<bool(std::FILE*)> writes(const std::string& text) {
  return [text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); };
}

TEST(ReplaceFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  TempFolder folder;
  const std::string path = folder.file("data.bin");
  // The old contents are longer than "new", so reading back exactly "new" shows the file was
  // replaced whole rather than overwritten in place.
  std::ofstream(path) << "old and longer contents";
  ASSERT_TRUE(sys::replaceFile(path, path + ".tmp", writes("new")));
  EXPECT_EQ(contents(path), "new");
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"data.bin"});
}

TEST(ReplaceFile, EveryFailureKeepsTheOldFileAndRemovesTheTemporary) {
  const struct {
    const char* what;
    bool targetIsFolder;  // the rename cannot replace a folder
    bool refuse;          // the writer reports failure
    bool limitSize;       // the buffered data cannot reach the file
  } cases[] = {{"writer refuses", false, true, false},
               {"flush beyond the size limit", false, false, true},
               {"rename onto a folder", true, false, false}};
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string path = folder.file("data.bin");
    if (c.targetIsFolder) fs::create_directory(path);
    else std::ofstream(path) << "old";
    {
      // A 4-byte limit is below the 25-byte text, so the buffered data fails when it is flushed.
      // The enclosing block lifts the limit before the old file is read back and before the next
      // case runs.
      testing_support::FileSizeLimit limit(c.limitSize ? 4 : RLIM_INFINITY);
      const auto write = c.refuse ? std::function<bool(std::FILE*)>([](std::FILE*) { return false; })
                                  : writes("a new text of some length");
      EXPECT_FALSE(sys::replaceFile(path, path + ".tmp", write)) << c.what;
    }
    if (c.targetIsFolder) EXPECT_TRUE(fs::is_directory(path)) << c.what;
    else EXPECT_EQ(contents(path), "old") << c.what;
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"data.bin"}) << c.what;
  }
}

TEST(ReplaceFile, LinksPlantedAtTemporaryNamesAreNeverFollowed) {
  TempFolder folder, outside;
  const std::string path = folder.file("data.bin");
  // The traps must still be intact after each replacement, which shows the write went only to the
  // target's own name.
  const testing_support::TemporaryTraps traps(path + ".tmp", outside.file("victim"));
  ASSERT_TRUE(sys::replaceFile(path, path + ".tmp", writes("new")));
  EXPECT_TRUE(traps.intact());
  EXPECT_EQ(contents(path), "new");
  EXPECT_FALSE(fs::is_symlink(path));
  // The helper also refuses to write through a link left at the target's own name: the
  // rename replaces the link itself.
  fs::remove(path);
  // The target is now itself a link to the outside file. The replacement must leave a regular file
  // there and leave the linked file untouched.
  fs::create_symlink(outside.file("victim"), path);
  ASSERT_TRUE(sys::replaceFile(path, path + ".tmp", writes("again")));
  EXPECT_TRUE(traps.intact());
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(contents(path), "again");
}

TEST(ReplaceFile, ANewFileFollowsTheProcessMask) {
  TempFolder folder;
  const std::string path = folder.file("data.bin");
  // With mask 022, a file created with mode 0666 ends up as 0666 & ~022 = 0644. The previous mask
  // is restored before any assertion can leave the test early.
  const mode_t previous = umask(022);
  const bool replaced = sys::replaceFile(path, path + ".tmp", writes("x"));
  umask(previous);
  ASSERT_TRUE(replaced);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Masking with 0777 keeps only the permission bits and drops the file-type bits of st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
