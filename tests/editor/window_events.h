#pragma once
// Window events as the platform delivers them, for the view's and the menu's tests.

#include "window/window.h"

namespace editor_test {

inline window::Event mouse(window::Event::Type type, double x, double y, uint32_t buttons = 0) {
  window::Event e;
  e.type = type;
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  return e;
}

inline window::Event key(window::Event::Type type, window::Key k, uint32_t character,
                         uint32_t modifiers = 0) {
  window::Event e;
  e.type = type;
  e.key = k;
  e.character = character;
  e.modifiers = modifiers;
  e.nativeKey = 38;
  return e;
}

}  // namespace editor_test
