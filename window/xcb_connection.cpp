// The xcb backend of the window layer: one connection of our own to the X server, child
// windows inside a host's window, override-redirect pop-ups, and X events turned into ours.

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "window/pixel_format.h"
#include "window/window.h"
#include "window/xcb_atoms.h"
#include "window/xcb_dnd.h"
#include "window/xcb_drag_source.h"
#include "window/xcb_image.h"
#include "window/xcb_keyboard.h"
#include "window/xcb_visual.h"

namespace window {

// Sends every intern request before reading any reply, so the server answers them all in one round
// trip rather than one each. An atom whose reply fails stays XCB_ATOM_NONE.
void XcbAtoms::intern(xcb_connection_t* connection) {
  struct Request {
    xcb_atom_t* atom;
    const char* name;
  };
  const Request requests[] = {
#define WINDOW_ATOM_REQUEST(name) {&name, #name},
      WINDOW_XCB_ATOMS(WINDOW_ATOM_REQUEST)
#undef WINDOW_ATOM_REQUEST
      {&uriList, "text/uri-list"},
      {&dropProperty, "JSFX_DROP_DATA"},
  };
  constexpr size_t count = sizeof requests / sizeof requests[0];
  xcb_intern_atom_cookie_t cookies[count];
  for (size_t i = 0; i < count; ++i)
    cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(requests[i].name)),
                                 requests[i].name);
  for (size_t i = 0; i < count; ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
    if (reply != nullptr) *requests[i].atom = reply->atom;
    free(reply);
  }
}

