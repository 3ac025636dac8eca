#pragma once
// The pop-up menu that gfx_showmenu describes in one string: items separated by "|", each
// with leading flags ">" (opens a submenu), "<" (last item of the current submenu), "#"
// (greyed) and "!" (checked). Items are numbered 1, 2, 3, ... in string order across every
// submenu; separators and submenu titles take no number.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace jsfx::vst3 {

struct Menu;

struct MenuItem {
  std::string label;
  int tag = 0;  // the item's number; 0 for separators and submenu titles
  bool disabled = false;
  bool checked = false;
  bool separator = false;
  std::unique_ptr<Menu> submenu;
};

struct Menu {
  std::vector<MenuItem> items;
};

// Submenus nest at most this deep; deeper ">" items stay in the deepest menu as greyed titles
// (their items keep their numbers), so a hostile string cannot exhaust the stack.
constexpr int kMaxMenuDepth = 16;

// Fills menu with the items from text[*position] on, up to and including the first item
// marked "<" (a submenu's end) or to the end of the string. *position and *nextNumber move on.
void fillMenuFromString(Menu& menu, const char* text, size_t* position, int* nextNumber,
                        int depth = 0);

}  // namespace jsfx::vst3
