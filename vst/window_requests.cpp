// Opening the maker's web page and choosing reference tracks.

#include "vst/window_requests.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "sys/files.h"

#ifndef JSFX_MAKER_WEB_ADDRESS
#define JSFX_MAKER_WEB_ADDRESS ""
#endif

namespace jsfx::vst3 {
namespace {

// In the order tried against a path's extension (lower case).
const char* const kAudioExtensions[] = {".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac",
                                        ".mp3", ".m4a",  ".aac", ".caf",  ".ogg"};

// Passed as maxOutputBytes to every chooser program that open starts; with one path per line, this
// bounds how many bytes of chosen paths poll can ever see.
constexpr size_t kMaxChooserOutput = 1 << 20;

// Forwards each call unchanged to sys; systemProgramLauncher hands out a single instance of it.
class SystemLauncher final : public ProgramLauncher {
 public:
  std::string findProgram(const std::string& name) override { return sys::findProgram(name); }
  bool startDetached(const std::vector<std::string>& argv) override {
    return sys::startDetached(argv);
  }
  std::unique_ptr<sys::ChildProgram> start(const std::vector<std::string>& argv,
                                           size_t maxOutputBytes) override {
    return sys::ChildProgram::start(argv, maxOutputBytes);
  }
};

// Lowers only ASCII A to Z and leaves every other byte as it is, so the scheme and extension tests
// are case-blind without depending on the locale.
std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// The chooser's patterns: "*.wav *.wave ...".
std::string audioPatterns() {
  // Gives "*.wav *.wave ... *.ogg": the space goes in only once patterns is non-empty, so there is
  // no leading or trailing blank.
  std::string patterns;
  for (const char* extension : kAudioExtensions) {
    if (!patterns.empty()) patterns += ' ';
    patterns += '*';
    patterns += extension;
  }
  return patterns;
}

const char* chooserTitle(bool folderMode) {
  return folderMode ? "Choose a folder of reference tracks" : "Choose reference tracks";
}

// The arguments of a known chooser program, empty for an unknown one.
std::vector<std::string> chooserArguments(const std::string& program, const std::string& path,
                                          bool folderMode) {
  // argv[0] is the path that was found. In file mode, --multiple with a newline separator makes
  // zenity print one chosen path per line, which is what poll splits on.
  if (program == "zenity") {
    std::vector<std::string> argv{path, "--file-selection",
                                  std::string("--title=") + chooserTitle(folderMode)};
    if (folderMode) {
      argv.push_back("--directory");
    } else {
      argv.push_back("--multiple");
      argv.push_back("--separator=\n");
      argv.push_back("--file-filter=Audio files | " + audioPatterns());
    }
    return argv;
  }
  if (program == "kdialog") {
    // "." starts the dialog in the current directory; --separate-output likewise puts each chosen
    // file on its own line.
    if (folderMode) return {path, "--getexistingdirectory", ".", "--title", chooserTitle(true)};
    return {path, "--getopenfilename", ".", audioPatterns() + "|Audio files", "--multiple",
            "--separate-output", "--title", chooserTitle(false)};
  }
  // open only asks for zenity or kdialog, so it never receives this empty list.
  return {};
}

// lstat, not stat: a symbolic link is reported as a link and never followed, which is how
// expandReferenceTrackPath skips links to folders and to files.
bool lstatOf(const std::string& path, struct stat* st) { return lstat(path.c_str(), st) == 0; }

}  // namespace

ProgramLauncher& systemProgramLauncher() {
  static SystemLauncher launcher;
  return launcher;
}

const char* makerWebAddress() { return JSFX_MAKER_WEB_ADDRESS; }

bool isWebAddress(const std::string& address) {
  const std::string lower = lowerAscii(address.substr(0, 8));
  const size_t schemeLength =
      lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
  // A bare scheme with nothing after it fails. Then any space, control byte or DEL rejects the
  // whole address, so no blank or line break reaches xdg-open.
  if (schemeLength == 0 || address.size() <= schemeLength) return false;
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool openWebPage(const std::string& address, ProgramLauncher& launcher) {
  if (!isWebAddress(address)) return false;
  const std::string opener = launcher.findProgram("xdg-open");
  if (opener.empty()) return false;
  return launcher.startDetached({opener, address});
}

// The result is dropped: a missing opener or a rejected address does nothing.
void openMakerWebSite(ProgramLauncher& launcher) { openWebPage(makerWebAddress(), launcher); }

std::unique_ptr<ReferenceTrackChooser> ReferenceTrackChooser::open(bool folderMode,
                                                                   ProgramLauncher& launcher) {
  // zenity is tried before kdialog. A program that is found but fails to start falls through to
  // the next one.
  for (const char* program : {"zenity", "kdialog"}) {
    const std::string path = launcher.findProgram(program);
    if (path.empty()) continue;
    std::unique_ptr<sys::ChildProgram> started =
        launcher.start(chooserArguments(program, path, folderMode), kMaxChooserOutput);
    if (started)
      return std::unique_ptr<ReferenceTrackChooser>(new ReferenceTrackChooser(std::move(started)));
  }
  return nullptr;
}

std::optional<std::vector<std::string>> ReferenceTrackChooser::poll() {
  // False while the chooser still runs: nullopt, so the caller polls again on a later frame.
  if (!program_->poll()) return std::nullopt;
  std::vector<std::string> result;
  // An empty vector, unlike nullopt, tells the caller that the chooser ended without a choice.
  if (program_->exitStatus() != 0) return result;  // cancelled
  const std::string& output = program_->output();
  size_t start = 0;
  // Example: "/a.wav\n/b\n" gives the lines "/a.wav" and "/b". The trailing newline makes start
  // reach size, a last line without a newline is still taken, and empty lines are skipped.
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    if (!line.empty()) {
      std::vector<std::string> expanded = expandReferenceTrackPath(line);
      result.insert(result.end(), expanded.begin(), expanded.end());
    }
    start = end + 1;
  }
  return result;
}

std::vector<std::string> expandReferenceTrackPath(const std::string& path) {
  struct stat st;
  if (lstatOf(path, &st) && S_ISDIR(st.st_mode)) {
    std::vector<std::string> files;
    const std::string prefix = path.back() == '/' ? path : path + "/";
    // A folder that cannot be listed (or stops part-way) gives what was read.
    sys::listFolder(path, [&](const char* name) {
      const std::string full = prefix + name;
      struct stat entry;
      // Each entry is lstat'ed, so links, subfolders and special files are left out whatever their
      // names.
      if (lstatOf(full, &entry) && S_ISREG(entry.st_mode) && isAudioFileName(full))
        files.push_back(full);
      return true;
    });
    // std::string order compares bytes, so "B.wav" sorts before "a.wav".
    std::sort(files.begin(), files.end());
    return files;
  }
  // A link, a file, or nothing at all: judged by its name alone.
  if (isAudioFileName(path)) return {path};
  return {};
}

bool isAudioFileName(const std::string& path) {
  std::string extension;
  try {
    // Example: "x.tar.WAV" gives ".wav". A name like ".wav" alone has an empty extension and is
    // not audio. Any exception from path handling counts as no audio name.
    extension = lowerAscii(std::filesystem::path(path).extension().string());
  } catch (...) {
    return false;
  }
  for (const char* audio : kAudioExtensions)
    if (extension == audio) return true;
  return false;
}

}  // namespace jsfx::vst3
