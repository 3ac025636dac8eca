#pragma once
// InstanceRegistry: the process-wide numbering of Shared objects, through which a controller
// finds the object its processor created. Holds weak references only; numbers start at 1 and
// are never reused within a process. Every call takes the registry lock.

#include <cstdint>
#include <memory>

namespace jsfx::vst3 {

class Shared;

namespace InstanceRegistry {

// Gives the object the next number (stored in Shared::registryId) and enters it.
void add(const std::shared_ptr<Shared>& shared);
// The live object of that number, or empty.
std::shared_ptr<Shared> find(int64_t number);
// Forgets the number.
void remove(int64_t number);

}  // namespace InstanceRegistry
}  // namespace jsfx::vst3
