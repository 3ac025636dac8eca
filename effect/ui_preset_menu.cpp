// The overlays of the preset pill and the Save button (preset menu, Save menu, delete
// confirmation): the interface frame calls these two entry points at fixed places of every
// frame. They draw nothing and take no input yet.

#include "effect/linear_vxr_program.h"

// Every frame, after the About box had the mouse and before the controls: the overlays'
// layout, hit tests, wheel and press, selected by pm_open (0 none, 1 preset menu, 2 Save
// menu, 3 delete confirmation). While pm_open is set the controls hover nothing.
void LinearVXR_Program::presetMenuInput() {}

// In a full redraw, after the help line, while pm_open is set.
void LinearVXR_Program::drawPresetOverlay() {}
