#pragma once
// The pop-up menu of gfx_showmenu, drawn by us in undecorated windows of the window layer:
// one window per open level, the pointer and keyboard taken while it is open. Moving over an
// item highlights it and opens its submenu; a click (or Return) on an enabled item chooses it;
// a press outside every level or Escape at the top level dismisses the menu. Up and Down move
// the highlight, Right opens and Left closes a submenu.
//
// Threads: user-interface thread; runs a modal loop on the connection until the menu closes.

#include "vst/gfx_menu.h"
#include "window/window.h"

namespace jsfx::vst3 {

// Row geometry in pixels, from the top of a level's window: a border, padding, then rows.
constexpr int kMenuBorder = 1;
constexpr int kMenuPadding = 3;
constexpr int kMenuRowHeight = 22;
constexpr int kMenuSeparatorHeight = 9;

// Shows menu with its top-left corner at (x, y) on the screen (moved to stay on it) and
// returns the chosen item's number, or 0 when it was dismissed, is empty or cannot be shown.
int runPopupMenu(window::Connection& connection, const Menu& menu, int x, int y);

}  // namespace jsfx::vst3
