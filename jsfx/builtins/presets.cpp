// The preset built-ins, the presets folder and the store's lock.

#include "jsfx/builtins/presets.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "jsfx/builtins/preset_file.h"
#include "jsfx/builtins/preset_names.h"
#include "jsfx/gmem.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"
#include "jsfx/string_edit.h"
#include "sys/environment.h"
#include "sys/files.h"

namespace jsfx {

namespace {

constexpr int32_t kSlotsPerCategory = 99;

std::mutex& presetsMutex() {
  static std::mutex m;
  return m;
}
std::string& presetsFolder() {  // guarded by presetsMutex
  static std::string folder;
  return folder;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The gmem values of the program, or null when it holds no block.
double* gmemValues(const Program* program) {
  const GMem* g = program ? program->gmem.get() : nullptr;
  return g ? g->block : nullptr;
}

bool rangeFitsGmem(uint32_t start, uint32_t length) {
  return uint64_t(start) + length <= GMem::kSize;
}

// The category argument when it names a non-empty string; copied out so that the string lock
// is never held together with the store's lock.
bool readCategory(const Program* program, const double* argument, std::string* category) {
  return argument != nullptr && copyString(program, *argument, category) && !category->empty();
}

std::string categoryFolder(const std::string& root, const Program* program, bool hasCategory,
                           const std::string& category) {
  return joinPath(root, presetCategoryName(hasCategory ? &category : nullptr, program->gmemName));
}

// The slot's files in listing order. The names are collected before anything is removed, so
// the folder is never changed while it is being listed.
std::vector<std::string> slotFiles(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  sys::listFolder(folder, [&](const char* name) {
    std::string entry(name);
    if (isPresetFileOf(entry, prefix)) names.push_back(std::move(entry));
    return true;
  });
  return names;
}

void removeSlotFilesExcept(const std::string& folder, const std::string& prefix,
                           const std::string& keep) {
  for (const std::string& name : slotFiles(folder, prefix))
    if (name != keep) sys::removeFile(joinPath(folder, name));
}

// Reads the first of the files (in their order) that gives values into values[0 .. maximum - 1],
// zeroing what it lacks; the number read, or 0 with values untouched when none gives any.
uint32_t loadFirstGoodFile(const std::string& folder, const std::vector<std::string>& files,
                           double* values, uint32_t maximum) {
  for (const std::string& name : files) {
    FilePtr file(std::fopen(joinPath(folder, name).c_str(), "rb"));
    if (!file) continue;
    PresetFileSource source(file.get());
    const uint32_t read = readPresetValues(source, values, maximum);
    if (read == 0) continue;  // foreign, short or empty: a later file may still serve
    for (uint32_t i = read; i < maximum; ++i) values[i] = 0.0;
    return read;
  }
  return 0;
}

double savePreset(Program* program, int argc, double** argv) {
  if (argc < 5) return 0.0;
  double* values = gmemValues(program);
  if (values == nullptr) return 0.0;
  const int32_t slot = toIntSaturated(*argv[0]);
  const uint32_t base = toMemoryIndex(*argv[1]);
  const uint32_t count = toMemoryIndex(*argv[2]);
  const uint32_t nameIndex = toMemoryIndex(*argv[3]);
  const uint32_t nameLength = toMemoryIndex(*argv[4]);
  if (slot < 0 || slot >= kSlotsPerCategory) return 0.0;
  if (!rangeFitsGmem(base, count) || !rangeFitsGmem(nameIndex, nameLength)) return 0.0;

  const std::string name = presetNameFromCodes(values + nameIndex, nameLength, slot);
  std::string category;
  const bool hasCategory = readCategory(program, argc > 5 ? argv[5] : nullptr, &category);

  std::lock_guard<std::mutex> lock(presetsMutex());
  if (presetsFolder().empty()) return 0.0;
  const std::string folder = categoryFolder(presetsFolder(), program, hasCategory, category);
  const std::string prefix = presetFilePrefix(slot);

  if (count == 0) {
    removeSlotFilesExcept(folder, prefix, std::string());
    return 1.0;
  }

  sys::createFolders(folder);  // a failure shows when the temporary file cannot be opened
  const std::string temporary = joinPath(folder, prefix + kPresetTemporarySuffix);
  const std::string fileName = prefix + name + kPresetExtension;
  const std::string target = joinPath(folder, fileName);
  // The new file goes into place before the slot's older files go, so a failed write or
  // rename leaves the slot as it was.
  if (!sys::replaceFile(target, temporary, [&](std::FILE* file) {
        return writePresetValues(file, values + base, count);
      }))
    return 0.0;
  removeSlotFilesExcept(folder, prefix, fileName);
  return 1.0;
}

double loadPreset(Program* program, int argc, double** argv) {
  if (argc < 3) return 0.0;
  double* values = gmemValues(program);
  if (values == nullptr) return 0.0;
  const int32_t slot = toIntSaturated(*argv[0]);
  std::string category;
  const bool hasCategory = readCategory(program, argc > 3 ? argv[3] : nullptr, &category);

  std::lock_guard<std::mutex> lock(presetsMutex());
  if (presetsFolder().empty()) return slot < 0 ? -1.0 : 0.0;
  const std::string folder = categoryFolder(presetsFolder(), program, hasCategory, category);
  if (slot < 0) return sys::isDirectory(folder) ? 0.0 : -1.0;

  const uint32_t base = toMemoryIndex(*argv[1]);
  const uint32_t maximum = toMemoryIndex(*argv[2]);
  if (!rangeFitsGmem(base, maximum)) return 0.0;

  return double(loadFirstGoodFile(folder, slotFiles(folder, presetFilePrefix(slot)),
                                  values + base, maximum));
}

PresetFolderState loadSlots(Program* program, const double* categoryArgument, int32_t slotCount,
                            uint32_t base, uint32_t stride, uint32_t maximum, uint32_t* counts) {
  double* values = gmemValues(program);
  if (values == nullptr) return PresetFolderState::kAbsent;
  std::string category;
  const bool hasCategory = readCategory(program, categoryArgument, &category);

  std::lock_guard<std::mutex> lock(presetsMutex());
  if (presetsFolder().empty()) return PresetFolderState::kAbsent;
  const std::string folder = categoryFolder(presetsFolder(), program, hasCategory, category);
  if (!sys::isDirectory(folder)) return PresetFolderState::kAbsent;
  std::vector<std::string> names;
  if (!sys::listFolder(folder, [&](const char* name) {
        names.emplace_back(name);
        return true;
      }))
    return PresetFolderState::kUnlistable;

  std::vector<std::string> files;
  files.reserve(names.size());
  for (int32_t slot = 0; slot < slotCount; ++slot) {
    const uint64_t start = uint64_t(base) + uint64_t(slot) * stride;
    uint32_t read = 0;
    if (start + maximum <= GMem::kSize) {
      const std::string prefix = presetFilePrefix(slot);
      files.clear();
      for (const std::string& name : names)
        if (isPresetFileOf(name, prefix)) files.push_back(name);
      read = loadFirstGoodFile(folder, files, values + start, maximum);
    }
    counts[slot] = read;
  }
  return PresetFolderState::kListed;
}

}  // namespace

// The built-ins are called from translated code inside a host: an allocation or lock failure
// becomes the failure result instead of an exception crossing into the host.
double preset_save(Program* program, int argc, double** argv) {
  try {
    return savePreset(program, argc, argv);
  } catch (const std::exception&) {
    return 0.0;
  }
}

double preset_load(Program* program, int argc, double** argv) {
  try {
    return loadPreset(program, argc, argv);
  } catch (const std::exception&) {
    return argc >= 3 && toIntSaturated(*argv[0]) < 0 ? -1.0 : 0.0;
  }
}

PresetFolderState loadPresetSlots(Program* program, const double* category, int32_t slotCount,
                                  uint32_t base, uint32_t stride, uint32_t maximum,
                                  uint32_t* counts) {
  try {
    return loadSlots(program, category, slotCount, base, stride, maximum, counts);
  } catch (const std::exception&) {
    return PresetFolderState::kUnlistable;
  }
}

void setPresetsDirectory(const std::string& folder) {
  std::lock_guard<std::mutex> lock(presetsMutex());
  presetsFolder() = folder;
}

std::string presetFolder(const std::string* category, const std::string& gmemName) {
  std::lock_guard<std::mutex> lock(presetsMutex());
  if (presetsFolder().empty()) return std::string();
  return joinPath(presetsFolder(), presetCategoryName(category, gmemName));
}

}  // namespace jsfx
