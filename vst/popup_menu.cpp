// The pop-up menu: layout, drawing and the modal loop.

#include "vst/popup_menu.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "draw/bitmap.h"
#include "draw/canvas.h"
#include "font/font.h"
#include "jsfx/gfx/text_lines.h"

namespace jsfx::vst3 {
namespace {

using window::Event;

// Colours, 0xAARRGGBB.
constexpr uint32_t kBackground = 0xFFF2F2F2, kBorder = 0xFF7A7A7A, kText = 0xFF1A1A1A;
constexpr uint32_t kGreyText = 0xFF9A9A9A, kHighlight = 0xFF2F6FCF, kHighlightText = 0xFFFFFFFF;
constexpr uint32_t kSeparator = 0xFFC8C8C8;
// The check mark is drawn in kCheckColumn on the left and the submenu arrow in kArrowColumn on the
// right; a level's width is these columns plus the widest label and kTextMargin, never less than
// kMinWidth.
constexpr int kCheckColumn = 22, kArrowColumn = 18, kTextMargin = 10, kMinWidth = 80;
constexpr int kFontPixels = 13;

// Position and height of one laid-out item in pixels, measured from the top of its level's window.
struct Row {
  int top = 0, height = 0;
};

class Session;

// One open level: a menu in its own window.
class Level final : public window::EventSink {
 public:
  Level(Session& session, const Menu& menu) : session(session), menu(menu) {}
  void handleEvent(const Event& event) override;

  Session& session;
  const Menu& menu;
  std::unique_ptr<window::Window> window;
  // There can be fewer rows than items: layout stops adding rows once the window would outgrow the
  // screen, and rowAt, render and the arrow keys see only the laid-out rows.
  std::vector<Row> rows;  // one per item
  int x = 0, y = 0, width = 0, height = 0;
  int highlighted = -1;
  draw::Bitmap pixels;

  bool contains(int sx, int sy) const {
    return sx >= x && sx < x + width && sy >= y && sy < y + height;
  }
  // The item under the screen position, -1 for none.
  int rowAt(int sy) const {
    // Only the vertical position is tested, made relative to the window by subtracting y; callers
    // check the horizontal extent through contains or levelAt.
    for (size_t i = 0; i < rows.size(); ++i)
      if (sy - y >= rows[i].top && sy - y < rows[i].top + rows[i].height) return int(i);
    return -1;
  }
  bool selectable(int row) const {
    if (row < 0 || row >= int(menu.items.size())) return false;
    const MenuItem& item = menu.items[size_t(row)];
    return !item.separator && !item.disabled;
  }
};

class Session {
 public:
  // Font errors are ignored: if the engine or the font cannot be made, font_ stays null. The
  // screen size is read once and used for every level.
  Session(window::Connection& connection, const Menu& menu) : connection_(connection) {
    std::string ignored;
    engine_ = font::FontEngine::create(&ignored);
    if (engine_) {
      font::FontSpec spec;
      spec.face = "Arial";
      spec.height = -kFontPixels;
      font_ = engine_->createFont(spec, &ignored);
    }
    connection_.screenSize(&screenWidth_, &screenHeight_);
    root_ = &menu;
  }

  // Returns 0 when the top level cannot open. The loop wakes at least every 50 ms to see whether
  // finish ran or the connection broke. Clearing levels_ destroys every window before the result
  // is returned.
  int run(int x, int y) {
    if (!open(*root_, x, y, -1)) return 0;
    while (!done_ && !connection_.broken()) connection_.waitAndDispatch(50);
    levels_.clear();
    return chosen_;
  }

  // All pointer events arrive at the level that holds the grab, in its coordinates.
  void onEvent(Level& from, const Event& event) {
    // Event positions are relative to the receiving window; adding that level's origin gives
    // screen coordinates, so one grabbing window can report the pointer over any other level.
    const int sx = int(event.x) + from.x, sy = int(event.y) + from.y;
    switch (event.type) {
      case Event::Type::MouseMove: pointerAt(sx, sy); break;
      case Event::Type::MouseDown: {
        Level* level = levelAt(sx, sy);
        if (level == nullptr) {
          finish(0);
          break;
        }
        // Once a press lands on a level, the following release may choose an item.
        armed_ = true;
        pointerAt(sx, sy);
        break;
      }
      case Event::Type::MouseUp: {
        Level* level = levelAt(sx, sy);
        if (level != nullptr && armed_) activate(*level, level->rowAt(sy));
        break;
      }
      case Event::Type::KeyDown: key(event.key); break;
      // Expose only presents the pixels already rendered; nothing is redrawn.
      case Event::Type::Expose: present(from); break;
      default: break;
    }
  }

