// The help line in the footer and the About box: the interface frame calls these four
// entry points at fixed places of every frame. They draw nothing and take no input yet.

#include "effect/linear_vxr_program.h"

// Every frame, after the header is laid out: the About box's geometry (abox_*, alang_*,
// asize_y, asw) for the frame buffer of this frame.
void LinearVXR_Program::layoutAboutBox() {}

// Every frame, after the mouse is read and before the menus: while show_about is set, the
// box's own buttons, then the press and the mouse are consumed (mx = my = -10000); while it
// is not, a press on the name opens it.
void LinearVXR_Program::aboutBoxInput() {}

// In a full redraw, after the "?" button: the help index of the hovered or dragged control
// and its text in the footer, in the language of help_lang. help_on counts as on from 0.5
// (a stored state may hold any value), as the "?" button does.
void LinearVXR_Program::drawHelpLine() {}

// Last in a full redraw, while show_about is set.
void LinearVXR_Program::drawAboutBox() {}
