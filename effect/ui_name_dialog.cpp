// The preset-name dialog: the interface frame calls these two entry points while
// name_edit_slot >= 0, and hides the mouse from everything behind the dialog meanwhile.
// They take no keys and draw nothing yet.

#include "effect/linear_vxr_program.h"

// From the Save button and the preset menus: opens the dialog for user preset k (0..97),
// with the preset's name to edit.
void LinearVXR_Program::openNameEntryAt(double) {}

// At the start of the frame, before anything is laid out: the keys of the character queue.
void LinearVXR_Program::handleNameEntryKeys() {}

// At the end of the frame, over everything, every frame (the interface under it is redrawn
// in full each frame): the dialog with the real mouse. A committed name sets
// name_saved_slot, which the frame then stores and publishes.
void LinearVXR_Program::drawNameDialog() {}
