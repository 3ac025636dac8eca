// A connection of its own to the X server that plays the user for tests and tools: finds the
// plug-in's windows, sends them input as the server would deliver it, makes real input through
// the server's XTEST extension, and drags files onto them as an XDND source.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace vsthost {

// An X window, as the server names it.
using XWindow = uint32_t;

constexpr uint16_t kButton1Held = 256;  // the state bit of a held left button

class X11Client {
public:
    X11Client();
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    bool connected() const { return connection_ != nullptr; }
    XWindow root() const { return root_; }

    // The first child of window, 0 for none.
    XWindow firstChild(XWindow window);
    void size(XWindow window, int* width, int* height);
    // A mapped override-redirect window on the root: an open pop-up menu; 0 for none.
    XWindow findPopup();

    void press(XWindow window, int x, int y, int button = 1);
    void release(XWindow window, int x, int y, int button = 1);
    void motion(XWindow window, int x, int y, uint16_t state);
    // A press and release of the key that types the character (Latin letters).
    void typeKey(XWindow window, char character);

    // Real input, as the user's keyboard and mouse make it (XTEST): the server routes it as it
    // routes theirs, by focus and grabs, and it does not arrive as a sent event. Each call
    // returns once the server has taken the input.
    // A press and release of the key of keysym, with window given the keyboard focus first.
    void userKey(XWindow window, uint32_t keysym);
    // The pointer moves to (x, y) of window.
    void userPointer(XWindow window, int x, int y);
    void userButton(bool press, int button = 1);

    // Drags data of type "text/uri-list" onto target at (x, y); drop() lets it go. process()
    // then answers the target until it reports the drop finished. With chunkBytes above 0, data
    // longer than that goes in pieces of that size (ICCCM INCR), as large selections do.
    void startDrag(XWindow target, int x, int y, const std::string& uriList, size_t chunkBytes = 0);
    void drop();
    void process();
    // Tells target that a drag left it, as a program that is not the drag's source.
    void strayLeave(XWindow target);
    bool dropFinished() const { return dropFinished_; }
    bool dropAccepted() const { return dropAccepted_; }
    bool statusAccepted() const { return statusAccepted_; }
    // Whether another program holds the pointer (tries to take it and gives it back).
    bool pointerTaken();

private:
    template <class PointerEvent>
    void sendPointer(PointerEvent e, uint8_t type, uint32_t mask, XWindow window, int x, int y,
                     uint16_t state);
    void sendButton(bool press, XWindow window, int x, int y, int button);
    // Returns once the server has answered, so that it has taken every fake event sent before:
    // the last fake event of a connection that closes at once may otherwise wait in the server
    // until the next input arrives.
    void waitForServer();
    void sendClient(XWindow target, uint32_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);
    uint32_t atom(const char* name);
    void makeSource();
    void rootPosition(XWindow window, int x, int y, int* rootX, int* rootY);
    // The key code whose first symbol is keysym, 0 for none.
    uint8_t keycodeOf(uint32_t keysym);
    void answerSelectionRequest(const void* request);
    void sendNextPiece();

    xcb_connection_t* connection_ = nullptr;
    XWindow root_ = 0;
    XWindow source_ = 0;  // the drag source's window
    XWindow dropTarget_ = 0;
    std::string dropData_;
    size_t chunkBytes_ = 0;
    // The incremental transfer in progress: where its pieces go and how far it is.
    XWindow pieceRequestor_ = 0;
    uint32_t pieceProperty_ = 0, pieceType_ = 0;
    size_t piecesSent_ = 0;
    bool sendingPieces_ = false;
    bool dropFinished_ = false, dropAccepted_ = false, statusAccepted_ = false;
};

}  // namespace vsthost
