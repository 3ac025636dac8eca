// A plug-in's editor opened the way a Linux host opens it: a top-level X11 window of the host
// as the parent, the view attached to it as "X11EmbedWindowID", and an IPlugFrame that
// resizes the parent and lends the host context's run loop (which then drives the editor's
// timers and file descriptors: run it with HostContext::runLoop().run or runUntil).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "host/plugin.h"
#include "pluginterfaces/gui/iplugview.h"

namespace vsthost {

class EditorWindow {
public:
    // Creates the controller's "editor" view and attaches it to a new window on $DISPLAY.
    // Null with a message when there is no display, no view, or the view refuses.
    static std::unique_ptr<EditorWindow> open(Plugin& plugin, std::string* error);
    // Detaches the view (removed), releases it and closes the window.
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    Steinberg::IPlugView* view() const;
    // What the view reports (getSize).
    Steinberg::ViewRect viewSize() const;
    // The host window, as the X server sees it now.
    uint32_t parentWindow() const;
    void parentSize(int* width, int* height) const;
    // How often the view asked the frame for a new size.
    int resizeRequests() const;
    // The editor's window as the host window saw it made (its first child's CreateNotify, met
    // when the run loop handles the host window's events): its _XEMBED_INFO property read right
    // then, as hosts that embed through XEmbed read it.
    struct ChildCreated {
        uint32_t window = 0;          // 0 while no CreateNotify has come
        uint32_t xembedInfoAtom = 0;  // the atom _XEMBED_INFO on this server
        uint32_t propertyType = 0;    // the property's type; 0 (None) when the window has none
        int propertyFormat = 0;
        std::vector<uint32_t> propertyValues;  // with format 32
    };
    const ChildCreated& childCreated() const;
    // The host window's pixels as the server shows them (the editor's included), as 0x00RRGGBB
    // rows; false for a display whose pixels are not 8-bit red, green and blue in 32 bits.
    bool capture(std::vector<uint32_t>* pixels, int* width, int* height) const;
    // Where red, green and blue lie in a pixel value of a window's visual.
    struct PixelLayout {
        int depth = 0;
        uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    };
    // The host window's pixels as the values the server holds, in rows, and the layout of its
    // visual; false when the server sends none or the visual is not true colour.
    bool captureValues(std::vector<uint32_t>* values, int* width, int* height, PixelLayout* layout) const;

    // Moves the host window to (x, y) on the screen.
    void moveTo(int x, int y);
    // The user resizes the host window: the view constrains the size, then follows it.
    Steinberg::ViewRect resizeTo(int width, int height);
    // The host's content scale factor (IPlugViewContentScaleSupport); false when the view
    // does not support it.
    bool setContentScale(float factor);

    // From now on the host behaves as embedding hosts do that give their keyboard to the
    // embedded window: every key event that reaches the host window is sent on to the
    // editor's window.
    void handKeysBack();
    // How many key events the host window received and sent on since then.
    int keysHandedBack() const;

    struct Impl;

private:
    explicit EditorWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vsthost
