#pragma once
// The XDND drag source of an xcb connection: drags a local file, as a "text/uri-list", out of
// one of our windows while the left button is held. It takes the pointer for the length of the
// press, follows the pointer to the XDND-aware window under it (Enter, Position, Leave), drops
// on the release when that window accepted, and serves the data as the XdndSelection for as
// long as it owns it. Nothing waits: every step is an event or a timeout check during event
// dispatch, and a target that does not answer within the timeout is given up.
//
// Threads: the connection's thread only.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "window/xcb_atoms.h"

namespace window {

class XcbDragSource {
 public:
  XcbDragSource(xcb_connection_t* connection, const XcbAtoms& atoms, xcb_window_t root);
  ~XcbDragSource();
  XcbDragSource(const XcbDragSource&) = delete;
  XcbDragSource& operator=(const XcbDragSource&) = delete;

  // Starts dragging the file at path (absolute, at most kMaxDragPathBytes) out of window, in
  // which the left button is held; a drag still in progress is given up first. False when the
  // path is not one to drag or the pointer cannot be taken.
  bool start(xcb_window_t window, const std::string& path, int answerTimeoutMs);
  // Takes an event that belongs to the drag or to its data; false for every other event.
  bool handleEvent(const xcb_generic_event_t* event);
  // Gives up on a target whose answer is overdue.
  void checkTimeout();
  // window is about to be destroyed: a drag out of it ends and its data goes.
  void forget(xcb_window_t window);

 private:
  enum class State {
    Idle,      // no drag (the data may still be served)
    Dragging,  // the button is held
    Released,  // released over a target whose answer to the last position is awaited
    Dropped,   // dropped: the target's XdndFinished is awaited
  };

  void motion(int16_t rootX, int16_t rootY);
  void release();
  void status(const xcb_client_message_event_t& message);
  void serve(const xcb_selection_request_event_t& request);
  // The XDND-aware window under a point of the root window and its version; none when there
  // is none, or when it is our own window.
  xcb_window_t findTarget(int16_t rootX, int16_t rootY, uint32_t* version);
  uint32_t awareVersion(xcb_window_t window);
  void enterTarget(xcb_window_t target, uint32_t version);
  void leaveTarget();
  void sendPosition();
  void drop();
  void sendToTarget(xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);
  void awaitAnswer();
  void ungrab();
  // Gives up the drag: the target hears of it unless the file was dropped already.
  void cancel();
  void end();

  xcb_connection_t* connection_;
  const XcbAtoms& atoms_;
  xcb_window_t root_;
  xcb_window_t window_ = XCB_WINDOW_NONE;  // the window dragged out of; owns XdndSelection
  std::string data_;                       // what the selection serves
  std::chrono::milliseconds answerTimeout_{0};
  State state_ = State::Idle;
  bool grabbed_ = false;
  xcb_window_t target_ = XCB_WINDOW_NONE;
  uint32_t targetVersion_ = 0;
  bool accepted_ = false;         // the target's last answer accepted the drop
  bool answerPending_ = false;    // a position (or the drop) awaits the target's answer
  bool positionWaiting_ = false;  // the pointer moved while an answer was pending
  int16_t rootX_ = 0, rootY_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace window
