// A connection of its own to the X server that plays the user for tests and tools: finds the
// plug-in's windows, sends them input as the server would deliver it, and drags files onto
// them as an XDND source.
#pragma once
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vsthost {

constexpr uint16_t kButton1Held = 256;  // the state bit of a held left button

class X11Client {
public:
    X11Client();
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    bool connected() const { return connection_ != nullptr; }
    xcb_connection_t* raw() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // The first child of window, 0 for none.
    xcb_window_t firstChild(xcb_window_t window);
    void size(xcb_window_t window, int* width, int* height);
    // A mapped override-redirect window on the root: an open pop-up menu; 0 for none.
    xcb_window_t findPopup();

    void press(xcb_window_t window, int x, int y, int button = 1);
    void release(xcb_window_t window, int x, int y, int button = 1);
    void motion(xcb_window_t window, int x, int y, uint16_t state);
    // A press and release of the key that types the character (Latin letters).
    void typeKey(xcb_window_t window, char character);

    // Drags data of type "text/uri-list" onto target at (x, y); drop() lets it go. process()
    // then answers the target until it reports the drop finished.
    void startDrag(xcb_window_t target, int x, int y, const std::string& uriList);
    void drop();
    void process();
    // Tells target that a drag left it, as a program that is not the drag's source.
    void strayLeave(xcb_window_t target);
    bool dropFinished() const { return dropFinished_; }
    bool dropAccepted() const { return dropAccepted_; }
    bool statusAccepted() const { return statusAccepted_; }

private:
    template <class PointerEvent>
    void sendPointer(PointerEvent e, uint8_t type, uint32_t mask, xcb_window_t window, int x, int y,
                     uint16_t state);
    void sendButton(bool press, xcb_window_t window, int x, int y, int button);
    void sendClient(xcb_window_t target, xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);
    xcb_atom_t atom(const char* name);
    void makeSource();
    void rootPosition(xcb_window_t window, int x, int y, int* rootX, int* rootY);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t source_ = 0;  // the drag source's window
    xcb_window_t dropTarget_ = 0;
    std::string dropData_;
    bool dropFinished_ = false, dropAccepted_ = false, statusAccepted_ = false;
};

}  // namespace vsthost
