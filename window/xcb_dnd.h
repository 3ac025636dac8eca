#pragma once
// The XDND drop target of an xcb child window. It accepts drags that offer "text/uri-list",
// answers only the source that entered, fetches the data without waiting for the source
// (the data arrives later as a selection notification, or in pieces through property changes
// when the source sends it incrementally) and delivers the local file paths as one Drop event.
// A list beyond the bounds of uri_list.h (kMaxDropBytes, kMaxDropPaths) is refused whole.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

#include "window/window.h"
#include "window/xcb_atoms.h"

namespace window {

// The XDND protocol version we speak, as target and as source.
constexpr uint32_t kXdndVersion = 5;

// Sends an XDND client message to window `to` on behalf of our window `from`.
void sendXdndMessage(xcb_connection_t* connection, xcb_window_t to, xcb_atom_t type,
                     xcb_window_t from, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);

class XcbDropTarget {
 public:
  static constexpr uint32_t kVersion = kXdndVersion;

  XcbDropTarget(xcb_connection_t* connection, const XcbAtoms& atoms, xcb_window_t window,
                xcb_window_t root);
  // Announces the window as a drop target.
  void advertise();
  // An XDND client message for the window; false when the message is not one.
  bool handleClientMessage(const xcb_client_message_event_t& message);
  // The drop's data arrived (or could not be converted).
  void handleSelectionNotify(const xcb_selection_notify_event_t& notify, EventSink& sink);
  // A property of the window changed: the next piece of an incremental transfer.
  void handlePropertyNotify(const xcb_property_notify_event_t& notify, EventSink& sink);

 private:
  void enter(const xcb_client_message_event_t& message);
  void position(const xcb_client_message_event_t& message);
  void drop(const xcb_client_message_event_t& message);
  bool offersUriList(const xcb_client_message_event_t& message);
  void sendToSource(xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);
  // The drop property's value (deleting it once read whole); null when it cannot be read.
  xcb_get_property_reply_t* takeDropProperty();
  // Refuses the drop whole and deletes whatever of its data is left on the window.
  void refuse();
  // The whole list has arrived: its paths as one Drop event, or the drop refused.
  void deliver(EventSink& sink);
  void finish(bool accepted);
  void reset();

  xcb_connection_t* connection_;
  const XcbAtoms& atoms_;
  xcb_window_t window_;
  xcb_window_t root_;
  xcb_window_t source_ = XCB_WINDOW_NONE;  // the drag in progress, none between drags
  bool acceptable_ = false;
  bool awaitingData_ = false;
  bool incremental_ = false;  // the data comes in pieces (ICCCM INCR)
  std::string data_;          // the pieces so far
  double x_ = 0, y_ = 0;      // last position in window pixels
};

}  // namespace window
