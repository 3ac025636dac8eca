// The table of named key codes.

#include "vst/key_codes.h"

namespace jsfx::vst3 {
namespace {

// One entry of the lookup table: the code gfx_getchar reports for that key.
struct NamedKey {
  window::Key key;
  int32_t code;
};

// Searched in order, and the first match wins; Return and Enter share 13. Packed codes are built
// at compile time, e.g. "del" gives 0x64 * 65536 + 0x65 * 256 + 0x6C = 0x64656C.
constexpr NamedKey kNamedKeys[] = {
    {window::Key::Back, 8},
    {window::Key::Tab, 9},
    {window::Key::Return, 13},
    {window::Key::Enter, 13},
    {window::Key::Escape, 27},
    {window::Key::Space, 32},
    {window::Key::End, packedKeyCode("end")},
    {window::Key::Home, packedKeyCode("home")},
    {window::Key::Left, packedKeyCode("left")},
    {window::Key::Up, packedKeyCode("up")},
    {window::Key::Right, packedKeyCode("rght")},
    {window::Key::Down, packedKeyCode("down")},
    {window::Key::PageUp, packedKeyCode("pgup")},
    {window::Key::PageDown, packedKeyCode("pgdn")},
    {window::Key::Insert, packedKeyCode("ins")},
    {window::Key::Delete, packedKeyCode("del")},
};

}  // namespace

int32_t gfxKeyCode(window::Key key, uint32_t character) {
  if (key != window::Key::None)
    for (const NamedKey& named : kNamedKeys)
      if (named.key == key) return named.code;
  // A named key that is not in the table falls through to its character.
  return character >= 32 && character <= 0x10FFFF ? int32_t(character) : 0;
}

}  // namespace jsfx::vst3
