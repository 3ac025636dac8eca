// Key translation through xkbcommon for the xcb backend.

#include "window/xcb_keyboard.h"

// The XKB header names a member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace window {
namespace {

// X core modifier masks.
constexpr uint16_t kShiftMask = 1, kControlMask = 4, kMod1Mask = 8, kMod4Mask = 64;

// Each keypad variant maps to the same key as its main-block key, except KP_Enter, which stays
// Enter apart from Return. Any other symbol gives None, and translate still reports its character.
Key namedKey(xkb_keysym_t sym) {
  switch (sym) {
    case XKB_KEY_BackSpace: return Key::Back;
    case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: case XKB_KEY_KP_Tab: return Key::Tab;
    case XKB_KEY_Return: return Key::Return;
    case XKB_KEY_KP_Enter: return Key::Enter;
    case XKB_KEY_Escape: return Key::Escape;
    case XKB_KEY_space: case XKB_KEY_KP_Space: return Key::Space;
    case XKB_KEY_End: case XKB_KEY_KP_End: return Key::End;
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return Key::Home;
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return Key::Left;
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return Key::Up;
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return Key::Right;
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return Key::Down;
    case XKB_KEY_Prior: case XKB_KEY_KP_Prior: return Key::PageUp;
    case XKB_KEY_Next: case XKB_KEY_KP_Next: return Key::PageDown;
    case XKB_KEY_Insert: case XKB_KEY_KP_Insert: return Key::Insert;
    case XKB_KEY_Delete: case XKB_KEY_KP_Delete: return Key::Delete;
    default: return Key::None;
  }
}

}  // namespace

// Only Shift, Control, Mod1 (as Alt) and Mod4 (as Super) are kept; Lock, Mod2 and the rest are
// dropped. For example, state 0x0D (Shift, Control, Mod1) gives kShift | kControl | kAlt.
uint32_t modifiersFromState(uint16_t state) {
  return ((state & kShiftMask) ? kShift : 0) | ((state & kMod1Mask) ? kAlt : 0) |
         ((state & kControlMask) ? kControl : 0) | ((state & kMod4Mask) ? kSuper : 0);
}

// This is the inverse of modifiersFromState for the four mapped bits, so a round trip returns
// modifiers limited to kShift, kAlt, kControl and kSuper.
uint16_t stateFromModifiers(uint32_t modifiers) {
  return uint16_t(((modifiers & kShift) ? kShiftMask : 0) | ((modifiers & kAlt) ? kMod1Mask : 0) |
                  ((modifiers & kControl) ? kControlMask : 0) |
                  ((modifiers & kSuper) ? kMod4Mask : 0));
}

XcbKeyboard::~XcbKeyboard() { release(); }

// Objects are unreferenced in the reverse of their creation order, and the pointers are then
// nulled. A second call, such as the destructor after a failed load, therefore does nothing.
void XcbKeyboard::release() {
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  if (context_ != nullptr) xkb_context_unref(context_);
  state_ = nullptr;
  keymap_ = nullptr;
  context_ = nullptr;
}

// Any earlier keymap is released first, so reloading does not leak. The XKB extension must be set
// up before the device id and keymap can be read from the server.
bool XcbKeyboard::load(xcb_connection_t* connection) {
  release();
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                   XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                   nullptr, nullptr))
    return false;
  // A negative id means the server gave no core keyboard.
  const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
  if (device < 0) return false;
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context_ == nullptr) return false;
  keymap_ = xkb_x11_keymap_new_from_device(context_, connection, device,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap_ != nullptr) state_ = xkb_state_new(keymap_);
  // This single check covers both a null keymap and a failed state. Release then frees whatever
  // was made.
  if (state_ == nullptr) {
    release();
    return false;
  }
  // A held key then repeats as further presses without releases in between.
  const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  // The request waits for its reply and discards it, so a refusal still leaves load returning
  // true.
  free(xcb_xkb_per_client_flags_reply(
      connection,
      xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
      nullptr));
  return true;
}

bool XcbKeyboard::loadLayout(const char* layout) {
  release();
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context_ == nullptr) return false;
  // Zeroing the struct leaves rules, model, variant and options null, so xkbcommon fills them from
  // its defaults.
  xkb_rule_names names{};
  names.layout = layout;
  keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap_ != nullptr) state_ = xkb_state_new(keymap_);
  if (state_ == nullptr) {
    release();
    return false;
  }
  return true;
}

// The xkb state is updated through a pointer, which a const method may do. Each call replaces the
// modifiers and group with those of this event.
void XcbKeyboard::translate(uint8_t keycode, uint16_t state, Key* key,
                            uint32_t* character) const {
  *key = Key::None;
  *character = 0;
  // Without a loaded keymap, the outputs stay None and 0.
  if (state_ == nullptr) return;
  // The event's state holds the modifiers (low byte) and the group (bits 13 and 14).
  xkb_state_update_mask(state_, state & 0xFF, 0, 0, 0, 0, (state >> 13) & 3);
  *key = namedKey(xkb_state_key_get_one_sym(state_, keycode));
  *character = xkb_state_key_get_utf32(state_, keycode);
}

}  // namespace window
