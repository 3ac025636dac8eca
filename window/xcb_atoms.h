#pragma once
// The X atoms the xcb backend uses, interned once per connection.

#include <xcb/xcb.h>

namespace window {

#define WINDOW_XCB_ATOMS(X)                                                            \
  X(XdndAware) X(XdndEnter) X(XdndPosition) X(XdndStatus) X(XdndLeave) X(XdndDrop)     \
  X(XdndFinished) X(XdndSelection) X(XdndTypeList) X(XdndActionCopy) X(INCR)           \
  X(TARGETS) X(_NET_WM_WINDOW_TYPE) X(_NET_WM_WINDOW_TYPE_POPUP_MENU) X(_XEMBED_INFO)

struct XcbAtoms {
#define WINDOW_DECLARE_ATOM(name) xcb_atom_t name = XCB_ATOM_NONE;
  WINDOW_XCB_ATOMS(WINDOW_DECLARE_ATOM)
#undef WINDOW_DECLARE_ATOM
  xcb_atom_t uriList = XCB_ATOM_NONE;      // "text/uri-list"
  xcb_atom_t dropProperty = XCB_ATOM_NONE;  // where a drop's data is delivered to us

  void intern(xcb_connection_t* connection);
};

}  // namespace window
