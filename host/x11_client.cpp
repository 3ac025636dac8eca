// The user's X connection: queries, synthetic input and an XDND drag source.
#include "host/x11_client.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vsthost {

namespace {

// Owns one malloc'ed xcb reply and frees it at scope end, including a null one. It must not be
// copied, since each copy would free the same reply.
template <class T>
struct Freed {
    T* reply;
    ~Freed() { free(reply); }
    T* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

}  // namespace

X11Client::X11Client() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // On failure connection_ stays null and connected() is false. The other methods assume a live
    // connection.
    if (xcb_connection_has_error(c)) {
        // An errored connection still has to be disconnected to release it.
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    // Uses the root of the first screen.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

X11Client::~X11Client() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

// Makes one round trip per call. With only_if_exists 0 the atom is created if it is new, and the
// result is XCB_ATOM_NONE if the request fails.
xcb_atom_t X11Client::atom(const char* name) {
    Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Children come bottom-to-top in stacking order, so this is the bottom-most child.
xcb_window_t X11Client::firstChild(xcb_window_t window) {
    Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)};
    if (!tree || xcb_query_tree_children_length(tree.reply) == 0) return 0;
    return xcb_query_tree_children(tree.reply)[0];
}

// Both values stay 0 if the geometry request fails.
void X11Client::size(xcb_window_t window, int* width, int* height) {
    *width = *height = 0;
    Freed<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr)};
    if (g) {
        *width = g->width;
        *height = g->height;
    }
}

// Scans the root's children from the top of the stack downward and returns the first viewable
// override-redirect window.
xcb_window_t X11Client::findPopup() {
    Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr)};
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    for (int i = xcb_query_tree_children_length(tree.reply) - 1; i >= 0; --i) {
        Freed<xcb_get_window_attributes_reply_t> a{xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr)};
        if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE) return children[i];
    }
    return 0;
}

// If the translation fails, the untranslated coordinates are passed through. All coordinates are
// truncated to 16 bits.
void X11Client::rootPosition(xcb_window_t window, int x, int y, int* rootX, int* rootY) {
    *rootX = x;
    *rootY = y;
    Freed<xcb_translate_coordinates_reply_t> t{xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, int16_t(x), int16_t(y)), nullptr)};
    if (t) {
        *rootX = t->dst_x;
        *rootY = t->dst_y;
    }
}

// Fills the fields that button and motion events share. The root coordinates cost a round trip.
// The event goes only to `window`, with no propagation, and arrives marked as sent.
template <class PointerEvent>
void X11Client::sendPointer(PointerEvent e, uint8_t type, uint32_t mask, xcb_window_t window, int x, int y,
                            uint16_t state) {
    e.response_type = type;
    e.root = root_;
    e.event = window;
    e.event_x = int16_t(x);
    e.event_y = int16_t(y);
    int rx, ry;
    rootPosition(window, x, y, &rx, &ry);
    e.root_x = int16_t(rx);
    e.root_y = int16_t(ry);
    e.state = state;
    e.same_screen = 1;
    xcb_send_event(connection_, 0, window, mask, reinterpret_cast<const char*>(&e));
    xcb_flush(connection_);
}

// The button number goes in detail. For a release the state bit is kButton1Held shifted by button
// - 1: button 1 gives 256 and button 3 gives 1024.
void X11Client::sendButton(bool press, xcb_window_t window, int x, int y, int button) {
    xcb_button_press_event_t e;
    std::memset(&e, 0, sizeof e);
    e.detail = uint8_t(button);
    // A release carries the button as held before it.
    sendPointer(e, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
                press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE, window, x, y,
                press ? 0 : uint16_t(kButton1Held << (button - 1)));
}

void X11Client::press(xcb_window_t window, int x, int y, int button) { sendButton(true, window, x, y, button); }
void X11Client::release(xcb_window_t window, int x, int y, int button) { sendButton(false, window, x, y, button); }

