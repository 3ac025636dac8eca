// The web page and the reference-track chooser: what is started, and what comes back.

#include "vst/window_requests.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "editor_fixture.h"
#include "tests/runtime/temp_folder.h"

namespace {

using jsfx::vst3::ProgramLauncher;
using Strings = std::vector<std::string>;

// Knows some programs, records what it was asked to start, answers runs from a script.
class RecordingLauncher final : public ProgramLauncher {
 public:
  std::string findProgram(const std::string& name) override {
    auto found = known.find(name);
    return found == known.end() ? std::string() : found->second;
  }
  bool startDetached(const Strings& argv) override {
    started.push_back(argv);
    return true;
  }
  sys::ProgramResult run(const Strings& argv, size_t, const std::function<void()>& idle) override {
    ran.push_back(argv);
    if (idle) idle();
    return answer;
  }
  std::map<std::string, std::string> known{{"xdg-open", "/usr/bin/xdg-open"}};
  std::vector<Strings> started, ran;
  sys::ProgramResult answer;
};

void touch(const std::string& path) { std::ofstream(path).put('x'); }

TEST(WindowRequests, OnlyWebAddressesReachTheBrowser) {
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/zamp", true},
      {"HTTP://example.org", true},
      {"http://", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    RecordingLauncher launcher;
    EXPECT_EQ(jsfx::vst3::openWebPage(c.address, launcher), c.opened) << c.address;
    if (c.opened) {
      ASSERT_EQ(launcher.started.size(), 1u);
      EXPECT_EQ(launcher.started[0], (Strings{"/usr/bin/xdg-open", c.address}));
    } else {
      EXPECT_TRUE(launcher.started.empty()) << c.address;
    }
  }
  RecordingLauncher withoutOpener;
  withoutOpener.known.clear();
  EXPECT_FALSE(jsfx::vst3::openWebPage("https://example.org", withoutOpener));
}

TEST(WindowRequests, TheEffectsRequestsReachTheLauncherFromTheFrame) {
  editor_test::EditorFixture f;
  f.open();
  RecordingLauncher launcher;
  launcher.known["zenity"] = "/usr/bin/zenity";
  launcher.answer = {true, 0, "/x/a.wav\n/x/notes.txt\n/x/b.FLAC\n"};
  f.view().setProgramLauncher(&launcher);
  f.program().gfx_site_req = 1;
  f.program().gfx_open_req = 2;  // a folder
  f.view().runFrame();
  EXPECT_EQ(f.program().gfx_site_req, 0);
  EXPECT_EQ(f.program().gfx_open_req, 0);
  EXPECT_EQ(launcher.started.size(), jsfx::vst3::isWebAddress(jsfx::vst3::makerWebAddress()) ? 1u : 0u);
  ASSERT_EQ(launcher.ran.size(), 1u);
  EXPECT_EQ(launcher.ran[0], (Strings{"/usr/bin/zenity", "--file-selection",
                                      "--title=Choose a folder of reference tracks", "--directory"}));
  EXPECT_EQ(f.shared().gfx.droppedFiles, (Strings{"/x/a.wav", "/x/b.FLAC"}));

  // The next frame's @gfx takes the list; a cancelled chooser then leaves it empty.
  launcher.answer = {true, 1, ""};
  f.program().gfx_open_req = 1;
  f.view().runFrame();
  EXPECT_EQ(f.program().drops, 1);
  EXPECT_EQ(launcher.ran.size(), 2u);
  EXPECT_TRUE(f.shared().gfx.droppedFiles.empty());
}

TEST(WindowRequests, TheChooserIsTheFirstOneFoundOrNone) {
  RecordingLauncher launcher;
  launcher.known = {{"kdialog", "/opt/kdialog"}};
  launcher.answer = {true, 0, "/m/B.WAV\n/m/a.mp3\n"};
  int idles = 0;
  EXPECT_EQ(jsfx::vst3::chooseReferenceTracks(false, launcher, [&] { ++idles; }),
            (Strings{"/m/B.WAV", "/m/a.mp3"}))
      << "the chooser's order; no sort across picks";
  ASSERT_EQ(launcher.ran.size(), 1u);
  EXPECT_EQ(launcher.ran[0][0], "/opt/kdialog");
  EXPECT_EQ(launcher.ran[0][1], "--getopenfilename");
  EXPECT_GT(idles, 0);

  RecordingLauncher none;
  none.known.clear();
  EXPECT_TRUE(jsfx::vst3::chooseReferenceTracks(true, none, nullptr).empty());
  EXPECT_TRUE(none.ran.empty());
}

TEST(WindowRequests, ARealChooserProgramGetsItsArgumentsWithoutAShell) {
  testing_support::TempFolder folder;
  const std::string script = folder.file("zenity");
  const std::string argsFile = folder.file("args");
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << argsFile
        << "'\nprintf '%s\\n' /picked/one.wav '/picked/two $(x).ogg'\n";
  }
  chmod(script.c_str(), 0700);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", folder.path().c_str(), 1);
  const Strings chosen =
      jsfx::vst3::chooseReferenceTracks(false, jsfx::vst3::systemProgramLauncher(), nullptr);
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(chosen, (Strings{"/picked/one.wav", "/picked/two $(x).ogg"}));
  std::ifstream in(argsFile);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all,
            "--file-selection\n--title=Choose reference tracks\n--multiple\n--separator=\n\n"
            "--file-filter=Audio files | *.wav *.wave *.aif *.aiff *.aifc *.flac *.mp3 *.m4a "
            "*.aac *.caf *.ogg\n");
}

TEST(WindowRequests, AFolderGivesItsAudioFilesSortedAndSkipsLinksAndSubfolders) {
  testing_support::TempFolder folder;
  const std::string dir = folder.file("tracks");
  mkdir(dir.c_str(), 0700);
  for (const char* name : {"b.flac", "A.wav", "notes.txt", "c.WAVE"}) touch(dir + "/" + name);
  mkdir((dir + "/x").c_str(), 0700);
  touch(dir + "/x/y.wav");
  ASSERT_EQ(symlink((dir + "/x").c_str(), (dir + "/linked.wav").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/A.wav").c_str(), (dir + "/alias.wav").c_str()), 0);
  EXPECT_EQ(jsfx::vst3::expandReferenceTrackPath(dir),
            (Strings{dir + "/A.wav", dir + "/b.flac", dir + "/c.WAVE"}));
  // A picked link is taken by its name, never followed into a folder.
  EXPECT_EQ(jsfx::vst3::expandReferenceTrackPath(dir + "/linked.wav"), (Strings{dir + "/linked.wav"}));
  EXPECT_EQ(jsfx::vst3::expandReferenceTrackPath("/missing/track.ogg"), (Strings{"/missing/track.ogg"}));
  EXPECT_TRUE(jsfx::vst3::expandReferenceTrackPath(dir + "/notes.txt").empty());
}

TEST(WindowRequests, AudioFilesAreKnownByTheirExtensionInAnyCase) {
  struct Case {
    const char* path;
    bool audio;
  };
  const Case cases[] = {
      {"/a/track.Wav", true}, {"/a/t.aifc", true}, {"/a/t.m4a", true}, {"t.OGG", true},
      {"/a/.wav", false},     {"/a/track.wav.", false}, {"/a/track", false},
      {"/a/t.wav.txt", false}, {"/\xD0\xB6.flac", true}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(jsfx::vst3::isAudioFileName(c.path), c.audio) << c.path;
}

}  // namespace
