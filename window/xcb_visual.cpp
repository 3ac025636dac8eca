// Finding and choosing the visuals of xcb windows.

#include "window/xcb_visual.h"

namespace window {
namespace {

// Our pixels can go out unconverted only when a pixel is 32 bits and pixelOrderFor recognises the
// channel masks.
bool takesPixelsAsTheyAre(const XcbVisual& v) {
  return v.format.bitsPerPixel == 32 &&
         pixelOrderFor(v.format.redMask, v.format.greenMask, v.format.blueMask,
                       v.format.mostSignificantFirst)
             .has_value();
}

}  // namespace

// The pixmap format found for a depth sets bits per pixel and scanline padding for every visual of
// that depth. The server's byte order applies to all of them.
std::vector<XcbVisual> writableVisuals(const xcb_setup_t* setup, const xcb_screen_t* screen) {
  std::vector<XcbVisual> found;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
       xcb_depth_next(&depths)) {
    const uint8_t depth = depths.data->depth;
    const xcb_format_t* pixmap = nullptr;
    // If several formats share the depth, the last one wins. A depth with no format is skipped
    // entirely.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
      if (formats.data->depth == depth) pixmap = formats.data;
    if (pixmap == nullptr) continue;
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
         xcb_visualtype_next(&visuals)) {
      const xcb_visualtype_t* v = visuals.data;
      if (v->_class != XCB_VISUAL_CLASS_TRUE_COLOR) continue;
      XcbVisual visual;
      visual.id = v->visual_id;
      visual.depth = depth;
      visual.format.bitsPerPixel = pixmap->bits_per_pixel;
      visual.format.scanlinePad = pixmap->scanline_pad;
      visual.format.redMask = v->red_mask;
      visual.format.greenMask = v->green_mask;
      visual.format.blueMask = v->blue_mask;
      visual.format.mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
      if (canWrite(visual.format)) found.push_back(visual);
    }
  }
  return found;
}

// The parent's visual counts only if it is in the list, that is, writable. For example, a parent
// with 16-bit pixels is passed over for the first 24-bit visual with 32-bit pixels, and kept only
// when no such visual exists.
std::optional<XcbVisual> chooseVisual(const std::vector<XcbVisual>& visuals,
                                      xcb_visualid_t parent) {
  const XcbVisual* own = nullptr;
  for (const XcbVisual& v : visuals)
    if (v.id == parent) own = &v;
  if (own != nullptr && takesPixelsAsTheyAre(*own)) return *own;
  for (const XcbVisual& v : visuals)
    if (v.depth == 24 && takesPixelsAsTheyAre(v)) return v;
  if (own != nullptr) return *own;
  return std::nullopt;
}

}  // namespace window
