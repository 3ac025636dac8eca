// A small effect with an interface, for the editor's tests: its @gfx paints a known picture (a
// background, a grey knob showing slider 1 and its label), turns a drag on the knob and the
// wheel into slider 1, keys into requests ('z' zoom 1.5, 'x' zoom 1, 'm' a menu whose choice
// sets slider 2, 'w' the web page, 'o' the chooser, 'd' a drag of its file out of the window)
// and dropped files into slider 3, opens the same menu at once when the left button goes down
// on its menu button, and records what it saw of the mouse.
#pragma once
#include <string>

#include "jsfx/program.h"

namespace gfx_probe {

extern const jsfx::EffectDescriptor kDescriptor;

// The picture, in frame-buffer pixels of a w x h frame.
constexpr uint32_t kBackground = 0x182030;  // 0xRRGGBB
struct Box {
    int left, top, width, height;
    bool contains(double x, double y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};
inline Box knobBox(int w, int h) { return {w / 4, h / 4, w / 2, h / 2}; }
// The menu button in the bottom-right corner (not drawn).
inline Box menuButtonBox(int w, int h) { return {w - w / 8, h - h / 8, w / 8, h / 8}; }
// The knob's grey (each of red, green and blue) for a slider value 0..1.
inline uint32_t knobGrey(double value) {
    const int v = int(value * 255.0);
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
// While a drag-out request waits, a white square of this side shows in the top-left corner.
constexpr int kDragOutMarkSide = 8;
// The menu behind the 'm' key; its choice n becomes slider 2 = n / 10.
constexpr const char* kMenu = "Alpha|Beta|>More|Gamma|<Delta";

class GfxProbe_Program : public jsfx::Program {
public:
    GfxProbe_Program();
    void onInit() override {}
    void onSlider() override {}
    void onBlock() override {}
    void onSample() override {}
    void onGfx() override;
    void onSerialize() override;
    void resetVariables() override {}
    double* findVariable(const char* name) override;
    void enumerateVariables(void (*callback)(const char*, double*, void*), void* user) override;

    // Request variables of the editor.
    double gfx_host_resize = 0, gfx_zoom = 0, gfx_zoom_os = 0, gfx_zoom_req = 0, gfx_site_req = 0,
           gfx_open_req = 0, gfx_base_w = 0, gfx_base_h = 0, gfx_dragout_req = 0;
    // What @gfx saw.
    double gfxRuns = 0, seenMouseX = 0, seenMouseY = 0, seenMouseCap = 0, seenWheel = 0,
           seenZoom = 0, seenZoomRequest = 0, keys = 0, lastKey = 0, menuChoice = 0, drops = 0;
    // Set by a test: draw nothing at all this frame (the frame buffer stays untouched).
    double drawNothing = 0;
    // The file the probe's plug-in definition offers for dragging out ("" for none).
    std::string dragOutPath = "/tmp/gfx-probe-drag.wav";

private:
    void handleInput(const Box& knob, const Box& menuButton);
    void showMenu();
    void paint(const Box& knob);
    double dragging_ = 0, dragStartY_ = 0, dragStartValue_ = 0, leftWasDown_ = 0;
};

}  // namespace gfx_probe
