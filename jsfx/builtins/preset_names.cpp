// The naming rules of preset files and category folders.

#include "jsfx/builtins/preset_names.h"

#include <cstdio>
#include <cstring>

namespace jsfx {

namespace {

// Characters that some file systems refuse in a name; replaced everywhere so that a preset
// written on one system can be copied to another.
bool isReserved(char c) { return c != '\0' && std::strchr("/\\:*?\"<>|", c) != nullptr; }

}  // namespace

std::string presetFilePrefix(int64_t slot) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld ", static_cast<long long>(slot + 1));
  return text;
}

std::string presetCategoryName(const std::string* category, const std::string& gmemName) {
  std::string name = (category != nullptr && !category->empty()) ? *category : gmemName;
  bool onlyDots = true;
  for (char& c : name) {
    if (c == '\0' || isReserved(c)) c = '_';
    if (c != '.') onlyDots = false;
  }
  if (name.empty()) return "default";
  if (onlyDots) name.assign(name.size(), '_');
  return name;
}

std::string presetNameFromCodes(const double* codes, uint32_t length, int32_t slot) {
  std::string name;
  for (uint32_t i = 0; i < length; ++i) {
    const double v = codes[i];
    if (!(v >= 1.0) || v >= 2147483648.0) break;  // truncates to 0 or below, NaN, out of range
    const int32_t code = static_cast<int32_t>(v);
    const bool plain = code >= 32 && code <= 126 && !isReserved(char(code));
    name.push_back(plain ? char(code) : '_');
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) name = "User " + std::to_string(int64_t(slot) + 1);
  return name;
}

bool isPresetFileOf(const std::string& fileName, const std::string& prefix) {
  const size_t extension = sizeof kPresetExtension - 1;
  return fileName.size() > prefix.size() + extension &&
         fileName.compare(0, prefix.size(), prefix) == 0 &&
         fileName.compare(fileName.size() - extension, extension, kPresetExtension) == 0;
}

std::string joinPath(const std::string& folder, const std::string& component) {
  if (!folder.empty() && folder.back() == '/') return folder + component;
  return folder + "/" + component;
}

}  // namespace jsfx
