#pragma once
// Native windows for the plug-in editor: a child window inside a host's window, undecorated
// pop-up windows (menus), pixels shown row by row, and input delivered as our own events.
// Connection::open is the platform backend (xcb on Linux); tests drive the same interface
// through window/fake_window.h.
//
// Threads: a connection, its windows and their event sinks belong to one thread (the host's
// user-interface thread). Events are delivered only from dispatchEvents/waitAndDispatch.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/bitmap.h"

namespace window {

// The platform's handle of a window (an X11 window id), passed around opaquely.
using NativeHandle = uint64_t;

// Mouse buttons, as bits of a set.
constexpr uint32_t kLeftButton = 1, kMiddleButton = 2, kRightButton = 4, kOtherButton = 8;
// Modifier keys, as bits of a set.
constexpr uint32_t kShift = 1, kAlt = 2, kControl = 4, kSuper = 8;

// How long a file drag waits for the window it is over to answer before giving up on it.
constexpr int kDragAnswerTimeoutMs = 5000;
// The longest path a file drag carries.
constexpr size_t kMaxDragPathBytes = 4096;

// Keys that have a name rather than a character.
enum class Key {
  None, Back, Tab, Return, Enter, Escape, Space, End, Home, Left, Up, Right, Down, PageUp,
  PageDown, Insert, Delete,
};

enum class Cursor { Default, HorizontalSize, VerticalSize, SizeAll, Hand };

struct Event {
  enum class Type {
    MouseDown, MouseUp, MouseMove, MouseExit, Wheel, KeyDown, KeyUp, FocusIn, FocusOut,
    MouseCancel,  // a grab took the pointer: held buttons will not report their release here
    Expose,  // the window's pixels were lost and must be shown again
    Drop,    // files were dropped: paths (possibly none when nothing was a local file)
  };
  Type type = Type::MouseMove;
  double x = 0, y = 0;      // window pixels from the top-left corner (mouse, wheel, drop)
  uint32_t buttons = 0;     // MouseDown/MouseUp: the buttons the event names; else held ones
  uint32_t modifiers = 0;   // modifier keys held
  double wheelY = 0;        // notches, positive away from the user
  bool wheelInverted = false;  // the device reports its direction inverted
  Key key = Key::None;
  uint32_t character = 0;   // the key's Unicode character with the modifiers applied, or 0
  uint32_t nativeKey = 0;   // the backend's own code of the key (to pass the event on)
  // Sent by another program (a host handing a key to its embedded window) rather than made
  // by the platform from the user's input.
  bool sent = false;
  uint32_t time = 0;  // the platform's time stamp of a key event, passed on with it
  std::vector<std::string> paths;  // Drop: local file paths in drop order
};

class Window;

// Receives the events of one window.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void handleEvent(const Event& event) = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual NativeHandle nativeHandle() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Pixels per point of the window itself (1 on X11, where sizes are in pixels already).
  virtual double scaleFactor() const = 0;
  virtual void setSize(int width, int height) = 0;
  // Shows rows [firstRow, firstRow + rowCount) of pixels (0xAARRGGBB, alpha ignored) at the
  // same place in the window; whatever lies outside the window is cut off.
  virtual void present(const draw::BitmapView& pixels, int firstRow, int rowCount) = 0;
  virtual void setCursor(Cursor cursor) = 0;
  // Makes this window receive the keyboard.
  virtual void takeFocus() = 0;
  // A key event this window did not use goes on to the window it is embedded in. Hosts may
  // hand such keys back as sent events: a sent key must never be passed on again.
  virtual void passKeyToParent(const Event& keyEvent) = 0;
  // Where the window's top-left corner lies on the screen.
  virtual void screenPosition(int* x, int* y) = 0;
  // Drags a local file (an absolute path) out of the window while the left button is held:
  // the pointer's events belong to the drag until the button is released (the release
  // included), and the file then goes to the window under the pointer that takes drops, if
  // that window accepts it. The drag never waits: the exchange with that window goes on in
  // the background of event dispatch and gives up on it when it does not answer within
  // answerTimeoutMs. The window itself is no target of its own drag. False when the drag
  // cannot start (another program holds the pointer, or the path is not one to drag);
  // nothing changes then.
  virtual bool startFileDrag(const std::string& path, int answerTimeoutMs) = 0;
};

class Connection {
 public:
  // The platform's connection (to $DISPLAY); null with a message when there is none.
  static std::unique_ptr<Connection> open(std::string* error);

  virtual ~Connection() = default;
  // Readable when events wait (for the host's run loop); -1 when there is none.
  virtual int fileDescriptor() const = 0;
  // The server went away: nothing more will arrive (stop watching the descriptor).
  virtual bool broken() const = 0;
  // Delivers every event already received or queued, without waiting.
  virtual void dispatchEvents() = 0;
  // Waits at most timeoutMs for events, then delivers them (the step of a modal loop).
  virtual void waitAndDispatch(int timeoutMs) = 0;
  // The modifier keys held, as last reported.
  virtual uint32_t modifiers() const = 0;
  virtual void screenSize(int* width, int* height) = 0;

  // A window inside parent (a host's window), shown at once. Null with a message on failure.
  // On X11 it is an XEmbed client from its creation on (_XEMBED_INFO version 0, flags 0: it
  // maps itself).
  virtual std::unique_ptr<Window> createChild(NativeHandle parent, int width, int height,
                                              EventSink& sink, std::string* error) = 0;
  // An undecorated window above all others at (x, y) on the screen, shown at once. With
  // grabInput it takes the pointer and the keyboard for as long as it exists: every pointer
  // event then arrives at it, in its coordinates (outside it when the pointer is elsewhere).
  // Null with a message when it cannot be made or cannot take the input.
  virtual std::unique_ptr<Window> createPopup(int x, int y, int width, int height,
                                              EventSink& sink, bool grabInput,
                                              std::string* error) = 0;
};

}  // namespace window
