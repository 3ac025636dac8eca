#pragma once
// Key translation for the xcb backend: X key codes to our named keys and Unicode characters
// through the server's XKB keymap, so every layout (Cyrillic included) gives its characters.

#include <xcb/xcb.h>

#include <cstdint>

#include "window/window.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace window {

class XcbKeyboard {
 public:
  XcbKeyboard() = default;
  ~XcbKeyboard();
  XcbKeyboard(const XcbKeyboard&) = delete;
  XcbKeyboard& operator=(const XcbKeyboard&) = delete;

  // Loads the keymap of the core keyboard and asks for key repeats without fake releases.
  // False when the server has no XKB: keys then translate to nothing.
  bool load(xcb_connection_t* connection);
  // Loads a keymap by its layout name ("us", "ru") without a server (X key codes as evdev
  // codes plus 8, as servers with evdev keyboards use them).
  bool loadLayout(const char* layout);
  // The key and character of keycode with the modifier and group state of a key event.
  void translate(uint8_t keycode, uint16_t state, Key* key, uint32_t* character) const;

 private:
  void release();
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

// Our modifier bits from the state field of an X event.
uint32_t modifiersFromState(uint16_t state);
// The state field that carries our modifier bits.
uint16_t stateFromModifiers(uint32_t modifiers);

}  // namespace window
