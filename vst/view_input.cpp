// View: the window's input recorded for the next frame, drops, and gfx_showmenu's pop-up.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "jsfx/gfx/gfx_context.h"
#include "jsfx/shared_value.h"
#include "vst/controller.h"
#include "vst/gfx_menu.h"
#include "vst/key_codes.h"
#include "vst/plugin_definition.h"
#include "vst/popup_menu.h"
#include "vst/shared.h"
#include "vst/view.h"

namespace jsfx::vst3 {
namespace {

using window::Event;

// mouse_cap bits of the buttons.
constexpr int32_t kCapLeft = 1, kCapRight = 2, kCapMiddle = 64;

// The button bit of an event that names exactly one of the three buttons, else 0.
int32_t capButton(uint32_t buttons) {
  switch (buttons) {
    case window::kLeftButton: return kCapLeft;
    case window::kRightButton: return kCapRight;
    case window::kMiddleButton: return kCapMiddle;
    default: return 0;
  }
}

// The mouse_cap bits of a set of held buttons.
int32_t capButtons(uint32_t buttons) {
  return ((buttons & window::kLeftButton) ? kCapLeft : 0) |
         ((buttons & window::kRightButton) ? kCapRight : 0) |
         ((buttons & window::kMiddleButton) ? kCapMiddle : 0);
}

// The cursor gfx_setcursor chose (its resource number).
window::Cursor cursorOf(int32_t id) {
  switch (id) {
    case 32644: return window::Cursor::HorizontalSize;
    case 32645: return window::Cursor::VerticalSize;
    case 32646: return window::Cursor::SizeAll;
    case 32649: return window::Cursor::Hand;
    default: return window::Cursor::Default;
  }
}

}  // namespace

void View::handleEvent(const Event& event) {
  switch (event.type) {
    case Event::Type::MouseDown: onMouseDown(event); break;
    case Event::Type::MouseUp: onMouseUp(event); break;
    case Event::Type::MouseMove: onMouseMove(event); break;
    case Event::Type::MouseExit: onMouseExit(); break;
    case Event::Type::MouseCancel:
      cancelPress();
      onMouseExit();  // the pointer went to the grab's window
      break;
    case Event::Type::Wheel: onWheel(event); break;
    case Event::Type::KeyDown:
    case Event::Type::KeyUp: onKey(event); break;
    case Event::Type::FocusOut: onFocusOut(); break;
    case Event::Type::FocusIn: break;
    case Event::Type::Expose: draw(); break;
    case Event::Type::Drop: onDrop(event); break;
  }
}

void View::setMousePosition(double x, double y) {
  mouseX = x;
  mouseY = y;
}

int32_t View::mouseCapModifiers() const {
  const uint32_t m = connection_.modifiers();
  return ((m & window::kShift) ? 8 : 0) | ((m & window::kAlt) ? 16 : 0) |
         ((m & window::kControl) ? 4 : 0) | ((m & window::kSuper) ? 32 : 0);
}

void View::onMouseDown(const Event& event) {
  setMousePosition(event.x, event.y);
  if (viewTraceEnabled()) std::fprintf(stderr, "mouse down %g %g\n", mouseX, mouseY);
  const int32_t b = capButton(event.buttons);
  heldButtons |= b;
  window_->takeFocus();
  pressedLatch |= b;
}

void View::onMouseUp(const Event& event) {
  setMousePosition(event.x, event.y);
  if (viewTraceEnabled()) std::fprintf(stderr, "mouse up %g %g\n", mouseX, mouseY);
  const int32_t b = capButton(event.buttons);
  // A release naming anything but one button clears them all. The latch stays, so a click
  // shorter than a frame still reaches the next frame.
  heldButtons = b != 0 ? (heldButtons & ~b) : 0;
}

void View::onMouseExit() {
  if (heldButtons == 0) setMousePosition(-1, -1);  // during a drag the last position stays
}

void View::cancelPress() {
  heldButtons = 0;
  pressedLatch = 0;
}

void View::onWheel(const Event& event) {
  setMousePosition(event.x, event.y);
  wheelAccumulator += 120.0 * (event.wheelInverted ? -event.wheelY : event.wheelY);
}

void View::onMouseMove(const Event& event) {
  window_->setCursor(sharedState ? cursorOf(sharedState->program().cursorId)
                                 : window::Cursor::Default);
  setMousePosition(event.x, event.y);
  // A move names the buttons held: one it no longer names was released where this window
  // could not see it (under another window's grab, or after a grab ended).
  heldButtons &= capButtons(event.buttons);
  // Drag-out: the definition may offer a file for the effect's request.
  const PluginDefinition& definition = pluginDefinition();
  if ((heldButtons & kCapLeft) == 0 || definition.dragOutFile == nullptr || !sharedState) return;
  double* request = sharedState->program().findVariable("gfx_dragout_req");
  if (request == nullptr || loadShared(*request) == 0) return;
  storeShared(*request, 0.0);
  const std::string path = definition.dragOutFile(*sharedState);
  // The drag takes the rest of the press, its release included.
  if (!path.empty() && window_->startFileDrag(path, window::kDragAnswerTimeoutMs))
    heldButtons = 0;
}

void View::onKey(const Event& event) {
  keySeen = true;
  int32_t code = gfxKeyCode(event.key, event.character);
  const bool hqKeys = sharedState && loadShared(sharedState->program().gfx_hq_keys) > 0.5;
  if (hqKeys && (event.modifiers & window::kShift) != 0 && code >= 'a' && code <= 'z')
    code -= 32;
  const bool down = event.type == Event::Type::KeyDown;
  // A host that hands keys to its embedded window returns the ones passed up to it: the
  // effect saw those already.
  if (event.sent && isEchoOfPassedKey(event)) return;
  code = heldKeyCode(event, code, down);
  if (viewTraceEnabled()) std::fprintf(stderr, "key %d type %d\n", code, down ? 10 : 9);
  // A key the host sent is not passed back: hosts that hand keys to their embedded window
  // would send it here again, without end.
  const bool passOn = !event.sent;
  if (code == 0 || !sharedState) {
    if (passOn) passKeyOn(event);
    return;
  }
  GfxContext& gfx = sharedState->gfx;
  if (down) gfx.pushChar(code);
  gfx.setKeyDown(code, down);
  // Unless the effect takes the keyboard for itself, the host's shortcuts see the key too.
  if (!hqKeys && passOn) passKeyOn(event);
}

void View::passKeyOn(const Event& event) {
  passedKeys_[nextPassedKey_] = {event.type == Event::Type::KeyDown, event.nativeKey, event.time,
                                 event.modifiers};
  nextPassedKey_ = (nextPassedKey_ + 1) % kPassedKeysKept;
  window_->passKeyToParent(event);
}

bool View::isEchoOfPassedKey(const Event& event) {
  const bool down = event.type == Event::Type::KeyDown;
  for (PassedKey& passed : passedKeys_)
    if (passed.nativeKey != 0 && passed.down == down && passed.nativeKey == event.nativeKey &&
        passed.time == event.time && passed.modifiers == event.modifiers) {
      passed.nativeKey = 0;  // each comes back once
      return true;
    }
  return false;
}

int32_t View::heldKeyCode(const Event& event, int32_t code, bool down) {
  if (event.nativeKey == 0) return code;
  if (down) {
    auto [entry, fresh] = keyPressCodes_.try_emplace(event.nativeKey, code);
    if (!fresh && entry->second != code) {
      // A repeat under other modifiers: the key now holds its new code only.
      if (sharedState && entry->second != 0) sharedState->gfx.setKeyDown(entry->second, false);
      entry->second = code;
    }
    return code;
  }
  const auto entry = keyPressCodes_.find(event.nativeKey);
  if (entry == keyPressCodes_.end()) return code;
  const int32_t pressed = entry->second;
  keyPressCodes_.erase(entry);
  return pressed;
}

// Keys released while the window had no keyboard never report their release.
void View::onFocusOut() {
  keyPressCodes_.clear();
  if (sharedState) sharedState->gfx.heldKeys.clear();
}

void View::onDrop(const Event& event) {
  if (!gestureActive) {
    controller.refreshCurrentSnapshot();
    gestureActive = true;
  }
  if (event.paths.empty() || !sharedState) return;
  setMousePosition(event.x, event.y);
  sharedState->gfx.droppedFiles = event.paths;
  // Inside a frame (a menu's modal loop) the drop waits for the next tick.
  if (frameRunning_) {
    dropWaiting_ = true;
    return;
  }
  runFrame();
}

int View::showGfxMenu(const char* text, int x, int y) {
  if (text == nullptr) return 0;
  Menu menu;
  size_t position = 0;
  int next = 1;
  fillMenuFromString(menu, text, &position, &next);
  if (menu.items.empty()) return 0;
  const double d = backingScale > 1 ? backingScale : 1.0;
  int left = 0, top = 0;
  window_->screenPosition(&left, &top);
  const int chosen = runPopupMenu(connection_, menu, int(std::lround(x / d)) + left,
                                  int(std::lround(y / d)) + top);
  // The menu took the pointer: a press that opened it, or was held meanwhile, released there.
  cancelPress();
  return chosen;
}

}  // namespace jsfx::vst3