// The caller supplies the state, for example kButton1Held for a drag with the left button.
void X11Client::motion(xcb_window_t window, int x, int y, uint16_t state) {
    xcb_motion_notify_event_t e;
    std::memset(&e, 0, sizeof e);
    sendPointer(e, XCB_MOTION_NOTIFY, XCB_EVENT_MASK_POINTER_MOTION, window, x, y, state);
}

// Fetches the whole keyboard mapping on each call. Keysyms are laid out keycode by keycode,
// perCode per code, and only each code's first column is compared. Since real key codes start at 8
// or above, 0 is free to mean none.
uint8_t X11Client::keycodeOf(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Freed<xcb_get_keyboard_mapping_reply_t> map{xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, uint8_t(count)), nullptr)};
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.reply);
    const int perCode = map->keysyms_per_keycode;
    for (int i = 0; i < count; ++i)
        if (syms[i * perCode] == keysym) return uint8_t(setup->min_keycode + i);
    return 0;
}

// The character is used directly as its keysym. The events carry no modifier state and no
// coordinates.
void X11Client::typeKey(xcb_window_t window, char character) {
    const uint8_t keycode = keycodeOf(xcb_keysym_t(character));
    if (keycode == 0) return;
    // Sends the press and the release back to back, then flushes once.
    for (bool down : {true, false}) {
        xcb_key_press_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = down ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        e.detail = keycode;
        e.root = root_;
        e.event = window;
        e.same_screen = 1;
        xcb_send_event(connection_, 0, window, down ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&e));
    }
    xcb_flush(connection_);
}

void X11Client::userKey(xcb_window_t window, uint32_t keysym) {
    const uint8_t keycode = keycodeOf(keysym);
    if (keycode == 0) return;
    // If the window later loses its focus, the focus reverts to the window's parent.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    waitForServer();
}

void X11Client::userPointer(xcb_window_t window, int x, int y) {
    int rx, ry;
    rootPosition(window, x, y, &rx, &ry);
    // XTEST moves the pointer in root coordinates, so the point is translated first.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(rx), int16_t(ry), 0);
    waitForServer();
}