namespace {

// Glyphs of the X core cursor font.
constexpr uint16_t kCursorGlyphs[] = {0, 108 /* sb_h_double_arrow */, 116 /* sb_v_double_arrow */,
                                      52 /* fleur */, 60 /* hand2 */};
// Indexed by Cursor's value; entry 0 (Default) has no glyph, because that cursor is the parent's.
constexpr int kCursorCount = sizeof kCursorGlyphs / sizeof kCursorGlyphs[0];

// The core protocol's state bits for buttons 1 to 3; other buttons are never reported as held.
constexpr uint16_t kButton1Mask = 256, kButton2Mask = 512, kButton3Mask = 1024;

// xcb replies are allocated with malloc and given to the caller, so they are released with free
// when the Reply goes out of scope.
template <class T>
struct FreeReply {
  void operator()(T* reply) const { free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// A state with 256 and 1024 set gives kLeftButton | kRightButton, that is 5.
uint32_t heldButtons(uint16_t state) {
  return ((state & kButton1Mask) ? kLeftButton : 0) | ((state & kButton2Mask) ? kMiddleButton : 0) |
         ((state & kButton3Mask) ? kRightButton : 0);
}

// The fields every pointer event carries: modifiers, held buttons and the position.
template <class PointerEvent>
Event pointerEvent(const PointerEvent& e, Event::Type type) {
  Event event;
  event.type = type;
  event.modifiers = modifiersFromState(e.state);
  event.buttons = heldButtons(e.state);
  event.x = e.event_x;
  event.y = e.event_y;
  return event;
}

// A window side the protocol can carry: sizes are 16-bit there and coordinates end at 32767,
// and the server refuses 0.
int windowSide(int size) { return size < 1 ? 1 : size > 0x7FFF ? 0x7FFF : size; }

// Details 4 to 7 (the wheel) also land on kOtherButton here, but handle turns those into Wheel
// events or drops them before asking.
uint32_t buttonOf(uint8_t detail) {
  switch (detail) {
    case 1: return kLeftButton;
    case 2: return kMiddleButton;
    case 3: return kRightButton;
    default: return kOtherButton;
  }
}

class XcbConnection;

// One X window of ours. The caller registers it in its connection's windows_ map, and its
// destructor removes it again, so events that arrive after it is gone are dropped.
class XcbWindow final : public Window {
 public:
  // colormap: the window's own (freed with it), 0 when it uses its parent's.
  XcbWindow(XcbConnection& owner, xcb_window_t id, xcb_window_t parent, int width, int height,
            const XcbVisual& visual, xcb_colormap_t colormap, EventSink& sink, bool dropTarget);
  ~XcbWindow() override;

  NativeHandle nativeHandle() const override { return id_; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  double scaleFactor() const override { return 1.0; }
  void setSize(int width, int height) override;
  void present(const draw::BitmapView& pixels, int firstRow, int rowCount) override;
  void setCursor(Cursor cursor) override;
  void takeFocus() override;
  void passKeyToParent(const Event& keyEvent) override;
  void screenPosition(int* x, int* y) override;
  bool startFileDrag(const std::string& path, int answerTimeoutMs) override;

  // Marks that this window holds the pointer and keyboard grabs, so that its destructor releases
  // them.
  void setGrabbed() { grabbed_ = true; }
  EventSink& sink() { return sink_; }
  // Null for pop-ups, which are made without a drop target.
  XcbDropTarget* dropTarget() { return dropTarget_.get(); }

 private:
  XcbConnection& owner_;
  xcb_window_t id_;
  xcb_window_t parent_;
  xcb_colormap_t colormap_;
  int width_, height_;
  EventSink& sink_;
  // Uploads the rows that present keeps, in the window's depth and pixel format, through shared
  // memory when the server offers it.
  XcbImageUploader uploader_;
  std::unique_ptr<XcbDropTarget> dropTarget_;
  // Remembers the cursor last set, so that setting the same one again sends no request.
  Cursor cursor_ = Cursor::Default;
  bool grabbed_ = false;
};

// Owns the xcb connection and the per-connection state: atoms, keyboard map, cursors and the file
// drag. It maps window ids to windows it does not own.
class XcbConnection final : public Connection {
 public:
  // Interning and loading the keyboard wait for the server's replies, so constructing a connection
  // blocks for those round trips.
  XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen)
      : connection_(connection), screen_(screen) {
    atoms_.intern(connection_);
    keyboard_.load(connection_);
    sharedMemory_ = serverHasSharedMemory(connection_);
  }
  // The drag is reset first, while the connection still exists, and the cursors and font are freed
  // before the disconnect. Windows hold a reference to their connection and call forget from their
  // destructors, so each must be destroyed before it.
  ~XcbConnection() override {
    drag_.reset();
    for (xcb_cursor_t cursor : cursors_)
      if (cursor != XCB_CURSOR_NONE) xcb_free_cursor(connection_, cursor);
    if (cursorFont_ != 0) xcb_close_font(connection_, cursorFont_);
    xcb_disconnect(connection_);
  }

  // A descriptor that becomes readable only when the server has sent data; events xcb has already
  // read into its own queue do not make it readable.
  int fileDescriptor() const override { return xcb_get_file_descriptor(connection_); }
  bool broken() const override { return xcb_connection_has_error(connection_) != 0; }
  uint32_t modifiers() const override { return modifiers_; }
  void screenSize(int* width, int* height) override {
    *width = screen_->width_in_pixels;
    *height = screen_->height_in_pixels;
  }

  // Reads without blocking until xcb has nothing left, freeing each event after handling. A drag
  // that waits for an answer is checked for its timeout even when no event came.
  void dispatchEvents() override {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      handle(event);
      free(event);
    }
    if (drag_) drag_->checkTimeout();
  }

  // Flushes first so that pending requests reach the server before any sleep. An event xcb already
  // holds would not wake poll, so it is handled and the wait skipped; otherwise it sleeps up to
  // timeoutMs. A broken connection is not polled.
  void waitAndDispatch(int timeoutMs) override {
    xcb_flush(connection_);
    if (xcb_generic_event_t* queued = xcb_poll_for_queued_event(connection_)) {
      handle(queued);
      free(queued);
    } else if (!xcb_connection_has_error(connection_)) {
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&fd, 1, timeoutMs);
    }
    dispatchEvents();
  }

  std::unique_ptr<Window> createChild(NativeHandle parent, int width, int height,
                                      EventSink& sink, std::string* error) override;
  std::unique_ptr<Window> createPopup(int x, int y, int width, int height, EventSink& sink,
                                      bool grabInput, std::string* error) override;

