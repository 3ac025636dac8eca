#pragma once
// The XDND drop target of an xcb child window. It accepts drags that offer "text/uri-list",
// answers only the source that entered, fetches the data without waiting for the source
// (the data arrives later as a selection notification) and delivers the local file paths as
// one Drop event.

#include <xcb/xcb.h>

#include <cstdint>

#include "window/window.h"
#include "window/xcb_atoms.h"

namespace window {

class XcbDropTarget {
 public:
  static constexpr uint32_t kVersion = 5;

  XcbDropTarget(xcb_connection_t* connection, const XcbAtoms& atoms, xcb_window_t window,
                xcb_window_t root);
  // Announces the window as a drop target.
  void advertise();
  // An XDND client message for the window; false when the message is not one.
  bool handleClientMessage(const xcb_client_message_event_t& message);
  // The drop's data arrived (or could not be converted).
  void handleSelectionNotify(const xcb_selection_notify_event_t& notify, EventSink& sink);

 private:
  void enter(const xcb_client_message_event_t& message);
  void position(const xcb_client_message_event_t& message);
  void drop(const xcb_client_message_event_t& message);
  bool offersUriList(const xcb_client_message_event_t& message);
  void sendToSource(xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);
  void finish(bool accepted);
  void reset();

  xcb_connection_t* connection_;
  const XcbAtoms& atoms_;
  xcb_window_t window_;
  xcb_window_t root_;
  xcb_window_t source_ = XCB_WINDOW_NONE;  // the drag in progress, none between drags
  bool acceptable_ = false;
  bool awaitingData_ = false;
  double x_ = 0, y_ = 0;  // last position in window pixels
};

}  // namespace window
