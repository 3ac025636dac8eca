// The editor's zoom file: its name, reading and writing.

#include "vst/ui_scale.h"

#include <cctype>
#include <cstdio>
#include <locale>
#include <sstream>

#include "sys/environment.h"
#include "sys/files.h"
#include "vst/folders.h"

namespace jsfx::vst3 {

std::string pluginFileBaseName(const char* displayName) {
  std::string name = displayName != nullptr ? displayName : "plugin";
  // i + 2 < size keeps name[i + 2] inside the string. Example: "Echo v2 (stereo)" is cut at the
  // blank before "v2", giving "Echo"; a leading blank cuts everything and gives "plugin".
  for (size_t i = 0; i + 2 < name.size(); ++i) {
    const bool version = name[i] == ' ' && name[i + 1] == 'v' &&
                         std::isdigit(static_cast<unsigned char>(name[i + 2]));
    const bool remark = name[i] == ' ' && name[i + 1] == '(';
    if (version || remark) {
      name.resize(i);
      break;
    }
  }
  // Path separators are replaced so the name stays a single file inside the preferences folder.
  for (char& c : name)
    if (c == '/' || c == ':' || c == '\\') c = '_';
  return name.empty() ? "plugin" : name;
}

std::string uiScaleFilePath(const char* displayName) {
  const std::string folder = preferencesDirectory();
  if (folder.empty()) return std::string();
  // A folder that already ends in "/" gets no second one.
  const std::string separator = folder.back() == '/' ? "" : "/";
  return folder + separator + pluginFileBaseName(displayName) + "-ui-scale.txt";
}

double parseUiScale(const std::string& text) {
  std::istringstream in(text);
  // The classic locale makes "1.5" parse the same under any user locale; formatUiScale writes with
  // it for the same reason.
  in.imbue(std::locale::classic());
  double zoom = 0.0;
  // Only the leading number is read: "1.5 junk" gives 1.5, text starting with a letter gives 1.
  if (!(in >> zoom)) return 1.0;
  // NaN fails both comparisons and so reads as 1, as does 3 or 0.25.
  return zoom >= kMinUiZoom && zoom <= kMaxUiZoom ? zoom : 1.0;
}

std::string formatUiScale(double zoom) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // Default stream precision gives six significant digits, so 1.25 becomes "1.25\n".
  out << zoom << '\n';
  return out.str();
}

double readUiScale(const char* displayName) {
  const std::string path = uiScaleFilePath(displayName);
  if (path.empty()) return 1.0;
  char text[63];  // a number needs no more; the rest of the file is never read
  size_t got = 0;
  if (!sys::readRegularFileStart(path, text, sizeof text, &got)) return 1.0;
  return parseUiScale(std::string(text, got));
}

bool writeUiScale(const char* displayName, double zoom) {
  const std::string path = uiScaleFilePath(displayName);
  if (path.empty()) return false;
  // The folder is everything before the path's last "/".
  sys::createFolders(path.substr(0, path.find_last_of('/')));
  const std::string contents = formatUiScale(zoom);
  const std::string temporary = path + ".tmp";
  sys::removeStaleTemporaries(temporary);  // left by a process that died while saving
  return sys::replaceFile(path, temporary, [&](std::FILE* file) {
    // The callback succeeds only when every byte of the contents was written.
    return std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  });
}

}  // namespace jsfx::vst3
