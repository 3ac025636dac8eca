// XDND target protocol for the xcb backend, and the message helper the drag source shares.

#include "window/xcb_dnd.h"

#include <cstdlib>
#include <cstring>

#include "window/uri_list.h"

namespace window {

// Builds a 32-bit client message whose first word is the sender window, as every XDND message
// carries, and sends it only to the client that owns `to` (no event mask); the flush puts it on
// the wire at once, since no reply is awaited.
void sendXdndMessage(xcb_connection_t* connection, xcb_window_t to, xcb_atom_t type,
                     xcb_window_t from, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4) {
  xcb_client_message_event_t message;
  // Zeroing first leaves no field of the 32-byte event undefined, since xcb_send_event sends all
  // of it.
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = to;
  message.type = type;
  message.data.data32[0] = from;
  message.data.data32[1] = d1;
  message.data.data32[2] = d2;
  message.data.data32[3] = d3;
  message.data.data32[4] = d4;
  xcb_send_event(connection, 0, to, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

XcbDropTarget::XcbDropTarget(xcb_connection_t* connection, const XcbAtoms& atoms,
                             xcb_window_t window, xcb_window_t root)
    : connection_(connection), atoms_(atoms), window_(window), root_(root) {}

// Writes one atom-format word holding the version; sources read that word (awareVersion in the
// drag source) to find and rate targets.
void XcbDropTarget::advertise() {
  const uint32_t version = kVersion;
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms_.XdndAware,
                      XCB_ATOM_ATOM, 32, 1, &version);
}

bool XcbDropTarget::handleClientMessage(const xcb_client_message_event_t& message) {
  // Every XDND message uses 32-bit data; other formats are left to other handlers.
  if (message.format != 32) return false;
  const xcb_atom_t type = message.type;
  const xcb_window_t from = message.data.data32[0];
  if (type == atoms_.XdndEnter) {
    enter(message);
  } else if (type == atoms_.XdndPosition) {
    // Position, Leave and Drop count only from the window that sent the last Enter; from any other
    // window they are still claimed but ignored.
    if (from == source_) position(message);
  } else if (type == atoms_.XdndLeave) {
    // A Leave arriving while the dropped data is awaited is ignored, so it cannot wipe the
    // transfer in progress.
    if (from == source_ && !awaitingData_) reset();
  } else if (type == atoms_.XdndDrop) {
    if (from == source_) drop(message);
  } else {
    return false;
  }
  return true;
}

void XcbDropTarget::enter(const xcb_client_message_event_t& message) {
  // A new drag replaces one whose data never came.
  reset();
  // Word 0 names the source; every later message is matched against it.
  source_ = message.data.data32[0];
  acceptable_ = offersUriList(message);
}

bool XcbDropTarget::offersUriList(const xcb_client_message_event_t& message) {
  // The top byte of word 1 is the source's version and bit 0 says it offers more than three types;
  // words 2 to 4 hold up to three type atoms. Example: 0x05000001 gives version 5 with a type
  // list.
  const uint32_t flags = message.data.data32[1];
  if ((flags >> 24) < 2) return false;  // versions before 2 differ in their messages
  for (int i = 2; i < 5; ++i)
    if (message.data.data32[i] == atoms_.uriList) return true;
  if ((flags & 1) == 0) return false;
  // More than three types: the source lists them in a property of its window.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, source_, atoms_.XdndTypeList, XCB_ATOM_ATOM, 0, 256),
      nullptr);
  bool found = false;
  if (reply != nullptr && reply->format == 32) {
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes, so dividing by 4 gives the atom count; only the first 256 words were
    // requested, so a longer list is searched only there.
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count && !found; ++i) found = types[i] == atoms_.uriList;
  }
  // free takes null, so a failed request needs no separate path.
  free(reply);
  return found;
}

// Every position is answered with XdndStatus: in word 1 bit 0 means accept, so 3 accepts and 2
// refuses; word 4 names the action, copy or none.
void XcbDropTarget::position(const xcb_client_message_event_t& message) {
  // Word 2 packs root x in the high 16 bits and y in the low 16; the int16_t casts keep negatives,
  // e.g. 0xFFFF0010 gives x = -1, y = 16.
  const uint32_t packed = message.data.data32[2];
  const int16_t rootX = int16_t(packed >> 16), rootY = int16_t(packed & 0xFFFF);
  xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, root_, window_, rootX, rootY),
      nullptr);
  // When the translation fails, x_ and y_ keep the last known point.
  if (reply != nullptr) {
    x_ = reply->dst_x;
    y_ = reply->dst_y;
    free(reply);
  }
  // Bit 1: keep sending positions (no rectangle to stay quiet in).
  sendToSource(atoms_.XdndStatus, acceptable_ ? 3u : 2u, 0, 0,
               acceptable_ ? atoms_.XdndActionCopy : xcb_atom_t(XCB_ATOM_NONE));
}

void XcbDropTarget::drop(const xcb_client_message_event_t& message) {
  // A drop on a refused drag, or a second drop while data is awaited, is refused at once; finish
  // also resets the state.
  if (!acceptable_ || awaitingData_) {
    finish(false);
    return;
  }
  // Asks the selection owner for a uri-list in dropProperty on our window, at the time in word 2
  // of the drop; the answer comes later through handleSelectionNotify.
  awaitingData_ = true;
  xcb_convert_selection(connection_, window_, atoms_.XdndSelection, atoms_.uriList,
                        atoms_.dropProperty, message.data.data32[2]);
  xcb_flush(connection_);
}

