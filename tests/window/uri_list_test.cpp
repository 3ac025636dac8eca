// The local paths of a dropped URI list.

#include "window/uri_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// nullopt means the list was refused whole, while an empty vector means it was read and held no
// local paths.
std::optional<std::vector<std::string>> paths(const std::string& data) {
  return window::localPathsFromUriList(data.data(), data.size());
}

// count distinct local paths, each line followed by the lines in between.
std::string listOf(size_t count, const std::string& between) {
  std::string list;
  // Each path /f0, /f1 and so on is distinct, so the last path taken shows order was kept and
  // nothing was dropped.
  for (size_t i = 0; i < count; ++i) list += "file:///f" + std::to_string(i) + "\r\n" + between;
  return list;
}

TEST(UriList, TakesLocalFileUrisPercentDecodedInOrder) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> paths;
  };
  // Scheme and host match without regard to case, and "localhost" counts as local; a line with a
  // bad escape, whether truncated, not hex, or decoding to a zero byte, is dropped whole, so of
  // those only "%41" survives.
  const Case cases[] = {
      {"two files, CR LF", "file:///music/a.wav\r\nfile:///music/b%20c.flac\r\n",
       {"/music/a.wav", "/music/b c.flac"}},
      {"localhost and case", "FILE://LocalHost/x.wav\nfile:///%D0%B6.wav",
       {"/x.wav", "/\xD0\xB6.wav"}},
      {"comments and other schemes", "# dragged\nhttp://site/a.wav\nfile:///ok.wav\n",
       {"/ok.wav"}},
      {"another machine", "file://other/x.wav\n", {}},
      {"relative or without slashes", "file:x.wav\nfile://\n", {}},
      {"bad escapes", "file:///a%2\nfile:///a%zz.wav\nfile:///a%00b\nfile:///%41\n", {"/A"}},
      {"no final line feed", "file:///end.wav", {"/end.wav"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(paths(c.data), c.paths) << c.what;
}

TEST(UriList, AListOfMorePathsThanTheBoundIsRefusedWhole) {
  static_assert(window::kMaxDropPaths == 1024);
  // Lines that name no local file do not count towards the bound.
  const std::string others = "# dragged\r\nhttp://site/a.wav\r\nfile://other/b.wav\r\n\r\n";
  struct Case {
    const char* what;
    size_t count;
    std::string between;
    bool refused;
  };
  const Case cases[] = {
      {"1024 paths", 1024, "", false},
      {"1025 paths", 1025, "", true},
      {"1024 paths among other lines", 1024, others, false},
      {"1025 paths among other lines", 1025, others, true},
  };
  for (const Case& c : cases) {
    const auto got = paths(listOf(c.count, c.between));
    if (c.refused) {
      // The message is built only when the check fails, that is, when got holds a value, so
      // got->size() is read only then.
      EXPECT_FALSE(got) << c.what << ": " << got->size() << " paths taken";
      continue;
    }
    ASSERT_TRUE(got) << c.what;
    ASSERT_EQ(got->size(), c.count) << c.what;
    EXPECT_EQ(got->back(), "/f" + std::to_string(c.count - 1)) << c.what;
  }
}

TEST(UriList, AListOfMoreBytesThanTheBoundIsRefusedWhole) {
  // A list that fills the bound exactly is read whole; one byte more and it is refused whole,
  // since reading it up to the bound would cut its last path.
  const std::string full = "file:///" + std::string(window::kMaxDropBytes - 8, 'a');
  const auto got = paths(full);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ((*got)[0].size(), window::kMaxDropBytes - 7);
  EXPECT_FALSE(paths(full + "\n"));
  // An over-long first line refuses the whole list, even though a later line would fit.
  EXPECT_FALSE(paths("file:///" + std::string(window::kMaxDropBytes, 'a') + "\nfile:///late\n"));
  // Null data with a non-zero size is refused, while the empty string below is read as an empty
  // list.
  EXPECT_FALSE(window::localPathsFromUriList(nullptr, 10));
  EXPECT_EQ(paths(""), std::vector<std::string>{}) << "an empty list is taken, with no paths";
}

TEST(UriList, AFileUriGivesItsPathBack) {
  // Spaces and non-ASCII bytes are escaped, while ~, - and _ stay literal.
  EXPECT_EQ(window::fileUriOfPath("/a b/\xD0\xB6~x-y_z.wav"), "file:///a%20b/%D0%B6~x-y_z.wav");
  // Each path must come back unchanged, so characters that the list reader would act on, such as
  // %, # and a raw CR LF that would end the line, have to be escaped by fileUriOfPath.
  const std::string cases[] = {"/music/a.wav", "/a b/c%d#e?f&g", "/\xD0\xB6/\r\n\t.wav", "/",
                               "/x/../FILE:/%41"};
  for (const std::string& path : cases)
    EXPECT_EQ(paths(window::fileUriOfPath(path) + "\r\n"), std::vector<std::string>{path}) << path;
}

}  // namespace