  xcb_connection_t* raw() const { return connection_; }
  xcb_window_t root() const { return screen_->root; }
  const XcbAtoms& atoms() const { return atoms_; }
  bool sharedMemory() const { return sharedMemory_; }
  // Called by a window's destructor: the drag drops what it knows of that id, then events for the
  // id stop being delivered.
  void forget(xcb_window_t id) {
    if (drag_) drag_->forget(id);
    windows_.erase(id);
  }
  // The drag source is made at the first drag and kept for the rest of the connection, so later
  // drags reuse it.
  bool startFileDrag(xcb_window_t id, const std::string& path, int answerTimeoutMs) {
    if (!drag_) drag_ = std::make_unique<XcbDragSource>(connection_, atoms_, root());
    return drag_->start(id, path, answerTimeoutMs);
  }
  xcb_cursor_t cursor(Cursor which);

 private:
  // Where and how makeWindow creates a window. A border of 0 means none; overrideRedirect keeps
  // the window manager from placing or decorating it.
  struct WindowPlace {
    int x, y, width, height, border;
    bool overrideRedirect, whiteBackground;
    bool xembedClient;  // carries _XEMBED_INFO from its creation on (a window a host embeds)
  };
  // An input-output window inside parent, with the visual chooseVisual picks for the parent's;
  // 0 with a message when there is none or the server refuses. *colormap is the window's
  // own colormap, 0 when it uses the parent's.
  xcb_window_t makeWindow(xcb_window_t parent, xcb_visualid_t parentVisual,
                          const WindowPlace& place, XcbVisual* visual, xcb_colormap_t* colormap,
                          std::string* error);
  // Always returns false. The message is stored only when the caller asked for one.
  bool fail(std::string* error, const char* message) {
    if (error != nullptr) *error = message;
    return false;
  }
  void handle(xcb_generic_event_t* event);
  // Null for ids that are not ours or are already destroyed, so their events go nowhere.
  XcbWindow* find(xcb_window_t id) {
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second;
  }
  void deliver(xcb_window_t id, const Event& event) {
    if (XcbWindow* target = find(id)) target->sink().handleEvent(event);
  }

