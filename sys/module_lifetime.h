#pragma once
// Process-wide objects that last as long as the module that holds them is loaded.
//
// A C++ function-local static is destroyed at the process's exit in the reverse order of its
// construction, and a host that leaves with exit() releases the plug-in instances it keeps in
// statics of its own after the module's statics are gone, since those were built later, on
// first use. So whatever a late release reaches (the instance registry, the gmem blocks, the
// presets folder) is built here instead: the C++ runtime never destroys it, and it is freed
// when the module is unloaded, which at exit comes after every static destructor has run.

namespace sys {

// Calls release(object) when the module is unloaded (objects in the reverse order of their
// registration). Room for a few dozen objects; beyond that an object is never freed.
void atModuleUnload(void (*release)(void*), void* object) noexcept;

// The one object of type T, made on first use (thread-safe) and freed at the module's unload.
// Each T names one object: give each its own type.
template <typename T>
T& moduleLifetime() {
  static T* const object = [] {
    T* made = new T();
    atModuleUnload([](void* p) { delete static_cast<T*>(p); }, made);
    return made;
  }();
  return *object;
}

}  // namespace sys
