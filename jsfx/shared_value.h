#pragma once
// Whole-value access to a program variable that another thread reads or writes at the same
// time (the user-interface thread's controller and editor against the audio thread). Each
// value moves as one relaxed atomic 64-bit access: on x86-64 a plain load or store, but
// defined behaviour, and visible as such to ThreadSanitizer. No ordering between variables.

namespace jsfx {

inline double loadShared(const double& variable) {
  double value;
  __atomic_load(&variable, &value, __ATOMIC_RELAXED);
  return value;
}

inline void storeShared(double& variable, double value) {
  __atomic_store(&variable, &value, __ATOMIC_RELAXED);
}

}  // namespace jsfx
