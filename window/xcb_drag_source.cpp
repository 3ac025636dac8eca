// XDND source protocol for the xcb backend.

#include "window/xcb_drag_source.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "window/uri_list.h"
#include "window/window.h"
#include "window/xcb_dnd.h"

namespace window {
namespace {

constexpr uint16_t kButton1Mask = 256;
// Targets older than this name their messages differently; they are passed over.
constexpr uint32_t kMinTargetVersion = 3;
// Windows nest no deeper than this on any desktop we know of.
constexpr int kMaxWindowDepth = 32;

struct FreeReply {
  void operator()(void* reply) const { free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace

XcbDragSource::XcbDragSource(xcb_connection_t* connection, const XcbAtoms& atoms,
                             xcb_window_t root)
    : connection_(connection), atoms_(atoms), root_(root) {}

XcbDragSource::~XcbDragSource() { forget(window_); }

bool XcbDragSource::start(xcb_window_t window, const std::string& path, int answerTimeoutMs) {
  if (path.empty() || path[0] != '/' || path.size() > kMaxDragPathBytes ||
      path.find('\0') != std::string::npos)
    return false;
  cancel();
  // The press's own grab of the pointer becomes ours, so that the release comes to us and
  // does not end the grab by itself.
  const uint16_t events =
      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
  Reply<xcb_grab_pointer_reply_t> grab(xcb_grab_pointer_reply(
      connection_,
      xcb_grab_pointer(connection_, 0, window, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                       XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
      nullptr));
  if (!grab || grab->status != XCB_GRAB_STATUS_SUCCESS) return false;
  grabbed_ = true;
  window_ = window;
  data_ = fileUriOfPath(path) + "\r\n";
  answerTimeout_ = std::chrono::milliseconds(std::max(answerTimeoutMs, 0));
  // Taken at the server's current time; so every later message names the current time too,
  // since a target converting the selection with an earlier event's time would be refused.
  xcb_set_selection_owner(connection_, window, atoms_.XdndSelection, XCB_CURRENT_TIME);
  state_ = State::Dragging;
  xcb_flush(connection_);
  return true;
}

bool XcbDragSource::handleEvent(const xcb_generic_event_t* event) {
  if (window_ == XCB_WINDOW_NONE) return false;
  const uint8_t type = event->response_type & 0x7F;
  switch (type) {
    case XCB_MOTION_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
      if (state_ != State::Dragging || e->event != window_) return false;
      motion(e->root_x, e->root_y);
      // A move without the button means its release never reached us.
      if ((e->state & kButton1Mask) == 0) release();
      return true;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
      if (state_ != State::Dragging || e->event != window_) return false;
      if (type == XCB_BUTTON_RELEASE && e->detail == 1) {
        if (e->root_x != rootX_ || e->root_y != rootY_) motion(e->root_x, e->root_y);
        release();
      }
      return true;  // other buttons do nothing during the drag
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      // The server ends the grab by itself when the window can no longer be seen.
      const auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
      if (state_ == State::Dragging && e->event == window_ && e->mode == XCB_NOTIFY_MODE_UNGRAB) {
        grabbed_ = false;
        cancel();
      }
      return false;  // the window sees the pointer come and go as ever
    }
    case XCB_CLIENT_MESSAGE: {
      const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
      if (e->window != window_ || e->format != 32) return false;
      if (e->type == atoms_.XdndStatus) {
        status(*e);
      } else if (e->type == atoms_.XdndFinished) {
        if (state_ == State::Dropped && e->data.data32[0] == target_) end();
      } else {
        return false;  // the window's drop target speaks the other half of the protocol
      }
      return true;
    }
    case XCB_SELECTION_REQUEST: {
      const auto* e = reinterpret_cast<const xcb_selection_request_event_t*>(event);
      if (e->owner != window_ || e->selection != atoms_.XdndSelection) return false;
      serve(*e);
      return true;
    }
    case XCB_SELECTION_CLEAR: {
      // Another drag took the selection: ours is over.
      const auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
      if (e->owner != window_ || e->selection != atoms_.XdndSelection) return false;
      cancel();
      data_.clear();
      return true;
    }
    default:
      return false;
  }
}

void XcbDragSource::checkTimeout() {
  if (!answerPending_ || std::chrono::steady_clock::now() < deadline_) return;
  answerPending_ = false;
  switch (state_) {
    case State::Dragging:
      // Taken as a refusal; the next move asks again.
      accepted_ = false;
      if (positionWaiting_) sendPosition();
      break;
    case State::Released:
      leaveTarget();
      end();
      break;
    case State::Dropped:
      end();
      break;
    case State::Idle:
      break;
  }
}

void XcbDragSource::forget(xcb_window_t window) {
  if (window == XCB_WINDOW_NONE || window != window_) return;
  cancel();
  data_.clear();
  window_ = XCB_WINDOW_NONE;
  xcb_flush(connection_);
}

void XcbDragSource::motion(int16_t rootX, int16_t rootY) {
  rootX_ = rootX;
  rootY_ = rootY;
  uint32_t version = 0;
  const xcb_window_t target = findTarget(rootX, rootY, &version);
  if (target != target_) {
    leaveTarget();
    if (target != XCB_WINDOW_NONE) enterTarget(target, version);
  }
  if (target_ == XCB_WINDOW_NONE) return;
  // One position at a time: a target answers each before it hears of the next.
  if (answerPending_) {
    positionWaiting_ = true;
  } else {
    sendPosition();
  }
}

void XcbDragSource::release() {
  ungrab();
  if (target_ == XCB_WINDOW_NONE) {
    end();
  } else if (answerPending_) {
    state_ = State::Released;  // decided by the answer, or by its timeout
  } else if (accepted_) {
    drop();
  } else {
    leaveTarget();
    end();
  }
}

void XcbDragSource::status(const xcb_client_message_event_t& message) {
  if (message.data.data32[0] != target_) return;
  if (state_ != State::Dragging && state_ != State::Released) return;
  accepted_ = (message.data.data32[1] & 1) != 0;
  answerPending_ = false;
  if (positionWaiting_) {
    sendPosition();  // where the pointer is now, also when it was released there
  } else if (state_ == State::Released) {
    if (accepted_) {
      drop();
    } else {
      leaveTarget();
      end();
    }
  }
}

void XcbDragSource::serve(const xcb_selection_request_event_t& request) {
  xcb_selection_notify_event_t notify;
  std::memset(&notify, 0, sizeof notify);
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = XCB_ATOM_NONE;  // refused, unless answered below
  // Obsolete requestors name no property: the target's name stands for it.
  const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
  if (!data_.empty() && request.target == atoms_.uriList) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                        atoms_.uriList, 8, uint32_t(data_.size()), data_.data());
    notify.property = property;
  } else if (!data_.empty() && request.target == atoms_.TARGETS) {
    const xcb_atom_t targets[] = {atoms_.TARGETS, atoms_.uriList};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                        XCB_ATOM_ATOM, 32, 2, targets);
    notify.property = property;
  }
  xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&notify));
  xcb_flush(connection_);
}

