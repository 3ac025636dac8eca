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

// Stores value unless the variable already holds exactly it. A table that one side rewrites
// with the values it already holds (an @init run again at a playback start) is then only
// read, so the other side may go on reading it with plain loads.
inline void storeSharedIfChanged(double& variable, double value) {
  if (!(loadShared(variable) == value)) storeShared(variable, value);
}

}  // namespace jsfx
