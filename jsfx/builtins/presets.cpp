// The preset built-ins, each one step on its category folder.

#include "jsfx/builtins/presets.h"

#include <cstdint>
#include <exception>
#include <string>

#include "jsfx/builtins/preset_folder.h"
#include "jsfx/builtins/preset_names.h"
#include "jsfx/gmem.h"
#include "jsfx/numbers.h"
#include "jsfx/program.h"
#include "jsfx/string_edit.h"
#include "sys/files.h"

namespace jsfx {

namespace {

constexpr int32_t kSlotsPerCategory = 99;
// A built-in runs inside a host call: another process's step (a host stopped in a debugger
// while it holds the folder) is waited for a moment at most, then the call fails.
constexpr double kLockWaitSeconds = 0.05;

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

  PresetFolderStep step(*program, hasCategory ? &category : nullptr, count > 0, kLockWaitSeconds);
  if (!step.hasStore()) return 0.0;
  if (count == 0) return step.remove(slot) ? 1.0 : 0.0;  // nothing to remove counts as done
  return step.save(slot, values + base, count, name) ? 1.0 : 0.0;
}

double loadPreset(Program* program, int argc, double** argv) {
  if (argc < 3) return 0.0;
  double* values = gmemValues(program);
  if (values == nullptr) return 0.0;
  const int32_t slot = toIntSaturated(*argv[0]);
  std::string category;
  const bool hasCategory = readCategory(program, argc > 3 ? argv[3] : nullptr, &category);

  if (slot < 0) {
    const std::string folder = presetFolder(hasCategory ? &category : nullptr, program->gmemName);
    return !folder.empty() && sys::isDirectory(folder) ? 0.0 : -1.0;
  }
  const uint32_t base = toMemoryIndex(*argv[1]);
  const uint32_t maximum = toMemoryIndex(*argv[2]);
  if (!rangeFitsGmem(base, maximum)) return 0.0;
  const PresetFolderStep step(*program, hasCategory ? &category : nullptr, false,
                              kLockWaitSeconds);
  return double(step.load(slot, values + base, maximum));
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

}  // namespace jsfx