  xcb_connection_t* connection_;
  xcb_screen_t* screen_;
  XcbAtoms atoms_;
  XcbKeyboard keyboard_;
  bool sharedMemory_ = false;
  // Not owning: each XcbWindow adds and removes itself through its creator and forget.
  std::map<xcb_window_t, XcbWindow*> windows_;
  // Updated by every pointer and key event, so modifiers() reports the keys held at the last one
  // seen.
  uint32_t modifiers_ = 0;
  // The core "cursor" font, opened at the first cursor that needs a glyph and closed with the
  // connection.
  xcb_font_t cursorFont_ = 0;
  // One cursor per Cursor value, made at its first use; XCB_CURSOR_NONE until then.
  xcb_cursor_t cursors_[kCursorCount] = {};
  std::unique_ptr<XcbDragSource> drag_;  // made at the first drag out of one of our windows
};

// ---- windows ----

XcbWindow::XcbWindow(XcbConnection& owner, xcb_window_t id, xcb_window_t parent, int width,
                     int height, const XcbVisual& visual, xcb_colormap_t colormap,
                     EventSink& sink, bool dropTarget)
    : owner_(owner),
      id_(id),
      parent_(parent),
      colormap_(colormap),
      width_(width),
      height_(height),
      sink_(sink),
      uploader_(owner.raw(), id, visual.depth, visual.format, owner.sharedMemory()) {
  if (dropTarget) {
    dropTarget_ = std::make_unique<XcbDropTarget>(owner.raw(), owner.atoms(), id, owner.root());
    dropTarget_->advertise();
  }
}

XcbWindow::~XcbWindow() {
  owner_.forget(id_);
  xcb_connection_t* c = owner_.raw();
  if (grabbed_) {
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  }
  dropTarget_.reset();
  xcb_destroy_window(c, id_);
  if (colormap_ != 0) xcb_free_colormap(c, colormap_);
  xcb_flush(c);
}

void XcbWindow::setSize(int width, int height) {
  width = windowSide(width);
  height = windowSide(height);
  width_ = width;
  height_ = height;
  const uint32_t values[] = {uint32_t(width), uint32_t(height)};
  xcb_configure_window(owner_.raw(), id_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(owner_.raw());
}

void XcbWindow::present(const draw::BitmapView& pixels, int firstRow, int rowCount) {
  if (pixels.empty()) return;
  const int width = pixels.width < width_ ? pixels.width : width_;
  const int rows = pixels.height < height_ ? pixels.height : height_;
  if (firstRow < 0) {
    rowCount += firstRow;
    firstRow = 0;
  }
  if (firstRow + rowCount > rows) rowCount = rows - firstRow;
  if (width <= 0 || rowCount <= 0) return;
  uploader_.put(pixels, width, firstRow, rowCount);
}

void XcbWindow::setCursor(Cursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  const uint32_t value = owner_.cursor(cursor);
  xcb_change_window_attributes(owner_.raw(), id_, XCB_CW_CURSOR, &value);
  xcb_flush(owner_.raw());
}

void XcbWindow::takeFocus() {
  xcb_set_input_focus(owner_.raw(), XCB_INPUT_FOCUS_PARENT, id_, XCB_CURRENT_TIME);
  xcb_flush(owner_.raw());
}

void XcbWindow::passKeyToParent(const Event& keyEvent) {
  if (parent_ == XCB_WINDOW_NONE || keyEvent.nativeKey == 0) return;
  xcb_key_press_event_t event;
  std::memset(&event, 0, sizeof event);
  const bool down = keyEvent.type == Event::Type::KeyDown;
  event.response_type = down ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
  event.detail = uint8_t(keyEvent.nativeKey);
  event.time = keyEvent.time;
  event.root = owner_.root();
  event.event = parent_;
  event.child = XCB_WINDOW_NONE;
  event.state = stateFromModifiers(keyEvent.modifiers);
  event.same_screen = 1;
  xcb_send_event(owner_.raw(), 1, parent_,
                 down ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(owner_.raw());
}

void XcbWindow::screenPosition(int* x, int* y) {
  *x = *y = 0;
  Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
      owner_.raw(), xcb_translate_coordinates(owner_.raw(), id_, owner_.root(), 0, 0),
      nullptr));
  if (reply) {
    *x = reply->dst_x;
    *y = reply->dst_y;
  }
}

bool XcbWindow::startFileDrag(const std::string& path, int answerTimeoutMs) {
  return owner_.startFileDrag(id_, path, answerTimeoutMs);
}

// ---- connection ----

xcb_cursor_t XcbConnection::cursor(Cursor which) {
  // Hand has index 4 and so glyph 60, drawn with glyph 61 of the same font as its mask, in black
  // on white. Default, and any index out of range, gives XCB_CURSOR_NONE, which makes the window
  // show its parent's cursor.
  const int index = int(which);
  if (index <= 0 || index >= kCursorCount) return XCB_CURSOR_NONE;  // the parent's cursor
  if (cursors_[index] != XCB_CURSOR_NONE) return cursors_[index];
  if (cursorFont_ == 0) {
    cursorFont_ = xcb_generate_id(connection_);
    xcb_open_font(connection_, cursorFont_, 6, "cursor");
  }
  const uint16_t glyph = kCursorGlyphs[index];
  cursors_[index] = xcb_generate_id(connection_);
  xcb_create_glyph_cursor(connection_, cursors_[index], cursorFont_, cursorFont_, glyph,
                          uint16_t(glyph + 1), 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
  return cursors_[index];
}

// Every window selects these events from its creation on, so input and exposure reach it before
// any other setup.
constexpr uint32_t kInputEvents =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE |
    XCB_EVENT_MASK_PROPERTY_CHANGE;  // a drop's data may arrive in pieces

// Tries the chosen visual first; when the server refuses a visual of the window's own, the
// parent's visual (its pixels converted) is tried once more.
xcb_window_t XcbConnection::makeWindow(xcb_window_t parent, xcb_visualid_t parentVisual,
                                       const WindowPlace& place, XcbVisual* visual,
                                       xcb_colormap_t* colormap, std::string* error) {
  // Only visuals whose pixels the image uploader can write are candidates; chooseVisual picks one
  // with the parent's visual in mind.
  const std::vector<XcbVisual> visuals = writableVisuals(xcb_get_setup(connection_), screen_);
  std::optional<XcbVisual> chosen = chooseVisual(visuals, parentVisual);
  if (!chosen) {
    fail(error, "the screen has no true-colour visual");
    return 0;
  }
  // At most two passes run. A refused window with its own visual retries with the parent's, and a
  // refused window that already used the parent's visual fails.
  for (;;) {
    // A visual other than the parent's needs its own colormap and border pixel.
    const bool own = chosen->id != parentVisual;
    *colormap = 0;
    if (own) {
      *colormap = xcb_generate_id(connection_);
      xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, *colormap, screen_->root,
                          chosen->id);
    }
    // With its own visual and colormap, black is pixel 0 and white is every channel mask set; with
    // the parent's visual, the screen's pixel values are used.
    const uint32_t black = own ? 0 : screen_->black_pixel;
    const uint32_t white =
        own ? chosen->format.redMask | chosen->format.greenMask | chosen->format.blueMask
            : screen_->white_pixel;
    // Values in the order of their mask bits.
    const uint32_t values[] = {place.whiteBackground ? white : black, black,
                               place.overrideRedirect ? 1u : 0u, kInputEvents, *colormap};
    uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                    XCB_CW_EVENT_MASK;
    if (own) mask |= XCB_CW_COLORMAP;
    // A new id each pass, since the server never took the id of a refused window.
    const xcb_window_t id = xcb_generate_id(connection_);
    const xcb_void_cookie_t created = xcb_create_window_checked(
        connection_, own ? chosen->depth : XCB_COPY_FROM_PARENT, id, parent, int16_t(place.x),
        int16_t(place.y), uint16_t(place.width), uint16_t(place.height), uint16_t(place.border),
        XCB_WINDOW_CLASS_INPUT_OUTPUT, own ? chosen->id : XCB_COPY_FROM_PARENT, mask, values);
    // An XEmbed client's _XEMBED_INFO (version 0, flags 0: we map the window ourselves) is
    // queued behind the window and leaves in the same write (the check below flushes both),
    // so an embedder that reads it on CreateNotify finds it. Checked, and its answer always
    // taken: a window the server refused makes it fail too, and that error must not reach
    // the event stream.
    xcb_void_cookie_t described{0};
    // Without an interned atom there is nothing to set, so the window is created without
    // _XEMBED_INFO.
    const bool describe = place.xembedClient && atoms_._XEMBED_INFO != XCB_ATOM_NONE;
    if (describe) {
      const uint32_t info[] = {0, 0};
      described = xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, id,
                                              atoms_._XEMBED_INFO, atoms_._XEMBED_INFO, 32, 2,
                                              info);
    }
    // Waits for the server's answer to the create request, which also flushes the property request
    // queued behind it.
    xcb_generic_error_t* failure = xcb_request_check(connection_, created);
    if (describe) free(xcb_request_check(connection_, described));
    if (failure == nullptr) {
      *visual = *chosen;
      return id;
    }
    free(failure);
    // The colormap made for the refused visual is freed, so that a retry or a failure leaves none
    // behind.
    if (*colormap != 0) xcb_free_colormap(connection_, *colormap);
    *colormap = 0;
    chosen.reset();
    // Only a refusal of a visual of the window's own leads to the retry; after a refusal of the
    // parent's visual, chosen stays empty and the window fails.
    if (own)
      for (const XcbVisual& v : visuals)
        if (v.id == parentVisual) chosen = v;
    if (!chosen) {
      fail(error, "the X server refused the window");
      return 0;
    }
  }
}

