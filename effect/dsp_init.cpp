#include "effect/linear_vxr_program.h"
void LinearVXR_Program::sectionInit() {}
void LinearVXR_Program::sectionSlider() {}
void LinearVXR_Program::sectionBlock() {}
void LinearVXR_Program::sectionSample() {}
