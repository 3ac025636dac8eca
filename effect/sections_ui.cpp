// The drawn interface's section. Until the interface exists, @gfx draws nothing.

#include "effect/linear_vxr_program.h"

void LinearVXR_Program::sectionGfx() {}