std::unique_ptr<Window> XcbConnection::createChild(NativeHandle parent, int width, int height,
                                                   EventSink& sink, std::string* error) {
  const auto parentId = xcb_window_t(parent);
  // X window ids are 32 bits: a handle such as 0x100000001 would shrink to 1, so it is refused
  // rather than matched to another window.
  if (parent == 0 || parent != parentId) {
    fail(error, "no parent window");
    return nullptr;
  }
  // Checks that the parent exists and reads its visual, which makeWindow uses to choose the
  // child's.
  Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, parentId), nullptr));
  if (!attributes) {
    fail(error, "the parent window does not exist");
    return nullptr;
  }
  width = windowSide(width);
  height = windowSide(height);
  XcbVisual visual;
  xcb_colormap_t colormap = 0;
  // At (0, 0) inside the parent: no border, placed by the window manager rules, black background,
  // an XEmbed client.
  const xcb_window_t id = makeWindow(parentId, attributes->visual,
                                     {0, 0, width, height, 0, false, false, true}, &visual,
                                     &colormap, error);
  if (id == 0) return nullptr;
  // Children take drops, so the window is advertised as a drop target as soon as it exists.
  auto made = std::make_unique<XcbWindow>(*this, id, parentId, width, height, visual, colormap,
                                          sink, true);
  // Registered before mapping, so the events the mapping produces find it when they are
  // dispatched.
  windows_[id] = made.get();
  xcb_map_window(connection_, id);
  xcb_flush(connection_);
  return made;
}

