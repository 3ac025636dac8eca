#pragma once
// One step on a category folder of the preset store. Everything a step reads and writes
// happens under the store's process-wide lock and under the folder's lock, which every
// process that uses the presets folder takes, so no other thread or process changes the folder
// during the step: a writer that re-reads the folder first may judge which slots are free and
// never meets another writer.
//
// Files are trusted to be nothing in particular: a slot holds a file of its own ("taken")
// whether or not that file can be read, and a step removes or replaces only files that read
// as presets. A step also tidies what an interrupted save left behind: temporaries of
// processes that no longer run, and a second readable file in one slot (the newer one stays).
//
// The folder's lock is the category folder itself (sys::FolderLock), so every presets root that
// reaches one folder through links shares it. A step waits for another process's step at most
// the moment its caller gives and then gives up (kBusy): a host stopped in a debugger, or hung,
// while it holds the lock must not hold up this process. Steps run on the user-interface
// thread; never on the audio thread, and never while an instance lock is held.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sys {
class FolderLock;
}

namespace jsfx {

class Program;

// How a step found the category folder when it began.
enum class PresetFolderState {
  kAbsent,      // no presets folder is set, or no category folder existed
  kNotLocked,   // a category folder exists but its lock was not had: nothing was read
  kUnlistable,  // a category folder exists but cannot be listed
  kListed,
};

// Why a step cannot change its folder, or why its last save or removal failed.
enum class PresetFolderError {
  kNone,
  kBusy,    // another process held the folder's lock for the whole wait
  kDenied,  // no permission, or a read-only file system
  kFull,    // no space left (or over a quota or size limit)
  kFailed,  // anything else
};

// The error an errno value of a failed file operation stands for.
PresetFolderError presetFolderErrorOf(int errnoValue);

// Whose wait a step's wait for the folder's lock is.
enum class PresetLockWait {
  kCaller,  // the caller's alone
  // An instance's end, which no frame or tick comes after. Instances that end while another
  // process holds the folder share one wait, the first one's: a host that closes a project of
  // many instances waits for a hung host once, not once per instance. Once the shared wait has
  // run out, an instance that ends only tries for the lock, until a step of the process finds
  // the folder no longer held (it has the lock, or the folder refuses it for another reason);
  // then the next end waits anew.
  kInstanceEnd,
};

class PresetFolderStep {
 public:
  // A step on the category folder (category null or empty: the program's gmem name). With
  // create, a missing category folder is made so that the step can write into it; state()
  // still says kAbsent when it held no preset of any slot. Waits at most lockWaitSeconds for
  // the folder's lock (at the instance's end, less when the shared wait ends sooner).
  PresetFolderStep(const Program& program, const std::string* category, bool create,
                   double lockWaitSeconds, PresetLockWait wait = PresetLockWait::kCaller);
  ~PresetFolderStep();
  PresetFolderStep(const PresetFolderStep&) = delete;
  PresetFolderStep& operator=(const PresetFolderStep&) = delete;

  PresetFolderState state() const { return state_; }
  // Whether the step may change the folder: it exists, is listed and its lock is held.
  bool canWrite() const { return canWrite_; }
  // Whether a presets folder is set at all.
  bool hasStore() const { return !folder_.empty(); }
  // Why the step cannot write (kBusy: the lock was not had), or why its last save or
  // removal failed; kNone otherwise.
  PresetFolderError error() const { return error_; }

  // The slot holds a file of its own (one that reads as a preset or any other entry named so).
  bool taken(int32_t slot) const;
  // The first file of the slot, in listing order, that gives values: up to maximum values into
  // values[0 ..], the rest of the maximum zeroed; the number read. 0 (values untouched) when
  // none does.
  uint32_t load(int32_t slot, double* values, uint32_t maximum) const;
  // Writes count values as the slot's file under name (the preset name, sanitised), then
  // removes the slot's other files that read as presets. Refused (false) when the step cannot
  // write, when a file of that name exists that does not read as a preset, or when the file
  // cannot be written (error() tells why).
  bool save(int32_t slot, const double* values, uint32_t count, const std::string& name);
  // Removes the slot's files that read as presets; others stay (and keep the slot taken).
  // True when there is no category folder (nothing to remove); false when the step cannot
  // write or a preset file of the slot could not be removed.
  bool remove(int32_t slot);

 private:
  void list();
  void tidy();
  std::string pathOf(const std::string& name) const;

  std::unique_lock<std::mutex> guard_;
  std::string folder_;  // the category folder; "" when no presets folder is set
  std::unique_ptr<sys::FolderLock> lock_;
  PresetFolderState state_ = PresetFolderState::kAbsent;
  PresetFolderError error_ = PresetFolderError::kNone;
  bool canWrite_ = false;
  std::map<int32_t, std::vector<std::string>> slots_;  // the slots' entries in listing order
  // Entries that look like save temporaries, with the stem each was made for.
  std::vector<std::pair<std::string, std::string>> temporaries_;
};

// Sets the presets folder ("" switches the store off). The store never creates it itself; a
// save creates it together with the category folder.
void setPresetsDirectory(const std::string& folder);

// The category folder for a category (null or empty: the gmem name); "" while no presets
// folder is set.
std::string presetFolder(const std::string* category, const std::string& gmemName);

}  // namespace jsfx
