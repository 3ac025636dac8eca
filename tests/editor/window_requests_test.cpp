// The web page and the reference-track chooser: what is started, and what comes back.

#include "vst/window_requests.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "editor_fixture.h"
#include "tests/runtime/temp_folder.h"

namespace {

using jsfx::vst3::ProgramLauncher;
using jsfx::vst3::ReferenceTrackChooser;
using Strings = std::vector<std::string>;

// Knows some programs and records what it was asked to start. A chooser it starts is a small
// program that writes the scripted answer, stays open while the hold file exists (at most
// about three seconds) and exits with the answer's status.
class RecordingLauncher final : public ProgramLauncher {
 public:
  // An unknown name yields an empty path, which callers treat as not found.
  std::string findProgram(const std::string& name) override {
    auto found = known.find(name);
    return found == known.end() ? std::string() : found->second;
  }
  // Records the argv and reports success without running anything.
  bool startDetached(const Strings& argv) override {
    started.push_back(argv);
    return true;
  }
  // The argv is only recorded. What actually runs is a shell script: it prints the answer, closes
  // its output so the answer can be read before exit, then loops while the hold file exists, at
  // most 300 polls of 10 ms, and exits with the answer's status.
  std::unique_ptr<sys::ChildProgram> start(const Strings& argv, size_t maxOutputBytes) override {
    ran.push_back(argv);
    return sys::ChildProgram::start(
        {sys::findProgram("sh"), "-c",
         "printf '%s' \"$1\"; exec >&-; i=0; while [ -e \"$3\" ] && [ $i -lt 300 ]; do "
         "sleep 0.01; i=$((i+1)); done; exit \"$2\"",
         "chooser", answer.output, std::to_string(answer.status), hold},
        maxOutputBytes);
  }
  struct Answer {
    int status = 0;
    std::string output;
  };
  // By default only the web opener is known, so no chooser program is found.
  std::map<std::string, std::string> known{{"xdg-open", "/usr/bin/xdg-open"}};
  std::vector<Strings> started, ran;
  Answer answer;
  // The default hold path cannot exist, so a chooser started with it exits at once.
  std::string hold = "/no/such/hold/file";
};

// Polls the chooser as the frame timer does until it answers (bounded for a failing test).
std::optional<Strings> answerOf(ReferenceTrackChooser& chooser) {
  // 5000 polls of at least 1 ms outlast the script's three-second hold.
  for (int i = 0; i < 5000; ++i) {
    if (std::optional<Strings> chosen = chooser.poll()) return chosen;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

// Ticks the editor's frame timer until done answers true (bounded for a failing test).
bool tickUntil(editor_test::EditorFixture& f, const std::function<bool()>& done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    f.tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last check after the final tick, so a result produced on that tick still counts.
  return done();
}

// Writing one byte creates the file if it is missing.
void touch(const std::string& path) { std::ofstream(path).put('x'); }

TEST(WindowRequests, OnlyWebAddressesReachTheBrowser) {
  struct Case {
    const char* address;
    bool opened;
  };
  // Only http and https addresses, in any case, with something after the scheme are accepted.
  // Addresses with other schemes, a leading dash, a space, a newline, or nothing at all are
  // refused.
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
      // The opener gets the address unchanged as its single argument.
      EXPECT_EQ(launcher.started[0], (Strings{"/usr/bin/xdg-open", c.address}));
    } else {
      EXPECT_TRUE(launcher.started.empty()) << c.address;
    }
  }
  RecordingLauncher withoutOpener;
  withoutOpener.known.clear();
  // When no opener is found, the request fails.
  EXPECT_FALSE(jsfx::vst3::openWebPage("https://example.org", withoutOpener));
}

TEST(WindowRequests, TheEffectsRequestsReachTheLauncherFromTheFrame) {
  testing_support::TempFolder folder;
  editor_test::EditorFixture f;
  f.open();
  RecordingLauncher launcher;
  launcher.known["zenity"] = "/usr/bin/zenity";
  // The chooser's answer holds two audio files and a text file; only the audio files should reach
  // the effect.
  launcher.answer = {0, "/x/a.wav\n/x/notes.txt\n/x/b.FLAC\n"};
  launcher.hold = folder.file("hold");
  touch(launcher.hold);
  f.view().setProgramLauncher(&launcher);
  f.program().gfx_site_req = 1;
  f.program().gfx_open_req = 2;  // a folder
  f.view().runFrame();
  EXPECT_EQ(f.program().gfx_site_req, 0);
  EXPECT_EQ(f.program().gfx_open_req, 0);
  // The maker's page is opened only if its address passes the same web-address check.
  EXPECT_EQ(launcher.started.size(), jsfx::vst3::isWebAddress(jsfx::vst3::makerWebAddress()) ? 1u : 0u);
  ASSERT_EQ(launcher.ran.size(), 1u);
  // A folder request adds --directory to the chooser's arguments.
  EXPECT_EQ(launcher.ran[0], (Strings{"/usr/bin/zenity", "--file-selection",
                                      "--title=Choose a folder of reference tracks", "--directory"}));

  // The frame did not wait for the user, and the frames go on while the chooser is open (it
  // has written its answer and closed its output, but not ended); a further request
  // meanwhile opens no second chooser.
  EXPECT_TRUE(f.view().choosingTracks());
  // The run count is taken here, so the later check can show that frames kept running the effect.
  const double runs = f.program().gfxRuns;
  f.program().gfx_open_req = 1;
  // The second request is taken while the chooser is still open, yet it starts nothing.
  ASSERT_TRUE(tickUntil(f, [&] { return f.program().gfx_open_req == 0; }));
  f.tick(20);
  EXPECT_GT(f.program().gfxRuns, runs);
  EXPECT_EQ(launcher.ran.size(), 1u);
  EXPECT_TRUE(f.view().choosingTracks());
  EXPECT_EQ(f.program().drops, 0) << "an answer counts once the chooser has ended";

  // The answer reaches the effect in a later frame, as a drop of the two audio files.
  unlink(launcher.hold.c_str());
  // Removing the hold file lets the script end, and a later frame delivers the answer.
  ASSERT_TRUE(tickUntil(f, [&] { return f.program().drops == 1; }));
  EXPECT_EQ(f.program().slider3, 0.2);
  EXPECT_FALSE(f.view().choosingTracks());

  // A cancelled chooser gives the effect nothing, whatever it wrote.
  launcher.answer = {1, "/x/c.wav\n"};
  f.program().gfx_open_req = 1;
  ASSERT_TRUE(tickUntil(f, [&] { return launcher.ran.size() == 2u; }));
  ASSERT_TRUE(tickUntil(f, [&] { return !f.view().choosingTracks(); }));
  // Two extra frames give a late drop the chance to show up.
  f.tick(2);
  EXPECT_EQ(f.program().drops, 1);
}

TEST(WindowRequests, ClosingTheEditorEndsAnOpenChooser) {
  testing_support::TempFolder folder;
  const std::string script = folder.file("zenity");
  const std::string pidFile = folder.file("pid");
  {
    std::ofstream out(script);
    // The script writes its pid and then execs sleep, so the recorded pid is the long-running
    // process itself.
    out << "#!/bin/sh\necho $$ > '" << pidFile << "'\nexec sleep 30\n";
  }
  chmod(script.c_str(), 0700);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  pid_t chooser = 0;
  {
    editor_test::EditorFixture f;
    f.open();
    // PATH is extended only around the frame that looks up and starts the chooser, and restored
    // right after.
    setenv("PATH", (folder.path() + ":" + oldPath).c_str(), 1);
    f.program().gfx_open_req = 1;
    f.view().runFrame();
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(f.view().choosingTracks());
    // The pid file is polled for up to about five seconds while the script starts.
    for (int i = 0; i < 5000 && chooser == 0; ++i) {
      std::ifstream(pidFile) >> chooser;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(chooser, 0);
    // Signal 0 only checks that the process exists.
    ASSERT_EQ(kill(chooser, 0), 0) << "the chooser runs";
    // attached is cleared after removed() so the fixture knows the editor is no longer attached.
    f.editor->removed();
    f.attached = false;
  }
  // A zombie still answers kill(pid, 0) successfully, so ESRCH here shows the chooser was both
  // killed and waited for.
  EXPECT_EQ(kill(chooser, 0), -1) << "ended and reaped, no zombie left";
  EXPECT_EQ(errno, ESRCH);
}

TEST(WindowRequests, TheChooserIsTheFirstOneFoundOrNone) {
  RecordingLauncher launcher;
  // Only kdialog is known, so it is the chooser used. A file request asks for open-file names.
  launcher.known = {{"kdialog", "/opt/kdialog"}};
  launcher.answer = {0, "/m/B.WAV\n/m/a.mp3\n"};
  std::unique_ptr<ReferenceTrackChooser> chooser = ReferenceTrackChooser::open(false, launcher);
  ASSERT_TRUE(chooser);
  EXPECT_EQ(answerOf(*chooser), (Strings{"/m/B.WAV", "/m/a.mp3"}))
      << "the chooser's order; no sort across picks";
  ASSERT_EQ(launcher.ran.size(), 1u);
  EXPECT_EQ(launcher.ran[0][0], "/opt/kdialog");
  EXPECT_EQ(launcher.ran[0][1], "--getopenfilename");

  RecordingLauncher none;
  none.known.clear();
  // A folder request with no chooser found gives no chooser and runs nothing.
  EXPECT_FALSE(ReferenceTrackChooser::open(true, none));
  EXPECT_TRUE(none.ran.empty());
}

TEST(WindowRequests, ARealChooserProgramGetsItsArgumentsWithoutAShell) {
  testing_support::TempFolder folder;
  const std::string script = folder.file("zenity");
  const std::string argsFile = folder.file("args");
  {
    std::ofstream out(script);
    // The script records each argument on its own line. Its second answer contains $(x), which
    // stays literal only if no shell reads the answer.
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << argsFile
        << "'\nprintf '%s\\n' /picked/one.wav '/picked/two $(x).ogg'\n";
  }
  chmod(script.c_str(), 0700);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // PATH names only the folder, so the script is the only zenity that can be found.
  setenv("PATH", folder.path().c_str(), 1);
  std::unique_ptr<ReferenceTrackChooser> chooser =
      ReferenceTrackChooser::open(false, jsfx::vst3::systemProgramLauncher());
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(chooser);
  EXPECT_EQ(answerOf(*chooser), (Strings{"/picked/one.wav", "/picked/two $(x).ogg"}));
  std::ifstream in(argsFile);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each argument ends in a newline, so "--separator=\n\n" is the argument "--separator=" plus a
  // newline: the answer's paths are separated by newlines.
  EXPECT_EQ(all,
            "--file-selection\n--title=Choose reference tracks\n--multiple\n--separator=\n\n"
            "--file-filter=Audio files | *.wav *.wave *.aif *.aiff *.aifc *.flac *.mp3 *.m4a "
            "*.aac *.caf *.ogg\n");
}

TEST(WindowRequests, AFolderGivesItsAudioFilesSortedAndSkipsLinksAndSubfolders) {
  testing_support::TempFolder folder;
  const std::string dir = folder.file("tracks");
  mkdir(dir.c_str(), 0700);
  // Only the three audio names should come back. notes.txt is left out, and so is y.wav inside the
  // subfolder.
  for (const char* name : {"b.flac", "A.wav", "notes.txt", "c.WAVE"}) touch(dir + "/" + name);
  mkdir((dir + "/x").c_str(), 0700);
  touch(dir + "/x/y.wav");
  // Both links carry audio names, yet neither may appear in the listing: one points at the
  // subfolder, the other at A.wav.
  ASSERT_EQ(symlink((dir + "/x").c_str(), (dir + "/linked.wav").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/A.wav").c_str(), (dir + "/alias.wav").c_str()), 0);
  EXPECT_EQ(jsfx::vst3::expandReferenceTrackPath(dir),
            (Strings{dir + "/A.wav", dir + "/b.flac", dir + "/c.WAVE"}));
  // A picked link is taken by its name, never followed into a folder.
  EXPECT_EQ(jsfx::vst3::expandReferenceTrackPath(dir + "/linked.wav"), (Strings{dir + "/linked.wav"}));
  // A path that does not exist is returned as given.
  EXPECT_EQ(jsfx::vst3::expandReferenceTrackPath("/missing/track.ogg"), (Strings{"/missing/track.ogg"}));
  // A single file that is not audio gives nothing.
  EXPECT_TRUE(jsfx::vst3::expandReferenceTrackPath(dir + "/notes.txt").empty());
}

TEST(WindowRequests, AudioFilesAreKnownByTheirExtensionInAnyCase) {
  struct Case {
    const char* path;
    bool audio;
  };
  // A name that is only an extension, a trailing dot, no extension, or audio followed by a further
  // extension is not audio. A name of non-ASCII bytes before .flac still counts.
  const Case cases[] = {
      {"/a/track.Wav", true}, {"/a/t.aifc", true}, {"/a/t.m4a", true}, {"t.OGG", true},
      {"/a/.wav", false},     {"/a/track.wav.", false}, {"/a/track", false},
      {"/a/t.wav.txt", false}, {"/\xD0\xB6.flac", true}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(jsfx::vst3::isAudioFileName(c.path), c.audio) << c.path;
}

}  // namespace
