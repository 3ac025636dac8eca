// InstanceRegistry: a map from number to weak reference under one mutex.

#include "vst/instance_registry.h"

#include <map>
#include <mutex>

#include "sys/module_lifetime.h"
#include "vst/shared.h"

namespace jsfx::vst3::InstanceRegistry {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<int64_t, std::weak_ptr<Shared>> entries;
  int64_t counter = 1;
};

// Built on first use, so the registry exists before any static constructor of another file
// could need it; it outlasts every static destructor, as a host that leaves with exit()
// releases its instances from its own.
Registry& registry() { return sys::moduleLifetime<Registry>(); }

}  // namespace

void add(const std::shared_ptr<Shared>& shared) {
  if (!shared) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const int64_t number = r.counter++;
  shared->registryId = number;
  r.entries[number] = shared;
}

std::shared_ptr<Shared> find(int64_t number) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto it = r.entries.find(number);
  return it == r.entries.end() ? std::shared_ptr<Shared>() : it->second.lock();
}

void remove(int64_t number) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.entries.erase(number);
}

}  // namespace jsfx::vst3::InstanceRegistry
