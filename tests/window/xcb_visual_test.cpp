// Which visual an editor window takes inside its parent's.

#include "window/xcb_visual.h"

#include <gtest/gtest.h>

namespace {

using window::XcbVisual;

XcbVisual visual(xcb_visualid_t id, uint8_t depth, int bitsPerPixel, uint32_t red, uint32_t green,
                 uint32_t blue) {
  // The last two pixel-layout values are the same for every visual, so the cases differ only in
  // id, depth, bits per pixel and channel masks.
  return {id, depth, {bitsPerPixel, red, green, blue, false, 32}};
}

const XcbVisual kDepth16 = visual(0x21, 16, 16, 0xF800, 0x07E0, 0x001F);
const XcbVisual kDepth24 = visual(0x22, 24, 32, 0xFF0000, 0x00FF00, 0x0000FF);
// Ten bits per channel, so no byte-per-channel layout fits it.
const XcbVisual kDepth30 = visual(0x23, 30, 32, 0x3FF00000, 0x000FFC00, 0x000003FF);
// Depth 32 with the same masks as kDepth24: the 8 bits outside the masks are the only difference.
const XcbVisual kArgb32 = visual(0x24, 32, 32, 0xFF0000, 0x00FF00, 0x0000FF);

TEST(XcbVisual, TakesTheParentsVisualOrA24BitOneOrConverts) {
  struct Case {
    const char* name;
    std::vector<XcbVisual> screen;
    xcb_visualid_t parent;
    xcb_visualid_t chosen;  // 0: none
  };
  // The cases give this order: a parent of depth 24 or 32 is kept; otherwise a 24-bit visual of
  // the screen wins, even over a 32-bit one; otherwise the parent's own visual is kept and
  // converted. A parent id missing from the list (0x99) gets the 24-bit visual, or nothing.
  const Case cases[] = {
      {"a 24-bit parent", {kDepth16, kDepth24}, 0x22, 0x22},
      {"a 32-bit parent takes its pixels as they are too", {kDepth24, kArgb32}, 0x24, 0x24},
      {"a 16-bit parent on a screen with a 24-bit visual", {kDepth16, kArgb32, kDepth24}, 0x21,
       0x22},
      {"a 16-bit parent alone: converted", {kDepth16, kArgb32}, 0x21, 0x21},
      {"a 30-bit parent alone: converted", {kDepth30, kArgb32}, 0x23, 0x23},
      {"a palette parent on a screen with a 24-bit visual", {kDepth24}, 0x99, 0x22},
      {"a palette parent alone", {kArgb32}, 0x99, 0},
  };
  for (const Case& c : cases) {
    const std::optional<XcbVisual> chosen = window::chooseVisual(c.screen, c.parent);
    // An empty result is compared as id 0, which is why 0 in chosen means none.
    EXPECT_EQ(chosen ? chosen->id : 0, c.chosen) << c.name;
  }
}

}  // namespace
