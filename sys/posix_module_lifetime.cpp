// The objects to free at the module's unload, run by the module's own finaliser: at dlclose,
// or at the process's exit after the exit handlers, C++ static destructors included.

#include <atomic>

#include "sys/module_lifetime.h"

namespace sys {

namespace {

// Plain data only, so that nothing here has a destructor of its own to run too early.
struct Release {
  void (*release)(void*);
  void* object;
};
constexpr int kMaxObjects = 32;
Release releases[kMaxObjects];
std::atomic<int> registered{0};

__attribute__((destructor)) void releaseModuleObjects() {
  const int n = registered.exchange(0);
  for (int i = (n < kMaxObjects ? n : kMaxObjects) - 1; i >= 0; --i)
    releases[i].release(releases[i].object);
}

}  // namespace

void atModuleUnload(void (*release)(void*), void* object) noexcept {
  const int slot = registered.fetch_add(1);
  if (slot < kMaxObjects) releases[slot] = {release, object};
}

}  // namespace sys
