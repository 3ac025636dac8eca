// The saved state's section. The serialized layout is not part of the signal path: until it
// exists, @serialize writes and reads nothing. (@gfx is ui_frame.cpp.)

#include "effect/linear_vxr_program.h"

void LinearVXR_Program::sectionSerialize() {}