 private:
  // parentLeft: the left edge of the level a submenu opens from, -1 for the top level.
  bool open(const Menu& menu, int x, int y, int parentLeft) {
    // An empty submenu simply does not open; its parent row stays highlighted.
    if (menu.items.empty()) return false;
    auto level = std::make_unique<Level>(*this, menu);
    layout(*level);
    // Stay on the screen: a submenu that does not fit on the right opens on the left.
    if (x + level->width > screenWidth_)
      x = parentLeft >= 0 ? std::max(0, parentLeft - level->width + 2)
                          : std::max(0, screenWidth_ - level->width);
    // For example, on a 1920-pixel screen a 200-pixel top level asked for at x = 1800 moves to
    // 1720, and a submenu whose parent's left edge is 1700 opens at 1502, overlapping the parent
    // by 2 pixels.
    if (y + level->height > screenHeight_) y = std::max(0, screenHeight_ - level->height);
    level->x = x;
    level->y = y;
    std::string error;
    level->window = connection_.createPopup(x, y, level->width, level->height, *level,
                                            levels_.empty(), &error);
    // If the window cannot be created, the level is dropped and nothing is added to levels_.
    if (!level->window) return false;
    render(*level);
    levels_.push_back(std::move(level));
    return true;
  }

  void layout(Level& level) {
    int top = kMenuBorder + kMenuPadding, textWidth = 0;
    // At least four rows always fit. On a 100-pixel screen maxHeight is 88, so rows start at 4, 26
    // and 48, the fourth is refused (70 + 22 + 4 > 88) and the height is 74.
    const int maxHeight = std::max(kMenuRowHeight * 4, screenHeight_);
    for (const MenuItem& item : level.menu.items) {
      const int h = item.separator ? kMenuSeparatorHeight : kMenuRowHeight;
      // Rows past the screen's height are not shown (the window never outgrows the screen).
      if (top + h + kMenuPadding + kMenuBorder > maxHeight) break;
      level.rows.push_back({top, h});
      top += h;
      if (!item.separator) textWidth = std::max(textWidth, measure(item.label));
    }
    level.height = top + kMenuPadding + kMenuBorder;
    level.width = std::max(kMinWidth, kCheckColumn + textWidth + kTextMargin + kArrowColumn);
    // The width is capped at the screen's width, but the cap itself never drops below kMinWidth.
    level.width = std::min(level.width, std::max(kMinWidth, screenWidth_));
  }

  int measure(const std::string& label) {
    double w = 0, h = 0;
    // Called with an empty bitmap view; only the width reported through w is used.
    drawTextLines(draw::BitmapView{}, font::Rect{}, font_.get(), label.data(), label.size(), 0,
                  0, 1.0f, 0, nullptr, &w, &h);
    return int(w);
  }

  void render(Level& level) {
    draw::Canvas& canvas = draw::softwareCanvas();
    if (level.pixels.width() != level.width || level.pixels.height() != level.height)
      level.pixels.resize(level.width, level.height);
    const draw::BitmapView target = level.pixels.view();
    // A zero-sized level draws and presents nothing.
    if (target.empty()) return;
    canvas.clear(target, kBackground);
    canvas.drawRect(target, 0, 0, level.width - 1, level.height - 1, kBorder, 1.0f, 0);
    for (size_t i = 0; i < level.rows.size(); ++i) {
      const MenuItem& item = level.menu.items[i];
      const Row& row = level.rows[i];
      if (item.separator) {
        canvas.fillRect(target, 4, row.top + row.height / 2, level.width - 8, 1, kSeparator,
                        1.0f, 0);
        continue;
      }
      const bool lit = int(i) == level.highlighted;
      if (lit)
        canvas.fillRect(target, kMenuBorder, row.top, level.width - 2 * kMenuBorder, row.height,
                        kHighlight, 1.0f, 0);
      // Highlighting takes precedence over greying, because a disabled item that has a submenu can
      // still be highlighted.
      const uint32_t colour = lit ? kHighlightText : item.disabled ? kGreyText : kText;
      const int mid = row.top + row.height / 2;
      if (item.checked) {
        canvas.line(target, 7, mid, 10, mid + 3, colour, 1.0f, 0, true);
        canvas.line(target, 10, mid + 3, 15, mid - 4, colour, 1.0f, 0, true);
      }
      // The label lies between the check column and the arrow column and is centred vertically in
      // its row.
      const font::Rect box{kCheckColumn, row.top, level.width - kArrowColumn, row.top + row.height};
      drawTextLines(target, box, font_.get(), item.label.data(), item.label.size(), colour, 0,
                    1.0f, font::kVerticalCenter, nullptr, nullptr, nullptr);
      if (item.submenu) {
        const int ax = level.width - kArrowColumn + 5;
        canvas.fillTriangle(target, ax, mid - 4, ax, mid + 4, ax + 4, mid, colour, 1.0f, 0);
      }
    }
    present(level);
  }

  void present(Level& level) {
    if (level.window) level.window->present(level.pixels.view(), 0, level.pixels.height());
  }

  Level* levelAt(int sx, int sy) {
    // The most recently opened level is searched first, since it lies on top where a submenu
    // overlaps its parent.
    for (auto it = levels_.rbegin(); it != levels_.rend(); ++it)
      if ((*it)->contains(sx, sy)) return it->get();
    return nullptr;
  }

