#pragma once
// The visual an xcb window is made with and the layout its pixels take. Our pixels go out as
// they are to a visual with 8-bit channels in 32-bit pixels; inside a window of another
// visual (a 16-bit or 30-bit screen) the window takes a 24-bit visual of the screen when there
// is one, else its parent's visual, and the pixels are converted to it.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "window/pixel_format.h"

namespace window {

struct XcbVisual {
  xcb_visualid_t id = 0;
  uint8_t depth = 0;
  PixelFormat format;
};

// The true-colour visuals of screen whose pixels PixelWriter can write, in the server's order.
std::vector<XcbVisual> writableVisuals(const xcb_setup_t* setup, const xcb_screen_t* screen);

// The visual for a window inside one of visual parent: the parent's when it takes our pixels
// as they are, else the first 24-bit visual that does, else the parent's; none when the
// parent's cannot be written and the screen has no 24-bit visual.
std::optional<XcbVisual> chooseVisual(const std::vector<XcbVisual>& visuals,
                                      xcb_visualid_t parent);

}  // namespace window
