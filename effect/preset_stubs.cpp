// Stand-in for the one preset operation of the interface that the name dialog will carry:
// Save while no user preset is current. It does nothing yet.

#include "effect/linear_vxr_program.h"

double LinearVXR_Program::saveAsNewUserPreset() { return 0; }
