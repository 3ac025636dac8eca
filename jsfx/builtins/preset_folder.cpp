// Steps on a category folder: the store's lock, the folder's own lock, one listing, and the
// reads and writes of a step.

#include "jsfx/builtins/preset_folder.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "jsfx/builtins/preset_file.h"
#include "jsfx/builtins/preset_names.h"
#include "jsfx/program.h"
#include "sys/clock.h"
#include "sys/environment.h"
#include "sys/files.h"
#include "sys/module_lifetime.h"

namespace jsfx {

namespace {

constexpr size_t kMaxValuesRead = size_t(1) << 20;  // no slot holds more than gmem

// They outlast every static destructor: an instance that ends during the process's exit (a
// host releasing it from its own static destructors) still finishes its work on the folder.
struct PresetsRoot {
  std::mutex mutex;
  // Guarded by the mutex:
  std::string folder;
  // When the wait that ending instances share ends, on the monotonic clock; 0 while none is
  // open (no instance has ended waiting since a step last found no folder held).
  double endWaitUntil = 0;
};
std::mutex& presetsMutex() { return sys::moduleLifetime<PresetsRoot>().mutex; }
std::string& presetsRoot() { return sys::moduleLifetime<PresetsRoot>().folder; }
double& endWaitUntil() { return sys::moduleLifetime<PresetsRoot>().endWaitUntil; }

// How long the end of an instance that would wait up to seconds waits: what is left of the
// wait that ending instances share, which it opens when none is open. Called under the store's
// lock, so that instances ending on several threads share it too.
double sharedEndWait(double seconds) {
  const double now = sys::monotonicSeconds();
  double& until = endWaitUntil();
  if (until == 0) until = now + seconds;
  return std::clamp(until - now, 0.0, seconds);
}

// The slot whose prefix a directory entry's name begins with, or -1.
int32_t slotOfEntry(const std::string& name) {
  size_t digits = 0;
  int64_t number = 0;
  while (digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9')
    number = number * 10 + (name[digits++] - '0');
  if (digits < 2 || number < 1 || number > INT32_MAX) return -1;
  const int32_t slot = int32_t(number - 1);
  return isPresetFileOf(name, presetFilePrefix(slot)) ? slot : -1;
}

// Up to maximum values of the preset file at path; 0 when it is no regular file, cannot be
// read or gives no values.
uint32_t readPresetFile(const std::string& path, double* values, uint32_t maximum) {
  const size_t wanted = std::min<size_t>(maximum, kMaxValuesRead);
  std::vector<uint8_t> bytes(kPresetHeaderBytes + 8 * wanted);
  size_t got = 0;
  if (!sys::readRegularFileStart(path, bytes.data(), bytes.size(), &got)) return 0;
  PresetMemorySource source(bytes.data(), got);
  return readPresetValues(source, values, uint32_t(wanted));
}

bool readsAsPreset(const std::string& path) {
  double first = 0;
  return readPresetFile(path, &first, 1) > 0;
}

// The save's temporary for a file name: stem "NN .writing" plus what replaceFile adds.
bool isSaveTemporary(const std::string& name, std::string* stem) {
  // Short enough to be built in place, without an allocation.
  const std::string marker = std::string(" ") + kPresetTemporarySuffix + ".";
  const size_t at = name.find(marker);
  if (at == std::string::npos) return false;
  *stem = name.substr(0, at + marker.size() - 1);
  return true;
}

}  // namespace

PresetFolderError presetFolderErrorOf(int errnoValue) {
  switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EROFS:
      return PresetFolderError::kDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return PresetFolderError::kFull;
    default:
      return PresetFolderError::kFailed;
  }
}

PresetFolderStep::PresetFolderStep(const Program& program, const std::string* category,
                                   bool create, double lockWaitSeconds, PresetLockWait wait)
    : guard_(presetsMutex()) {
  const std::string& root = presetsRoot();
  if (root.empty()) return;
  folder_ = joinPath(root, presetCategoryName(category, program.gmemName));
  const bool existed = sys::isDirectory(folder_);
  if (!existed) {
    if (!create) return;  // nothing to read, nothing to lock
    if (!sys::createFolders(folder_)) {
      error_ = presetFolderErrorOf(errno);
      return;
    }
  }
  const double waitSeconds =
      wait == PresetLockWait::kInstanceEnd ? sharedEndWait(lockWaitSeconds) : lockWaitSeconds;
  lock_ = std::make_unique<sys::FolderLock>(folder_, waitSeconds);
  // Only a folder another process holds keeps the shared wait: one that could be had, or
  // could not be opened at all, held nobody up, and the next instance to end waits anew.
  const bool busy = lock_->state() == sys::FolderLock::State::kBusy;
  if (!busy) endWaitUntil() = 0;
  if (!lock_->locked()) {
    state_ = PresetFolderState::kNotLocked;
    error_ = busy ? PresetFolderError::kBusy : presetFolderErrorOf(lock_->error());
    return;
  }
  list();
  if (state_ == PresetFolderState::kListed && !existed && slots_.empty())
    state_ = PresetFolderState::kAbsent;  // made by this step: nothing was there
  canWrite_ = state_ != PresetFolderState::kUnlistable && sys::isDirectory(folder_);
  if (!canWrite_) error_ = PresetFolderError::kFailed;
  if (canWrite_) tidy();
}

PresetFolderStep::~PresetFolderStep() = default;

std::string PresetFolderStep::pathOf(const std::string& name) const {
  return joinPath(folder_, name);
}

void PresetFolderStep::list() {
  slots_.clear();
  temporaries_.clear();
  std::string stem;
  const bool listed = sys::listFolder(folder_, [&](const char* entry) {
    std::string name(entry);
    const int32_t slot = slotOfEntry(name);
    if (slot >= 0)
      slots_[slot].push_back(std::move(name));
    else if (isSaveTemporary(name, &stem))
      temporaries_.emplace_back(std::move(name), stem);
    return true;
  });
  state_ = listed ? PresetFolderState::kListed : PresetFolderState::kUnlistable;
}

// What an interrupted save can leave: its temporary, and (when it died between putting the
// new file in place and removing the old one) two files in one slot.
void PresetFolderStep::tidy() {
  for (const auto& [name, stem] : temporaries_)
    if (sys::isStaleTemporary(name, stem)) sys::removeFile(pathOf(name));
  temporaries_.clear();

  for (auto& [slot, names] : slots_) {
    if (names.size() < 2) continue;
    std::vector<std::pair<int64_t, std::string>> presets;  // modification time, name
    for (const std::string& name : names)
      if (readsAsPreset(pathOf(name))) presets.emplace_back(sys::modificationTime(pathOf(name)), name);
    if (presets.size() < 2) continue;
    const auto newest = std::max_element(presets.begin(), presets.end());
    for (const auto& preset : presets)
      if (preset.second != newest->second && sys::removeFile(pathOf(preset.second)))
        names.erase(std::find(names.begin(), names.end(), preset.second));
  }
}

bool PresetFolderStep::taken(int32_t slot) const {
  const auto found = slots_.find(slot);
  return found != slots_.end() && !found->second.empty();
}

uint32_t PresetFolderStep::load(int32_t slot, double* values, uint32_t maximum) const {
  const auto found = slots_.find(slot);
  if (found == slots_.end() || maximum == 0) return 0;
  for (const std::string& name : found->second) {
    const uint32_t read = readPresetFile(pathOf(name), values, maximum);
    if (read == 0) continue;  // foreign, short or empty: a later file may still serve
    std::fill(values + read, values + maximum, 0.0);
    return read;
  }
  return 0;
}

bool PresetFolderStep::save(int32_t slot, const double* values, uint32_t count,
                            const std::string& name) {
  if (!canWrite_ || slot < 0) return false;
  const std::string prefix = presetFilePrefix(slot);
  const std::string fileName = prefix + name + kPresetExtension;
  std::vector<std::string>& names = slots_[slot];
  const bool replacing = std::find(names.begin(), names.end(), fileName) != names.end();
  if (replacing && !readsAsPreset(pathOf(fileName))) {  // not ours to overwrite
    error_ = PresetFolderError::kFailed;
    return false;
  }
  // The new file goes into place before the slot's older files go, so a failed write or
  // rename leaves the slot as it was.
  if (!sys::replaceFile(pathOf(fileName), pathOf(prefix + kPresetTemporarySuffix),
                        [&](std::FILE* file) { return writePresetValues(file, values, count); })) {
    error_ = presetFolderErrorOf(errno);
    return false;
  }
  error_ = PresetFolderError::kNone;
  std::vector<std::string> kept = {fileName};
  for (const std::string& other : names)
    if (other != fileName && !(readsAsPreset(pathOf(other)) && sys::removeFile(pathOf(other))))
      kept.push_back(other);
  names = std::move(kept);
  return true;
}

bool PresetFolderStep::remove(int32_t slot) {
  if (!canWrite_) return !hasStore() || (state_ == PresetFolderState::kAbsent && !lock_);
  const auto found = slots_.find(slot);
  if (found == slots_.end()) return true;
  std::vector<std::string> kept;
  bool removed = true;
  for (const std::string& name : found->second) {
    if (!readsAsPreset(pathOf(name))) {
      kept.push_back(name);  // another program's file
    } else if (!sys::removeFile(pathOf(name))) {
      error_ = presetFolderErrorOf(errno);
      removed = false;
      kept.push_back(name);
    }
  }
  found->second = std::move(kept);
  if (removed) error_ = PresetFolderError::kNone;
  return removed;
}

void setPresetsDirectory(const std::string& folder) {
  std::lock_guard<std::mutex> lock(presetsMutex());
  presetsRoot() = folder;
}

std::string presetFolder(const std::string* category, const std::string& gmemName) {
  std::lock_guard<std::mutex> lock(presetsMutex());
  if (presetsRoot().empty()) return std::string();
  return joinPath(presetsRoot(), presetCategoryName(category, gmemName));
}

}  // namespace jsfx