std::unique_ptr<Window> XcbConnection::createPopup(int x, int y, int width, int height,
                                                   EventSink& sink, bool grabInput,
                                                   std::string* error) {
  width = windowSide(width);
  height = windowSide(height);
  XcbVisual visual;
  xcb_colormap_t colormap = 0;
  // A child of the root at (x, y) on the screen, with a border of 1, override-redirect so no
  // window manager moves or decorates it, and a white background.
  const xcb_window_t id = makeWindow(screen_->root, screen_->root_visual,
                                     {x, y, width, height, 1, true, true, false}, &visual,
                                     &colormap, error);
  if (id == 0) return nullptr;
  // Tells compositors and window managers that the window is a pop-up menu.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atoms_._NET_WM_WINDOW_TYPE,
                      XCB_ATOM_ATOM, 32, 1, &atoms_._NET_WM_WINDOW_TYPE_POPUP_MENU);
  // A pop-up has no parent window, so passKeyToParent does nothing for it, and it takes no drops.
  auto made = std::make_unique<XcbWindow>(*this, id, XCB_WINDOW_NONE, width, height, visual,
                                          colormap, sink, false);
  windows_[id] = made.get();
  xcb_map_window(connection_, id);
  if (grabInput) {
    const uint16_t pointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION |
                                   XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    // owner_events 0: every pointer event goes to the pop-up, in its coordinates, even when the
    // pointer is over another of our windows.
    Reply<xcb_grab_pointer_reply_t> pointer(xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, id, pointerEvents, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                         XCB_CURRENT_TIME),
        nullptr));
    Reply<xcb_grab_keyboard_reply_t> keyboard(xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, 0, id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                          XCB_GRAB_MODE_ASYNC),
        nullptr));
    // Marked before the pointer grab's result is checked, so when the failure path below destroys
    // the window, its destructor releases whichever grab did take hold.
    made->setGrabbed();
    if (!pointer || pointer->status != XCB_GRAB_STATUS_SUCCESS) {
      fail(error, "another program holds the pointer");
      return nullptr;
    }
  }
  xcb_flush(connection_);
  return made;
}

