// The editor's zoom file: its name, reading and writing.

#include "vst/ui_scale.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>

#include "sys/environment.h"
#include "sys/files.h"
#include "vst/folders.h"

namespace jsfx::vst3 {

std::string pluginFileBaseName(const char* displayName) {
  std::string name = displayName != nullptr ? displayName : "plugin";
  for (size_t i = 0; i + 2 < name.size(); ++i) {
    const bool version = name[i] == ' ' && name[i + 1] == 'v' &&
                         std::isdigit(static_cast<unsigned char>(name[i + 2]));
    const bool remark = name[i] == ' ' && name[i + 1] == '(';
    if (version || remark) {
      name.resize(i);
      break;
    }
  }
  for (char& c : name)
    if (c == '/' || c == ':' || c == '\\') c = '_';
  return name.empty() ? "plugin" : name;
}

std::string uiScaleFilePath(const char* displayName) {
  const std::string folder = preferencesDirectory();
  if (folder.empty()) return std::string();
  const std::string separator = folder.back() == '/' ? "" : "/";
  return folder + separator + pluginFileBaseName(displayName) + "-ui-scale.txt";
}

double parseUiScale(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double zoom = 0.0;
  if (!(in >> zoom)) return 1.0;
  return zoom >= kMinUiZoom && zoom <= kMaxUiZoom ? zoom : 1.0;
}

std::string formatUiScale(double zoom) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << zoom << '\n';
  return out.str();
}

double readUiScale(const char* displayName) {
  const std::string path = uiScaleFilePath(displayName);
  if (path.empty()) return 1.0;
  std::ifstream file(path, std::ios::binary);
  if (!file) return 1.0;
  char text[64] = {};  // a number needs no more; the rest of the file is never read
  file.read(text, sizeof text - 1);
  return parseUiScale(std::string(text, size_t(file.gcount())));
}

bool writeUiScale(const char* displayName, double zoom) {
  const std::string path = uiScaleFilePath(displayName);
  if (path.empty()) return false;
  sys::createFolders(path.substr(0, path.find_last_of('/')));
  const std::string contents = formatUiScale(zoom);
  return sys::replaceFile(path, path + ".tmp", [&](std::FILE* file) {
    return std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  });
}

}  // namespace jsfx::vst3
