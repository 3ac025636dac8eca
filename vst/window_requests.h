#pragma once
// The two requests of an effect's @gfx that need other programs: opening the maker's web page
// in the user's browser (through xdg-open) and choosing reference tracks with the desktop's
// file chooser. Programs are always started directly with their arguments, never through a
// shell, and only web addresses reach the browser.
//
// Threads: user-interface thread, inside the editor's frame loop; the chooser is modal.

#include <functional>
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
  virtual sys::ProgramResult run(const std::vector<std::string>& argv, size_t maxOutputBytes,
                                 const std::function<void()>& idle) = 0;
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

// Runs the first chooser program found (zenity, then kdialog) for audio files (several) or
// one folder, calling idle while it is open, and returns the chosen paths expanded by
// expandReferenceTrackPath in the chooser's order; nothing when no chooser exists, the user
// cancels or the chooser fails.
std::vector<std::string> chooseReferenceTracks(bool folderMode, ProgramLauncher& launcher,
                                               const std::function<void()>& idle);

// A file gives itself when it has an audio name; a folder (not a link to one) gives the audio
// files directly inside it that are no links, sorted by their bytes.
std::vector<std::string> expandReferenceTrackPath(const std::string& path);
// Whether the path's extension (".wav", ".flac", ...) names an audio file, in any case.
bool isAudioFileName(const std::string& path);

}  // namespace jsfx::vst3