  size_t indexOf(const Level& level) const {
    for (size_t i = 0; i < levels_.size(); ++i)
      if (levels_[i].get() == &level) return i;
    // When the level is not found, the result is levels_.size(), for which closeAfter closes
    // nothing.
    return levels_.size();
  }

  // Keeps levels 0 through index and destroys the windows of every deeper level.
  void closeAfter(size_t index) {
    while (levels_.size() > index + 1) levels_.pop_back();
  }

  void highlight(Level& level, int row) {
    // Separators are never highlighted; a disabled item is highlighted only when it has a submenu.
    if (!level.selectable(row) && !(row >= 0 && level.menu.items[size_t(row)].submenu)) row = -1;
    if (row == level.highlighted) return;
    level.highlighted = row;
    render(level);
  }

  // The pointer moved to a screen position: highlight what is under it, open its submenu.
  void pointerAt(int sx, int sy) {
    Level* level = levelAt(sx, sy);
    if (level == nullptr) return;
    const int row = level->rowAt(sy);
    const size_t index = indexOf(*level);
    // A change of row, including to -1 over the padding, closes every level deeper than this one
    // before the new row's submenu opens.
    if (row != level->highlighted) {
      armed_ = true;
      closeAfter(index);
      highlight(*level, row);
      openSubmenuOf(*level);
    }
  }

  void openSubmenuOf(Level& level) {
    const int row = level.highlighted;
    if (row < 0 || !level.menu.items[size_t(row)].submenu) return;
    // Opens only from the deepest level, so a submenu that is already open from this level is
    // never opened twice.
    if (levels_.back().get() != &level) return;  // already open
    const int right = level.x + level.width;
    // The submenu's first row lines up with the highlighted row, and the submenu starts 2 pixels
    // inside the parent's right edge.
    open(*level.menu.items[size_t(row)].submenu, right - 2,
         level.y + level.rows[size_t(row)].top - kMenuPadding - kMenuBorder, level.x);
  }

  void activate(Level& level, int row) {
    if (row < 0 || row >= int(level.menu.items.size())) return;
    const MenuItem& item = level.menu.items[size_t(row)];
    if (item.submenu) {
      closeAfter(indexOf(level));
      highlight(level, row);
      openSubmenuOf(level);
    } else if (level.selectable(row) && item.tag > 0) {
      finish(item.tag);
    }
  }

  void key(window::Key key) {
    Level& level = *levels_.back();
    switch (key) {
      case window::Key::Escape:
        // Popping a submenu leaves its parent's item highlighted.
        if (levels_.size() > 1) levels_.pop_back();
        else finish(0);
        break;
      case window::Key::Up:
      case window::Key::Down: {
        const int count = int(level.rows.size());
        if (count == 0) break;
        // Adding count - 1 steps back by one modulo count. With 5 rows, Up from row 0 gives (0 +
        // 4) % 5 = 4; with nothing highlighted, Down starts at row count - 1 and so lands on row 0
        // first.
        const int step = key == window::Key::Down ? 1 : count - 1;
        int row = level.highlighted < 0 ? (key == window::Key::Down ? count - 1 : 0)
                                        : level.highlighted;
        // After count tries with no eligible row, the loop ends back where it started, and
        // highlight may then reject that row as -1.
        for (int tries = 0; tries < count; ++tries) {
          row = (row + step) % count;
          const MenuItem& item = level.menu.items[size_t(row)];
          if (!item.separator && (!item.disabled || item.submenu)) break;
        }
        highlight(level, row);
        break;
      }
      case window::Key::Right:
        openSubmenuOf(level);
        break;
      case window::Key::Left:
        if (levels_.size() > 1) levels_.pop_back();
        break;
      case window::Key::Return:
      case window::Key::Enter:
      case window::Key::Space:
        // With nothing highlighted, activate rejects row -1 and nothing happens.
        activate(level, level.highlighted);
        break;
      default:
        break;
    }
  }

  // Only sets flags; run's loop notices them once the current dispatch returns.
  void finish(int chosen) {
    chosen_ = chosen;
    done_ = true;
  }

  window::Connection& connection_;
  const Menu* root_;
  std::unique_ptr<font::FontEngine> engine_;
  std::unique_ptr<font::Font> font_;  // null: the built-in 8 x 8 font
  int screenWidth_ = 0, screenHeight_ = 0;
  std::vector<std::unique_ptr<Level>> levels_;
  bool armed_ = false;  // the release that opened the menu chooses nothing
  bool done_ = false;
  int chosen_ = 0;
};

void Level::handleEvent(const Event& event) { session.onEvent(*this, event); }

}  // namespace

int runPopupMenu(window::Connection& connection, const Menu& menu, int x, int y) {
  // An empty menu returns 0 before any font engine is created.
  if (menu.items.empty()) return 0;
  Session session(connection, menu);
  return session.run(x, y);
}

}  // namespace jsfx::vst3
