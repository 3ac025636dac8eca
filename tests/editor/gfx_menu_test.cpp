// gfx_showmenu's menu string and the pop-up menu drawn by us, on the fake window backend.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vst/gfx_menu.h"
#include "vst/popup_menu.h"
#include "window/fake_window.h"
#include "window_events.h"

namespace {

using jsfx::vst3::Menu;
using jsfx::vst3::MenuItem;
using Type = window::Event::Type;

Menu parse(const std::string& text, int* next = nullptr) {
  Menu menu;
  size_t position = 0;
  int number = 1;
  jsfx::vst3::fillMenuFromString(menu, text.c_str(), &position, &number);
  if (next != nullptr) *next = number;
  return menu;
}

// The menu as text: items as "label=tag" with "#" (greyed) and "!" (checked), separators as
// "-", submenus as "label{...}".
std::string describe(const Menu& menu) {
  std::string out;
  for (const MenuItem& item : menu.items) {
    if (!out.empty()) out += ' ';
    if (item.separator) {
      out += '-';
      continue;
    }
    if (item.disabled) out += '#';
    if (item.checked) out += '!';
    out += item.label;
    if (item.submenu) out += '{' + describe(*item.submenu) + '}';
    else out += '=' + std::to_string(item.tag);
  }
  return out;
}

TEST(GfxMenu, ParsesFlagsSubmenusSeparatorsAndNumbersInStringOrder) {
  struct Case {
    const char* text;
    const char* menu;
  };
  const Case cases[] = {
      {"First|#Grey|>More|!Ticked|<Last||Tail",
       "First=1 #Grey=2 More{!Ticked=3 Last=4} - Tail=5"},
      {"a||b", "a=1 - b=2"},
      {">Sub|x", "Sub{x=1}"},  // no "<": the submenu runs to the end
      {"a|>#!Sub|<|b", "a=1 Sub{} b=2"},  // "#" and "!" mean nothing on a title
      {"a|>S|>T|<x|<y|z", "a=1 S{T{x=2} y=3} z=4"},
      {"!#a|<b|c", "#!a=1 b=2"},  // "<" at the top ends the menu
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(parse(c.text)), c.menu) << c.text;
}

TEST(GfxMenu, DeepNestingStopsAtTheDepthCapAndKeepsTheNumbers) {
  // 100000 nested submenus: the parser must neither recurse that deep nor lose an item.
  std::string text;
  for (int i = 0; i < 100000; ++i) text += ">s|";
  text += "leaf|after";
  int next = 0;
  const Menu menu = parse(text, &next);
  EXPECT_EQ(next, 3) << "leaf and after are items 1 and 2";
  int depth = 0;
  const Menu* level = &menu;
  while (!level->items.empty() && level->items.front().submenu) {
    level = level->items.front().submenu.get();
    ++depth;
  }
  EXPECT_EQ(depth, jsfx::vst3::kMaxMenuDepth - 1);
  EXPECT_EQ(level->items.back().label, "after");
  EXPECT_EQ(level->items.back().tag, 2);

  // At the cap a title marked "<" closes its own flattened level and the menu around it.
  std::string closing;
  for (int i = 0; i < jsfx::vst3::kMaxMenuDepth + 2; ++i) closing += ">s|";
  closing += "><t|in|<last|after";
  next = 0;
  parse(closing, &next);
  EXPECT_EQ(next, 4);
}

// Rows of the menu "a|b" and friends: the y of row n's middle inside the window.
int rowMiddle(int row) {
  return jsfx::vst3::kMenuBorder + jsfx::vst3::kMenuPadding + row * jsfx::vst3::kMenuRowHeight +
         jsfx::vst3::kMenuRowHeight / 2;
}

window::Event at(Type type, int x, int y, uint32_t buttons = window::kLeftButton) {
  return editor_test::mouse(type, x, y, buttons);
}
window::Event press(window::Key key) { return editor_test::key(Type::KeyDown, key, 0); }

// Runs the menu; script is called at each step of its modal loop with the step's number.
int run(const std::string& text, const std::function<void(window::FakeConnection&, int)>& script,
        int x = 100, int y = 100) {
  window::FakeConnection connection;
  int step = 0;
  connection.onWait = [&] { script(connection, step++); };
  return jsfx::vst3::runPopupMenu(connection, parse(text), x, y);
}

TEST(PopupMenu, AClickOnAnItemChoosesItsNumber) {
  const int chosen = run("a||b|c", [](window::FakeConnection& c, int step) {
    window::FakeWindow* popup = c.lastPopup();
    // Rows: a, separator, b, c.
    const int y = jsfx::vst3::kMenuBorder + jsfx::vst3::kMenuPadding +
                  jsfx::vst3::kMenuRowHeight + jsfx::vst3::kMenuSeparatorHeight +
                  jsfx::vst3::kMenuRowHeight / 2;
    if (step == 0) popup->send(at(Type::MouseUp, 20, y));  // the release of the opening click
    if (step == 1) popup->send(at(Type::MouseDown, 20, y));
    if (step == 2) popup->send(at(Type::MouseUp, 20, y));
  });
  EXPECT_EQ(chosen, 2);
}

TEST(PopupMenu, APressOutsideOrEscapeDismissesIt) {
  EXPECT_EQ(run("a|b", [](window::FakeConnection& c, int) {
              c.lastPopup()->send(at(Type::MouseDown, -50, 10));
            }),
            0);
  EXPECT_EQ(run("a|b", [](window::FakeConnection& c, int) {
              c.lastPopup()->send(press(window::Key::Escape));
            }),
            0);
}

TEST(PopupMenu, TheKeyboardWalksItemsAndSubmenus) {
  // Down skips the separator and the greyed item; Right opens the submenu.
  const int chosen = run("a||#g|>More|x|<y", [](window::FakeConnection& c, int step) {
    window::FakeWindow* popup = c.lastPopup();
    const window::Key keys[] = {window::Key::Down, window::Key::Down, window::Key::Right,
                                window::Key::Down, window::Key::Down, window::Key::Return};
    if (step < 6) popup->send(press(keys[step]));
  });
  EXPECT_EQ(chosen, 4) << "a=1, g=2, x=3, y=4";
}

TEST(PopupMenu, MovingOverASubmenuOpensItBesideItsRow) {
  window::FakeConnection connection;
  int step = 0;
  size_t popupsWhileOpen = 0;
  connection.onWait = [&] {
    window::FakeWindow* top = connection.windows.front();
    if (step == 0) top->send(at(Type::MouseMove, 20, rowMiddle(1), 0));
    if (step == 1) {
      popupsWhileOpen = connection.windows.size();
      window::FakeWindow* sub = connection.lastPopup();
      EXPECT_EQ(sub->screenY, 100 + rowMiddle(1) - jsfx::vst3::kMenuRowHeight / 2 -
                                  jsfx::vst3::kMenuPadding - jsfx::vst3::kMenuBorder);
      EXPECT_GT(sub->screenX, 100);
      // Pointer events come to the top level; this one lies over the submenu's first row.
      top->send(at(Type::MouseDown, sub->screenX - 100 + 10, sub->screenY - 100 + rowMiddle(0)));
      top->send(at(Type::MouseUp, sub->screenX - 100 + 10, sub->screenY - 100 + rowMiddle(0)));
    }
    ++step;
  };
  const int chosen =
      jsfx::vst3::runPopupMenu(connection, parse("a|>More|inner|<last|b"), 100, 100);
  EXPECT_EQ(popupsWhileOpen, 2u);
  EXPECT_EQ(chosen, 2);
  EXPECT_TRUE(connection.windows.empty()) << "every level closed";
}

TEST(PopupMenu, AMenuThatCannotBeShownChoosesNothing) {
  window::FakeConnection connection;
  connection.refusePopups = true;
  EXPECT_EQ(jsfx::vst3::runPopupMenu(connection, parse("a|b"), 0, 0), 0);
  EXPECT_EQ(jsfx::vst3::runPopupMenu(connection, parse(""), 0, 0), 0);
  EXPECT_EQ(connection.waits, 0);
}

TEST(PopupMenu, StaysOnTheScreen) {
  window::FakeConnection connection;
  int x = -1, y = -1, w = 0, h = 0;
  connection.onWait = [&] {
    window::FakeWindow* popup = connection.lastPopup();
    x = popup->screenX;
    y = popup->screenY;
    w = popup->width();
    h = popup->height();
    popup->send(press(window::Key::Escape));
  };
  jsfx::vst3::runPopupMenu(connection, parse("a|b|c"), 1910, 1070);
  EXPECT_EQ(x + w, 1920);
  EXPECT_EQ(y + h, 1080);
}

}  // namespace
