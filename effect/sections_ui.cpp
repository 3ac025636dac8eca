// The sections that belong to the interface and the saved state. The drawn interface and
// the serialized layout are not part of the signal path: until they exist, @gfx draws
// nothing and @serialize writes and reads nothing.

#include "effect/linear_vxr_program.h"

void LinearVXR_Program::sectionGfx() {}

void LinearVXR_Program::sectionSerialize() {}
