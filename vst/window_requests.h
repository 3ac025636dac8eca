#pragma once
// The two requests of an effect's @gfx that need other programs: opening the maker's web page
// in the user's browser (through xdg-open) and choosing reference tracks with the desktop's
// file chooser. Programs are always started directly with their arguments, never through a
// shell, and only web addresses reach the browser. Nothing waits for either program: the
// editor's frame timer follows the chooser until the user answers it.
//
// Threads: user-interface thread, in the editor's frame loop.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sys/process.h"

namespace jsfx::vst3 {

// How the requests start programs; tests put a recording one in place of the system's.
class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  virtual std::string findProgram(const std::string& name) = 0;
  virtual bool startDetached(const std::vector<std::string>& argv) = 0;
  virtual std::unique_ptr<sys::ChildProgram> start(const std::vector<std::string>& argv,
                                                   size_t maxOutputBytes) = 0;
};

// The launcher of sys/process.h.
ProgramLauncher& systemProgramLauncher();

// The maker's web page (a setting of the build; empty when the build names none).
const char* makerWebAddress();

// An absolute http or https address without blanks or control characters.
bool isWebAddress(const std::string& address);
// Opens address with xdg-open; false (and nothing started) when it is no web address or
// xdg-open is missing. Nothing waits for the browser.
bool openWebPage(const std::string& address, ProgramLauncher& launcher);
void openMakerWebSite(ProgramLauncher& launcher);

// The reference-track chooser while it is open: the first chooser program found (zenity,
// then kdialog), started for audio files (several) or one folder and polled, never waited
// for. Its output is capped at 1 MiB. Destroying it while the program runs ends the program.
class ReferenceTrackChooser {
 public:
  // Null when no chooser program exists or none could be started.
  static std::unique_ptr<ReferenceTrackChooser> open(bool folderMode, ProgramLauncher& launcher);
  // Takes what the chooser wrote so far, without waiting. Once it has ended: the chosen paths
  // expanded by expandReferenceTrackPath in the chooser's order, empty when the user
  // cancelled or the chooser failed; until then nothing.
  std::optional<std::vector<std::string>> poll();

 private:
  explicit ReferenceTrackChooser(std::unique_ptr<sys::ChildProgram> program)
      : program_(std::move(program)) {}
  std::unique_ptr<sys::ChildProgram> program_;
};

// A file gives itself when it has an audio name; a folder (not a link to one) gives the audio
// files directly inside it that are no links, sorted by their bytes.
std::vector<std::string> expandReferenceTrackPath(const std::string& path);
// Whether the path's extension (".wav", ".flac", ...) names an audio file, in any case.
bool isAudioFileName(const std::string& path);

}  // namespace jsfx::vst3
