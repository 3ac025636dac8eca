// The bookkeeping behind the module's entry and exit points.

#include "vst/sdk/module_entry.h"

#include <dlfcn.h>

#include <atomic>

namespace jsfx::vst3 {
namespace {
std::atomic<int> entryCount{0};
std::atomic<void*> handle{nullptr};
}  // namespace

void moduleEntered(void* h) {
  // Only an entry finding the count at zero records the handle, and only a non-null one.
  if (entryCount++ == 0 && h) handle = h;
}

bool moduleExited() {
  int count = entryCount.load();
  // A failed compare_exchange_weak reloads count, so the count never drops below zero.
  while (count > 0 && !entryCount.compare_exchange_weak(count, count - 1)) {
  }
  if (count <= 0) return false;  // an exit without a matching entry
  // count is the value before this decrement, so 1 means the last open entry was just matched.
  if (count == 1) handle = nullptr;
  return true;
}

void* moduleHandle() { return handle.load(); }
int moduleEntryCount() { return entryCount.load(); }

std::string moduleFolder() {
  Dl_info info{};
  // dladdr on this module's own function names its file: /a/b/x.so gives /a/b.
  if (dladdr(reinterpret_cast<void*>(&moduleEntryCount), &info) == 0 || info.dli_fname == nullptr)
    return std::string();
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace jsfx::vst3