void XcbDropTarget::handleSelectionNotify(const xcb_selection_notify_event_t& notify,
                                          EventSink& sink) {
  // Only the notification for our own request counts; once an INCR transfer runs, data comes
  // through handlePropertyNotify instead.
  if (!awaitingData_ || incremental_ || notify.requestor != window_ ||
      notify.selection != atoms_.XdndSelection)
    return;
  // No property means the source could not convert the selection.
  if (notify.property == XCB_ATOM_NONE) {
    finish(false);
    return;
  }
  xcb_get_property_reply_t* reply = takeDropProperty();
  if (reply == nullptr) {
    finish(false);
    return;
  }
  const int length = xcb_get_property_value_length(reply);
  if (reply->type == atoms_.INCR) {
    // Reading the INCR property deleted it, which asks the source for the first piece. Its
    // value is a lower bound of the whole size.
    const bool fits = reply->format == 32 && length >= 4 &&
                      *static_cast<const uint32_t*>(xcb_get_property_value(reply)) <= kMaxDropBytes;
    free(reply);
    if (!fits) {
      refuse();
      return;
    }
    // From here each new value of dropProperty is one piece, collected in data_.
    incremental_ = true;
    data_.clear();
    return;
  }
  // Usable only as bytes read completely; bytes_after above zero means the value exceeded the read
  // bound, so the list is refused.
  const bool whole = reply->format == 8 && reply->bytes_after == 0;
  if (whole) data_.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(length));
  free(reply);
  if (whole) {
    deliver(sink);
  } else {
    refuse();
  }
}

void XcbDropTarget::handlePropertyNotify(const xcb_property_notify_event_t& notify,
                                         EventSink& sink) {
  // Only new values count; the deletions our own reads cause arrive with another state and are
  // skipped.
  if (!awaitingData_ || !incremental_ || notify.window != window_ ||
      notify.atom != atoms_.dropProperty || notify.state != XCB_PROPERTY_NEW_VALUE)
    return;
  xcb_get_property_reply_t* reply = takeDropProperty();
  if (reply == nullptr) {
    refuse();
    return;
  }
  // The bound is checked as kMaxDropBytes - data_.size(), which cannot overflow; data_ never
  // exceeds the bound, so the subtraction never goes below zero. Example: a bound of 1000 with 900
  // held refuses a piece of 150.
  const auto length = size_t(xcb_get_property_value_length(reply));
  // A piece of zero length ends the transfer; the others must fit what is left of the bound.
  const bool usable = length == 0 || (reply->format == 8 && reply->bytes_after == 0 &&
                                      length <= kMaxDropBytes - data_.size());
  if (usable) data_.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
  free(reply);
  if (!usable) {
    refuse();
  } else if (length == 0) {
    deliver(sink);
  }
}

xcb_get_property_reply_t* XcbDropTarget::takeDropProperty() {
  // At most the bound is read; what a longer value holds beyond it shows in bytes_after. The
  // server deletes the property only when it was read whole.
  return xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 1, window_, atoms_.dropProperty, XCB_GET_PROPERTY_TYPE_ANY,
                       0, uint32_t(kMaxDropBytes / 4)),
      nullptr);
}

void XcbDropTarget::refuse() {
  xcb_delete_property(connection_, window_, atoms_.dropProperty);
  // finish tells the source and clears awaitingData_, so any later pieces are ignored.
  finish(false);
}

void XcbDropTarget::deliver(EventSink& sink) {
  Event event;
  event.type = Event::Type::Drop;
  event.x = x_;
  event.y = y_;
  // An empty optional means the list is refused whole; no partial set of paths is delivered.
  std::optional<std::vector<std::string>> paths = localPathsFromUriList(data_.data(), data_.size());
  if (!paths) {
    refuse();
    return;
  }
  event.paths = std::move(*paths);
  // finish clears data_, which is why the paths were moved into the event first; the source hears
  // of success before the event is handled.
  finish(true);
  sink.handleEvent(event);
}

void XcbDropTarget::sendToSource(xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3,
                                 uint32_t d4) {
  sendXdndMessage(connection_, source_, type, window_, d1, d2, d3, d4);
}

void XcbDropTarget::finish(bool accepted) {
  // With no source there is nobody to tell, but the reset still runs; word 1 bit 0 is acceptance,
  // word 2 the action done.
  if (source_ != XCB_WINDOW_NONE)
    sendToSource(atoms_.XdndFinished, accepted ? 1u : 0u,
                 accepted ? atoms_.XdndActionCopy : xcb_atom_t(XCB_ATOM_NONE), 0, 0);
  reset();
}

void XcbDropTarget::reset() {
  source_ = XCB_WINDOW_NONE;
  acceptable_ = false;
  awaitingData_ = false;
  incremental_ = false;
  // Swapping with an empty string frees the buffer, which clear would keep; an INCR transfer may
  // have grown it close to kMaxDropBytes.
  std::string().swap(data_);
}

}  // namespace window