// The button acts wherever the pointer currently is.
void X11Client::userButton(bool press, int button) {
    xcb_test_fake_input(connection_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    waitForServer();
}

void X11Client::waitForServer() {
    // GetInputFocus is just a cheap round trip. The server handles requests in order, so once the
    // reply arrives, every earlier fake input has been taken. The reply is discarded.
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

// The shared sending path for XDND messages, each of which carries the source window in data32[0].
// With an empty event mask the server delivers the message to the client that created the target
// window.
void X11Client::sendClient(xcb_window_t target, xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3,
                           uint32_t d4) {
    xcb_client_message_event_t m;
    std::memset(&m, 0, sizeof m);
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = target;
    m.type = type;
    m.data.data32[0] = source_;
    m.data.data32[1] = d1;
    m.data.data32[2] = d2;
    m.data.data32[3] = d3;
    m.data.data32[4] = d4;
    xcb_send_event(connection_, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(connection_);
}

// Created once, 1x1 and never mapped. It serves as the XDND source and as the owner of
// XdndSelection.
void X11Client::makeSource() {
    if (source_ != 0) return;
    source_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, source_, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
}

// Sends an XdndLeave naming this client's own window, whatever drag the target may be tracking.
void X11Client::strayLeave(xcb_window_t target) {
    makeSource();
    sendClient(target, atom("XdndLeave"), 0, 0, 0, 0);
}

// Aimed at the target of the last startDrag, which must come first.
void X11Client::drop() { sendClient(dropTarget_, atom("XdndDrop"), 0, XCB_CURRENT_TIME, 0, 0); }

// Resets all drag state before starting. Owning XdndSelection makes the target's conversion
// request arrive here, and process() answers it.
void X11Client::startDrag(xcb_window_t target, int x, int y, const std::string& uriList, size_t chunkBytes) {
    makeSource();
    dropTarget_ = target;
    dropData_ = uriList;
    chunkBytes_ = chunkBytes;
    sendingPieces_ = false;
    dropFinished_ = dropAccepted_ = statusAccepted_ = false;
    xcb_set_selection_owner(connection_, source_, atom("XdndSelection"), XCB_CURRENT_TIME);
    int rx, ry;
    rootPosition(target, x, y, &rx, &ry);
    // The top byte of data32[1] holds XDND version 5. Bit 0 is clear, so the type is listed in the
    // message itself, in data32[2].
    sendClient(target, atom("XdndEnter"), 5u << 24, atom("text/uri-list"), 0, 0);
    // Root coordinates are packed with x in the high 16 bits and y in the low 16. For example,
    // (100, 50) gives 0x00640032.
    sendClient(target, atom("XdndPosition"), 0, uint32_t(rx) << 16 | uint32_t(ry), XCB_CURRENT_TIME,
               atom("XdndActionCopy"));
}

// Tries a GrabPointer on the root and releases the pointer at once if it was granted. A failed
// request or any status other than already-grabbed counts as not taken.
bool X11Client::pointerTaken() {
    Freed<xcb_grab_pointer_reply_t> grab{xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE,
                         XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr)};
    if (!grab) return false;
    if (grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }
    return grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

// Writes dropData_ under whatever target type and property the requestor named, then always sends
// the SelectionNotify.
void X11Client::answerSelectionRequest(const void* event) {
    const auto* r = static_cast<const xcb_selection_request_event_t*>(event);
    if (chunkBytes_ > 0 && dropData_.size() > chunkBytes_) {
        // The size goes first as an INCR property; each piece follows once the requestor has
        // deleted the one before, and an empty piece ends the transfer.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // This client needs PropertyNotify events on the requestor's window to see each piece
        // being deleted.
        xcb_change_window_attributes(connection_, r->requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = uint32_t(dropData_.size());
        // The INCR property holds the total byte count as a single 32-bit value.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, atom("INCR"), 32, 1,
                            &size);
        pieceRequestor_ = r->requestor;
        pieceProperty_ = r->property;
        pieceType_ = r->target;
        piecesSent_ = 0;
        sendingPieces_ = true;
    } else {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, r->target, 8,
                            uint32_t(dropData_.size()), dropData_.data());
    }
    // SelectionNotify tells the requestor that the property (or, for an INCR transfer, its size)
    // is ready to read.
    xcb_selection_notify_event_t n;
    std::memset(&n, 0, sizeof n);
    n.response_type = XCB_SELECTION_NOTIFY;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = r->property;
    n.time = r->time;
    xcb_send_event(connection_, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(connection_);
}

void X11Client::sendNextPiece() {
    // For example, 10 bytes with 4-byte pieces go as 4, 4 and 2, and then a final 0-byte piece
    // ends the transfer.
    const size_t length = std::min(chunkBytes_, dropData_.size() - piecesSent_);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, pieceRequestor_, pieceProperty_, pieceType_, 8,
                        uint32_t(length), dropData_.data() + piecesSent_);
    piecesSent_ += length;
    if (length == 0) {
        sendingPieces_ = false;
        const uint32_t none = 0;
        // Once the transfer is done, this client stops watching the requestor's property changes.
        xcb_change_window_attributes(connection_, pieceRequestor_, XCB_CW_EVENT_MASK, &none);
    }
    xcb_flush(connection_);
}

void X11Client::process() {
    // Drains only the events already queued, without blocking, so it has to be called repeatedly
    // while a drag is in progress.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Strips the bit that marks sent events, so events sent by other clients are handled too.
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            answerSelectionRequest(event);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (sendingPieces_ && p->window == pieceRequestor_ && p->atom == pieceProperty_ &&
                p->state == XCB_PROPERTY_DELETE)
                sendNextPiece();
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
            // Bit 0 of data32[1] is the accept flag. Each status message overwrites the last.
            // atom() makes a round trip for each comparison.
            if (m->type == atom("XdndStatus")) statusAccepted_ = (m->data.data32[1] & 1) != 0;
            if (m->type == atom("XdndFinished")) {
                dropFinished_ = true;
                dropAccepted_ = (m->data.data32[1] & 1) != 0;
            }
        }
        free(event);
    }
}

}  // namespace vsthost
