// The local paths of a dropped URI list.

#include "window/uri_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> paths(const std::string& data) {
  return window::localPathsFromUriList(data.data(), data.size());
}

TEST(UriList, TakesLocalFileUrisPercentDecodedInOrder) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> paths;
  };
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

TEST(UriList, ReadsABoundedAmount) {
  std::string many;
  for (size_t i = 0; i < window::kMaxDropPaths + 10; ++i) many += "file:///f\n";
  EXPECT_EQ(paths(many).size(), window::kMaxDropPaths);

  // A list that fills the bound exactly is read whole; one byte more and it is refused whole,
  // since reading it up to the bound would cut its last path.
  const std::string full = "file:///" + std::string(window::kMaxDropBytes - 8, 'a');
  const std::vector<std::string> got = paths(full);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), window::kMaxDropBytes - 7);
  EXPECT_TRUE(paths(full + "\n").empty());
  EXPECT_TRUE(
      paths("file:///" + std::string(window::kMaxDropBytes, 'a') + "\nfile:///late\n").empty());
  EXPECT_TRUE(window::localPathsFromUriList(nullptr, 10).empty());
}

TEST(UriList, AFileUriGivesItsPathBack) {
  EXPECT_EQ(window::fileUriOfPath("/a b/\xD0\xB6~x-y_z.wav"), "file:///a%20b/%D0%B6~x-y_z.wav");
  const std::string cases[] = {"/music/a.wav", "/a b/c%d#e?f&g", "/\xD0\xB6/\r\n\t.wav", "/",
                               "/x/../FILE:/%41"};
  for (const std::string& path : cases)
    EXPECT_EQ(paths(window::fileUriOfPath(path) + "\r\n"), std::vector<std::string>{path}) << path;
}

}  // namespace