xcb_window_t XcbDragSource::findTarget(int16_t rootX, int16_t rootY, uint32_t* version) {
  // Down from the root through the windows under the point; the first that is aware of XDND
  // speaks for everything inside it.
  xcb_window_t window = root_;
  for (int depth = 0; depth < kMaxWindowDepth; ++depth) {
    Reply<xcb_translate_coordinates_reply_t> under(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, root_, window, rootX, rootY),
        nullptr));
    if (!under || under->child == XCB_WINDOW_NONE) return XCB_WINDOW_NONE;
    window = under->child;
    *version = awareVersion(window);
    if (*version < kMinTargetVersion) continue;
    return window == window_ ? xcb_window_t(XCB_WINDOW_NONE) : window;
  }
  return XCB_WINDOW_NONE;
}

uint32_t XcbDragSource::awareVersion(xcb_window_t window) {
  Reply<xcb_get_property_reply_t> aware(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, atoms_.XdndAware, XCB_ATOM_ATOM, 0, 1), nullptr));
  if (!aware || aware->format != 32 || xcb_get_property_value_length(aware.get()) < 4) return 0;
  return *static_cast<const uint32_t*>(xcb_get_property_value(aware.get()));
}

void XcbDragSource::enterTarget(xcb_window_t target, uint32_t version) {
  target_ = target;
  targetVersion_ = std::min(version, kXdndVersion);
  accepted_ = answerPending_ = positionWaiting_ = false;
  // One type, so no type list: it stands in the message itself.
  sendToTarget(atoms_.XdndEnter, targetVersion_ << 24, atoms_.uriList, 0, 0);
}

void XcbDragSource::leaveTarget() {
  if (target_ != XCB_WINDOW_NONE) sendToTarget(atoms_.XdndLeave, 0, 0, 0, 0);
  target_ = XCB_WINDOW_NONE;
  accepted_ = answerPending_ = positionWaiting_ = false;
}

void XcbDragSource::sendPosition() {
  const uint32_t packed = uint32_t(uint16_t(rootX_)) << 16 | uint16_t(rootY_);
  sendToTarget(atoms_.XdndPosition, 0, packed, XCB_CURRENT_TIME, atoms_.XdndActionCopy);
  positionWaiting_ = false;
  awaitAnswer();
}

void XcbDragSource::drop() {
  sendToTarget(atoms_.XdndDrop, 0, XCB_CURRENT_TIME, 0, 0);
  state_ = State::Dropped;
  awaitAnswer();
}

void XcbDragSource::sendToTarget(xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3,
                                 uint32_t d4) {
  sendXdndMessage(connection_, target_, type, window_, d1, d2, d3, d4);
}

void XcbDragSource::awaitAnswer() {
  answerPending_ = true;
  deadline_ = std::chrono::steady_clock::now() + answerTimeout_;
}

void XcbDragSource::ungrab() {
  if (!grabbed_) return;
  xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
  grabbed_ = false;
  xcb_flush(connection_);
}

void XcbDragSource::cancel() {
  // After a drop the target owns the exchange: it hears of no leave.
  if (state_ != State::Dropped) leaveTarget();
  end();
}

void XcbDragSource::end() {
  ungrab();
  state_ = State::Idle;
  target_ = XCB_WINDOW_NONE;
  accepted_ = answerPending_ = positionWaiting_ = false;
}

}  // namespace window
