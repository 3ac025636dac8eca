// Stand-ins for the preset, A/B and user-bank operations that the interface calls, with the
// results their callers rely on. The preset and bank files define the real operations and
// take this file's place.

#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"

// Start of every frame: picks up presets that other instances published.
double LinearVXR_Program::pollBank() { return 0; }

// The label of user preset k into the string: here always "User k+1".
double LinearVXR_Program::userPresetLabel(double k, double string) {
  formatString(string, linear_vxr::str::literal(68), k + 1);
  return 0;
}

double LinearVXR_Program::storeSnap(double) { return 0; }
double LinearVXR_Program::publishUserPreset(double) { return 0; }
double LinearVXR_Program::selectAB(double) { return 0; }
double LinearVXR_Program::copyToOtherAB() { return 0; }
double LinearVXR_Program::stepFactoryPreset(double) { return preset_current; }
double LinearVXR_Program::saveAsNewUserPreset() { return 0; }