void XcbConnection::handle(xcb_generic_event_t* generic) {
  // While a drag runs, it takes the pointer events and the exchange with the target window; only
  // the events it leaves go on below.
  if (drag_ && drag_->handleEvent(generic)) return;  // a drag out of a window, and its data
  Event event;
  // The high bit only marks an event another client sent, so it is masked off before choosing the
  // case.
  switch (generic->response_type & 0x7F) {
    case XCB_EXPOSE: {
      const auto* e = reinterpret_cast<xcb_expose_event_t*>(generic);
      // count tells how many Expose events still follow for the window, so one Expose event is
      // delivered, with the last of them.
      if (e->count != 0) return;
      event.type = Event::Type::Expose;
      deliver(e->window, event);
      return;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto* e = reinterpret_cast<xcb_button_press_event_t*>(generic);
      const bool press = (generic->response_type & 0x7F) == XCB_BUTTON_PRESS;
      event = pointerEvent(*e, press ? Event::Type::MouseDown : Event::Type::MouseUp);
      modifiers_ = event.modifiers;
      // Buttons 4 and 5 are one vertical wheel notch each. Only the press counts, so each notch
      // gives one Wheel event; releases and sideways notches are dropped.
      if (e->detail >= 4 && e->detail <= 7) {  // wheel notches; 6 and 7 are sideways
        if (!press || e->detail >= 6) return;
        event.type = Event::Type::Wheel;
        event.wheelY = e->detail == 4 ? 1.0 : -1.0;
      }
      // A press or release names its own button only.
      event.buttons = event.type == Event::Type::Wheel ? 0 : buttonOf(e->detail);
      deliver(e->event, event);
      return;
    }
    case XCB_MOTION_NOTIFY: {
      const auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(generic);
      event = pointerEvent(*e, Event::Type::MouseMove);
      modifiers_ = event.modifiers;
      deliver(e->event, event);
      return;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      const auto* e = reinterpret_cast<xcb_enter_notify_event_t*>(generic);
      const bool enter = (generic->response_type & 0x7F) == XCB_ENTER_NOTIFY;
      event = pointerEvent(*e, enter ? Event::Type::MouseMove : Event::Type::MouseExit);
      // Leaving for a grab (a menu's, say): a press held here ends without its release.
      if (!enter && e->mode == XCB_NOTIFY_MODE_GRAB) event.type = Event::Type::MouseCancel;
      modifiers_ = event.modifiers;
      deliver(e->event, event);
      return;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      const auto* e = reinterpret_cast<xcb_key_press_event_t*>(generic);
      modifiers_ = modifiersFromState(e->state);
      event.type = (generic->response_type & 0x7F) == XCB_KEY_PRESS ? Event::Type::KeyDown
                                                                     : Event::Type::KeyUp;
      event.modifiers = modifiers_;
      event.nativeKey = e->detail;
      // The same high bit that was masked off above: set when a host forwarded the key through
      // SendEvent.
      event.sent = (generic->response_type & 0x80) != 0;
      event.time = e->time;
      // Turns the keycode and the state's modifiers into a named key or a character through the
      // keyboard map.
      keyboard_.translate(e->detail, e->state, &event.key, &event.character);
      deliver(e->event, event);
      return;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      const auto* e = reinterpret_cast<xcb_focus_in_event_t*>(generic);
      event.type = (generic->response_type & 0x7F) == XCB_FOCUS_IN ? Event::Type::FocusIn
                                                                    : Event::Type::FocusOut;
      deliver(e->event, event);
      return;
    }
    // Client messages carry the drop protocol's steps to one of our windows; only children, which
    // have a drop target, answer them.
    case XCB_CLIENT_MESSAGE: {
      const auto* e = reinterpret_cast<xcb_client_message_event_t*>(generic);
      if (XcbWindow* target = find(e->window))
        if (XcbDropTarget* drop = target->dropTarget()) drop->handleClientMessage(*e);
      return;
    }
    // The drop's data, converted into a property of the requesting window.
    case XCB_SELECTION_NOTIFY: {
      const auto* e = reinterpret_cast<xcb_selection_notify_event_t*>(generic);
      if (XcbWindow* target = find(e->requestor))
        if (XcbDropTarget* drop = target->dropTarget())
          drop->handleSelectionNotify(*e, target->sink());
      return;
    }
    // Data too large for one property arrives in pieces, each announced by a property change on
    // the window; every window selects these events for that reason.
    case XCB_PROPERTY_NOTIFY: {
      const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(generic);
      if (XcbWindow* target = find(e->window))
        if (XcbDropTarget* drop = target->dropTarget())
          drop->handlePropertyNotify(*e, target->sink());
      return;
    }
    // The keyboard layout changed, so the map is read again before later keys are translated.
    case XCB_MAPPING_NOTIFY:
      keyboard_.load(connection_);
      return;
    default:
      return;  // errors of requests nobody checks, and events we do not use
  }
}

}  // namespace

std::unique_ptr<Connection> Connection::open(std::string* error) {
  // Checked first, so that a missing display gives a clear message rather than a failed
  // connection.
  if (std::getenv("DISPLAY") == nullptr) {
    if (error != nullptr) *error = "no X display ($DISPLAY is not set)";
    return nullptr;
  }
  int screenNumber = 0;
  // A null display name makes xcb read $DISPLAY and report the screen it names. xcb_connect
  // returns a connection object even when it fails, so the error case still disconnects it.
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    if (error != nullptr) *error = "cannot connect to the X display";
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Walks the screen list to the screen $DISPLAY named; a number beyond the list leaves rem at 0.
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    if (error != nullptr) *error = "the X display has no such screen";
    return nullptr;
  }
  return std::make_unique<XcbConnection>(connection, screens.data);
}

}  // namespace window
