// Program::findEmbeddedFile: the lookup of a program's embedded files by number or by name.

#include <cstring>
#include <string>

#include "jsfx/program.h"

namespace jsfx {

namespace {

// The part of a path after its last separator (both kinds count in what a program asks for).
std::string baseName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// An entry's own name after its last '/'.
const char* entryBaseName(const char* name) {
  const char* slash = std::strrchr(name, '/');
  return slash ? slash + 1 : name;
}

}  // namespace

const EmbeddedFile* Program::findEmbeddedFile(double value) const {
  if (!embeddedFiles) return nullptr;
  // The table ends at its count or at an entry numbered -1, whichever comes first.
  int32_t count = 0;
  while (count < embeddedFileCount && embeddedFiles[count].number != -1) ++count;
  for (int32_t i = 0; i < count; ++i)
    if (double(embeddedFiles[i].number) == value) return &embeddedFiles[i];
  std::string wanted;
  try {
    StringAccess access(this);
    const std::string* text = readString(value);
    if (!text || text->empty()) return nullptr;
    wanted = baseName(*text);
  } catch (...) {  // out of memory: no file
    return nullptr;
  }
  for (int32_t i = 0; i < count; ++i) {
    const char* name = embeddedFiles[i].name;
    if (name && std::strlen(entryBaseName(name)) == wanted.size() &&
        std::memcmp(entryBaseName(name), wanted.data(), wanted.size()) == 0)
      return &embeddedFiles[i];
  }
  return nullptr;
}

}  // namespace jsfx
