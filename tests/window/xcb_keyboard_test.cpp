// Key translation through XKB keymaps, without a server.

#include "window/xcb_keyboard.h"

#include <gtest/gtest.h>

namespace {

using window::Key;

// X key codes of a pc105 keyboard (evdev code + 8).
constexpr uint8_t kKeyA = 38, kKeyF = 41, kKeyUp = 111, kKeyF1 = 67, kKeyReturn = 36,
                  kKeypadEnter = 104, kKeyDelete = 119, kKeySemicolon = 47;
// State bits as an X key event carries them: Shift is the mask 1 and Control the mask 4, and no
// other bit is set in any case.
constexpr uint16_t kShiftState = 1, kControlState = 4;

TEST(XcbKeyboard, TranslatesNamedKeysAndCharactersOfTheLayout) {
  struct Case {
    const char* layout;
    uint8_t keycode;
    uint16_t state;
    Key key;
    uint32_t character;
  };
  // Up is a named key with no character (0). F1 gives neither a named key nor a character. Return
  // and keypad Enter are told apart by key but give the same '\r'.
  const Case cases[] = {
      {"us", kKeyA, 0, Key::None, 'a'},
      {"us", kKeyA, kShiftState, Key::None, 'A'},
      {"us", kKeyA, kControlState, Key::None, 1},  // the control character; no code later
      {"us", kKeyUp, 0, Key::Up, 0},
      {"us", kKeyF1, 0, Key::None, 0},
      {"us", kKeyReturn, 0, Key::Return, '\r'},
      {"us", kKeypadEnter, 0, Key::Enter, '\r'},
      {"us", kKeyDelete, 0, Key::Delete, 0x7F},
      {"ru", kKeyF, 0, Key::None, 0x0430},            // Cyrillic a
      {"ru", kKeySemicolon, kShiftState, Key::None, 0x0416},  // Cyrillic capital zhe
  };
  for (const Case& c : cases) {
    // A new keyboard for each case, so a layout loaded for one case cannot carry over into the
    // next.
    window::XcbKeyboard keyboard;
    ASSERT_TRUE(keyboard.loadLayout(c.layout)) << c.layout;
    // Both outputs start at values no case expects, so each expectation shows that translate()
    // wrote them, including the ones it sets to None or 0.
    Key key = Key::Escape;
    uint32_t character = 1234;
    keyboard.translate(c.keycode, c.state, &key, &character);
    EXPECT_EQ(key, c.key) << c.layout << " " << int(c.keycode);
    EXPECT_EQ(character, c.character) << c.layout << " " << int(c.keycode);
  }
}

TEST(XcbKeyboard, WithoutAKeymapKeysGiveNothing) {
  window::XcbKeyboard keyboard;
  Key key = Key::Escape;
  uint32_t character = 5;
  // No loadLayout() call comes before this, so translation has no keymap, yet it still writes both
  // outputs rather than leaving 5 and Escape.
  keyboard.translate(kKeyA, 0, &key, &character);
  EXPECT_EQ(key, Key::None);
  EXPECT_EQ(character, 0u);
}

TEST(XcbKeyboard, ModifierBitsConvertBothWays) {
  // Of the six state masks, Lock (2) and NumLock (16) must be dropped, leaving only the four
  // modifiers.
  EXPECT_EQ(window::modifiersFromState(1 | 4 | 8 | 64 | 2 | 16),
            window::kShift | window::kControl | window::kAlt | window::kSuper)
      << "Lock and NumLock are no modifiers";
  // Every combination of the four modifier flags, 0 to 15, must come back unchanged after a trip
  // through an X state.
  for (uint32_t m = 0; m < 16; ++m)
    EXPECT_EQ(window::modifiersFromState(window::stateFromModifiers(m)), m);
}

}  // namespace
