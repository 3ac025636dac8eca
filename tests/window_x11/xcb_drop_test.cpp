// Our window as the drop target of another program's drag: a list of paths arrives whole,
// sent at once or in pieces, up to the bounds of bytes and of paths, and a longer one is
// refused whole.

#include <cstdio>
#include <string>
#include <vector>

#include "window/uri_list.h"
#include "x11_windows.h"

namespace {

using window_x11::OurWindow;
using window_x11::WindowsOnX11;
using Type = window::Event::Type;

// count distinct paths, each of pathBytes bytes.
std::vector<std::string> manyPaths(size_t count, size_t pathBytes) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < count; ++i) {
    char head[32];
    std::snprintf(head, sizeof head, "/music/%05zu-", i);
    std::string path = head;
    path.resize(pathBytes, 'x');
    paths.push_back(path);
  }
  return paths;
}

std::string uriList(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) list += window::fileUriOfPath(path) + "\r\n";
  return list;
}

TEST_F(WindowsOnX11, ADroppedListArrivesWholeUpToTheBoundsAndALongerOneIsRefusedWhole) {
  constexpr size_t kPieces = 64 * 1024;  // a source's piece size for large selections
  // Lines of exactly 1 KiB: 1024 of them fill the byte bound.
  const std::vector<std::string> fullBound = manyPaths(window::kMaxDropPaths, 1024 - 9);
  // Lines that name no local file, which the path bound does not count.
  const std::string others = "# from a browser\r\nhttp://example.org/a.wav\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::string extra;  // appended to the list
    size_t chunkBytes;  // 0: the list in one piece
    bool accepted;
  };
  const Case cases[] = {
      {"300 paths of 3 KB", manyPaths(300, 3012), "", 0, true},
      {"300 paths of 3 KB in pieces", manyPaths(300, 3012), "", kPieces, true},
      {"exactly the bound, in pieces", fullBound, "", kPieces, true},
      {"400 paths of 3 KB", manyPaths(400, 3012), "", 0, false},
      {"400 paths of 3 KB in pieces", manyPaths(400, 3012), "", kPieces, false},
      {"one byte over the bound", fullBound, "#", 0, false},
      {"one byte over the bound, in pieces", fullBound, "#", kPieces, false},
      {"1024 paths and other lines", manyPaths(1024, 40), others, 0, true},
      {"1025 paths", manyPaths(1025, 40), "", 0, false},
      {"1025 paths in pieces", manyPaths(1025, 40), "", 4096, false},
  };
  OurWindow target;
  ASSERT_NO_FATAL_FAILURE(open(target, 0, 0));
  for (const Case& c : cases) {
    const std::string list = uriList(c.paths) + c.extra;
    ASSERT_EQ(list.size() > window::kMaxDropBytes || c.paths.size() > window::kMaxDropPaths,
              !c.accepted)
        << c.what;
    target.sink.events.clear();
    user.startDrag(target.id(), 40, 50, list, c.chunkBytes);
    user.drop();
    ASSERT_TRUE(until([&] { return user.dropFinished(); })) << c.what;
    EXPECT_EQ(user.dropAccepted(), c.accepted) << c.what;
    const std::vector<window::Event> drops = target.sink.of(Type::Drop);
    if (!c.accepted) {
      for (const window::Event& drop : drops)
        ADD_FAILURE() << c.what << ": refused, yet " << drop.paths.size() << " paths arrived";
    } else if (drops.size() != 1) {
      ADD_FAILURE() << c.what << ": " << drops.size() << " drops";
    } else {
      EXPECT_TRUE(drops[0].paths == c.paths) << c.what << ": " << drops[0].paths.size() << " paths";
      EXPECT_EQ(drops[0].x, 40) << c.what;
      EXPECT_EQ(drops[0].y, 50) << c.what;
    }
  }
}

}  // namespace
