// Parsing gfx_showmenu's menu string.

#include "vst/gfx_menu.h"

#include <cstring>

namespace jsfx::vst3 {

void fillMenuFromString(Menu& menu, const char* text, size_t* position, int* nextNumber,
                        int depth) {
  // Submenus past the depth cap are read into this menu. Each such level is still closed by
  // its own "<"; its flag says whether that "<" also closes the level around it (an item
  // marked both ">" and "<").
  std::vector<bool> flattened;
  // Closes the innermost open level; true when that is this menu.
  auto closeLevel = [&flattened] {
    while (!flattened.empty()) {
      const bool alsoEnclosing = flattened.back();
      flattened.pop_back();
      if (!alsoEnclosing) return false;
    }
    return true;
  };
  while (text[*position] != '\0') {
    const char* start = text + *position;
    const char* bar = std::strchr(start, '|');
    const size_t length = bar != nullptr ? size_t(bar - start) : std::strlen(start);
    *position += length + (bar != nullptr ? 1 : 0);

    bool opens = false, closes = false, disabled = false, checked = false;
    size_t i = 0;
    for (; i < length; ++i) {
      const char c = start[i];
      if (c == '>') opens = true;
      else if (c == '<') closes = true;
      else if (c == '#') disabled = true;
      else if (c == '!') checked = true;
      else break;
    }
    MenuItem item;
    item.label.assign(start + i, length - i);

    if (opens) {  // a submenu title takes no number and ignores "#" and "!"
      if (depth + 1 < kMaxMenuDepth) {
        item.submenu = std::make_unique<Menu>();
        fillMenuFromString(*item.submenu, text, position, nextNumber, depth + 1);
        menu.items.push_back(std::move(item));
        if (closes && closeLevel()) return;
      } else {
        item.disabled = true;
        menu.items.push_back(std::move(item));
        flattened.push_back(closes);
      }
      continue;
    }
    if (!item.label.empty()) {
      item.tag = (*nextNumber)++;
      item.disabled = disabled;
      item.checked = checked;
      menu.items.push_back(std::move(item));
    } else if (!closes) {
      item.separator = true;
      menu.items.push_back(std::move(item));
    }
    if (closes && closeLevel()) return;
  }
}

}  // namespace jsfx::vst3
