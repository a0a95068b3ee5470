/*
 * Runs a tree of menus modally and returns a code. checkMenu walks the tree first, and Runner
 * relies on what it established: non-empty item lists, non-null sub-menus and an enabled item in
 * each menu. Runner then keeps a stack of open menus and turns one key or click per step() into a
 * highlight move, an opened sub-menu, an action call or the end. Highlight changes go through
 * leave() and arrive(), which pair the redraws with the items' hooks. However the loop ends, the
 * levels still open are closed from the top down.
 */
#include "screen/widgets/menu.h"

#include <algorithm>
#include <set>

#include "screen/core/box.h"
#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/platform/keys.h"
#include "screen/platform/mono.h"

namespace scr {

namespace {

// Folds ASCII letters only, 'q' (113) to 'Q' (81); other bytes pass unchanged.
uint8_t foldCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Absolute top-left of a menu window's interior.
int innerTop(const Menu& m) { return m.rect.top + (boxHasFrame(m.box) ? 1 : 0); }
int innerLeft(const Menu& m) { return m.rect.left + (boxHasFrame(m.box) ? 1 : 0); }
int innerRows(const Menu& m) { return m.rect.rows() - (boxHasFrame(m.box) ? 2 : 0); }
int innerCols(const Menu& m) { return m.rect.cols() - (boxHasFrame(m.box) ? 2 : 0); }

// Index of the hot letter in an item's text: its first occurrence, or the
// first in the other case; -1 when the text lacks it.
int hotIndex(const MenuItem& item) {
  if (item.hot == 0) return -1;
  // The exact case wins even when the other case comes earlier: hot 'S' in "Reset System" gives 6,
  // not 2.
  const std::size_t exact = item.text.find(item.hot);
  if (exact != std::string::npos) return static_cast<int>(exact);
  for (std::size_t i = 0; i < item.text.size(); ++i)
    if (foldCase(static_cast<uint8_t>(item.text[i])) == foldCase(static_cast<uint8_t>(item.hot)))
      return static_cast<int>(i);
  return -1;
}

// Depth-first check that returns the first error found. Disabled items must fit and have their
// sub-menu too.
int checkMenu(const Menu& m, std::set<const Menu*>& seen) {
  // The menu is recorded before its items are visited, so a sub-menu that leads back to an
  // ancestor ends the recursion, and a menu shared by two items is checked once.
  if (!seen.insert(&m).second) return kOk;
  if (m.items.empty()) return kNoMenuItems;
  const int rows = started() ? screenRows() : kMinRows;
  if (m.rect.top < 0 || m.rect.left < 0 || m.rect.bottom >= rows || m.rect.right >= kScreenCols ||
      innerRows(m) < 1 || innerCols(m) < 1)
    return kBadCoords;
  bool selectable = false;
  for (const MenuItem& it : m.items) {
    if (it.row < 0 || it.row >= innerRows(m) || it.col < 0 ||
        it.col + static_cast<int>(it.text.size()) > innerCols(m))
      return kBadCoords;
    if (!it.disabled) selectable = true;
    if (it.kind == MenuItem::Kind::Submenu) {
      if (it.submenu == nullptr) return kNoMenu;
      if (const int rc = checkMenu(*it.submenu, seen); rc != kOk) return rc;
    }
  }
  if (m.hasDescription && (m.descRow < 0 || m.descRow >= innerRows(m) || m.descCol < 0 ||
                           m.descCol >= innerCols(m)))
    return kBadCoords;
  // Decided last, so a placement error or a fault in a sub-menu is reported ahead of a menu with
  // nothing selectable.
  return selectable ? kOk : kNoSelectable;
}

// One open menu and the index of its highlighted item. The menu belongs to the caller's tree, so
// dropping a level leaves the menu itself intact.
struct Level {
  Menu* menu;
  int sel;
};

class Runner {
 public:
  int run(Menu& root) {
    if (const int rc = checkMenuTree(root); rc != kOk) return rc;
    const bool wasVisible = screen().cursorVisible();
    hideCursor();
    // A failed open here or in a later step makes rc non-zero, which stops the loop; closeAll()
    // still unwinds the levels that did open, and rc is returned in place of result_.
    int rc = open(root);
    while (rc == kOk && !done_) rc = step();
    closeAll();
    if (wasVisible) showCursor();
    return done_ && rc == kOk ? result_ : rc;
  }

 private:
  // The root is at the front, the menu receiving keys at the back. It is not empty while step()
  // runs: Esc on the last level sets done_ instead of popping it.
  std::vector<Level> chain_;
  bool done_ = false;
  int result_ = kOk;

  Level& top() { return chain_.back(); }

  void drawItem(const Menu& m, int i, bool highlighted) {
    const MenuItem& it = m.items[static_cast<std::size_t>(i)];
    CellScreen& cs = screen();
    const int row = innerTop(m) + it.row;
    const int col = innerLeft(m) + it.col;
    if (highlighted) {
      if (mono()) {
        // The reverse of the mapped item colour stands in for the bar.
        const uint8_t attr = monoReverse(monoMap(m.colors.item));
        // The attribute is already mapped, so the cells go in through putRaw instead of putText.
        for (std::size_t k = 0; k < it.text.size(); ++k)
          cs.putRaw(row, col + static_cast<int>(k), Cell{static_cast<uint8_t>(it.text[k]), attr});
      } else {
        cs.putText(row, col, it.text, m.colors.bar);
      }
      return;
    }
    cs.putText(row, col, it.text, it.disabled ? m.colors.inactive : m.colors.item);
    // The hot letter is coloured after putText, which has just written the whole text in one
    // attribute. Disabled items show none.
    const int hot = hotIndex(it);
    if (hot >= 0 && !it.disabled) cs.setAttr(row, col + hot, m.colors.hot);
  }

  void drawDescription(const Menu& m, const MenuItem& it) {
    if (!m.hasDescription) return;
    const int width = innerCols(m) - m.descCol;
    std::string text = it.description.substr(0, static_cast<std::size_t>(std::max(width, 0)));
    // Padding to the full width wipes what a longer previous description left. With 30 inner
    // columns and descCol 2, exactly 28 cells are written each time.
    text.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    screen().putText(innerTop(m) + m.descRow, innerLeft(m) + m.descCol, text, m.descAttr);
  }

  // The highlight arrives on the top menu's selected item.
  void arrive() {
    Level& l = top();
    MenuItem& it = l.menu->items[static_cast<std::size_t>(l.sel)];
    drawItem(*l.menu, l.sel, true);
    drawDescription(*l.menu, it);
    setHelpCategory(it.help);
    if (it.onHighlight) it.onHighlight();
  }

  // The highlight leaves the top menu's selected item.
  void leave() {
    Level& l = top();
    MenuItem& it = l.menu->items[static_cast<std::size_t>(l.sel)];
    // The hook runs while the item is still drawn highlighted, the mirror of arrive(), which draws
    // first and calls its hook last.
    if (it.onLeave) it.onLeave();
    drawItem(*l.menu, l.sel, false);
  }

  void moveTo(int i) {
    // Staying on the same item runs no hooks and redraws nothing.
    if (i == top().sel) return;
    leave();
    top().sel = i;
    arrive();
  }

  int open(Menu& m) {
    WindowLayout ws;
    ws.rect = m.rect;
    ws.box = m.box;
    ws.border = m.colors.border;
    ws.attr = m.colors.window;
    ws.shadow = m.shadow;
    // On failure nothing has been pushed, so chain_ holds just the menus whose windows opened.
    if (const int rc = openWindow(ws); rc != kOk) return rc;
    for (int i = 0; i < static_cast<int>(m.items.size()); ++i) drawItem(m, i, false);
    if (m.onOpen) m.onOpen();
    // The level goes in only after onOpen, and must be there before arrive(), which works on
    // top(). The parent's item gets no leave() and stays highlighted beneath the new window.
    chain_.push_back(Level{&m, 0});
    top().sel = firstSelectable(m);
    arrive();
    return kOk;
  }

  void closeTop() {
    // leave() draws at the item's screen cells, so it has to come before the window closes. The
    // menu exposed below gets no arrive(), since its highlight never left.
    leave();
    closeWindow();
    chain_.pop_back();
  }

  void closeAll() {
    while (!chain_.empty()) closeTop();
  }

  static int firstSelectable(const Menu& m) {
    for (int i = 0; i < static_cast<int>(m.items.size()); ++i)
      if (!m.items[static_cast<std::size_t>(i)].disabled) return i;
    // Reached only when all items are disabled, which checkMenu() refuses before the run starts.
    return 0;
  }

  // The next selectable item from `from` in direction dir, wrapping.
  static int neighbour(const Menu& m, int from, int dir) {
    const int n = static_cast<int>(m.items.size());
    for (int step = 1; step <= n; ++step) {
      // The second "+ n" is needed because % keeps the sign in C++: from 0 going back in 5 items,
      // -1 % 5 is -1, and adding 5 gives 4. The last step lands on `from` itself.
      const int i = ((from + dir * step) % n + n) % n;
      if (!m.items[static_cast<std::size_t>(i)].disabled) return i;
    }
    return from;
  }

  int select() {
    // The reference is used again after the action returns, so an action must not add or remove
    // items in this menu's vector.
    MenuItem& it = top().menu->items[static_cast<std::size_t>(top().sel)];
    switch (it.kind) {
      case MenuItem::Kind::Submenu: return open(*it.submenu);
      case MenuItem::Kind::Action:
        if (it.action) it.action();
        // F1 on the menu again means the highlighted item, whatever the
        // action's screens left as the help category.
        setHelpCategory(it.help);
        return kOk;
      case MenuItem::Kind::Quit:
        // Only marks the end; run() leaves its loop and closes the windows.
        done_ = true;
        result_ = kOk;
        return kOk;
    }
    return kOk;
  }

  // Left/Right in a pull-down: back to the bar below it and along it.
  int alongBar(int dir) {
    int bar = -1;
    // The search starts at the parent of the top menu and takes the nearest horizontal one.
    // Without such a menu the key does nothing.
    for (int i = static_cast<int>(chain_.size()) - 2; i >= 0; --i)
      if (chain_[static_cast<std::size_t>(i)].menu->horizontal) {
        bar = i;
        break;
      }
    if (bar < 0) return kOk;
    while (static_cast<int>(chain_.size()) > bar + 1) closeTop();
    moveTo(neighbour(*top().menu, top().sel, dir));
    if (top().menu->items[static_cast<std::size_t>(top().sel)].opensOnArrival) return select();
    return kOk;
  }

  // Searches from the root upwards, so when two open menus share a key the lower one wins. k must
  // not be 0, because that is the value of items without an Alt key; step() sees to this.
  int altKey(uint16_t k) {
    for (int lv = 0; lv < static_cast<int>(chain_.size()); ++lv) {
      const Menu& m = *chain_[static_cast<std::size_t>(lv)].menu;
      for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
        const MenuItem& it = m.items[static_cast<std::size_t>(i)];
        if (it.altKey != k || it.disabled) continue;
        while (static_cast<int>(chain_.size()) > lv + 1) closeTop();
        moveTo(i);
        return select();
      }
    }
    return kOk;
  }

  int hotLetter(uint8_t c) {
    const Menu& m = *top().menu;
    const int n = static_cast<int>(m.items.size());
    for (int step = 1; step <= n; ++step) {
      // Starts after the highlight and tries the highlighted item last: with 3 items and sel 1 the
      // order is 2, 0, 1. A letter held only by the current item therefore selects it again.
      const int i = (top().sel + step) % n;
      const MenuItem& it = m.items[static_cast<std::size_t>(i)];
      if (it.disabled || it.hot == 0) continue;
      if (foldCase(static_cast<uint8_t>(it.hot)) == foldCase(c)) {
        moveTo(i);
        return select();
      }
    }
    return kOk;
  }

  // A click on an item of any open menu (the topmost first) selects it, as
  // its letter would; the menus above that one close first. Elsewhere it
  // does nothing.
  int click(MouseAt at) {
    for (int lv = static_cast<int>(chain_.size()) - 1; lv >= 0; --lv) {
      const Menu& m = *chain_[static_cast<std::size_t>(lv)].menu;
      for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
        const MenuItem& it = m.items[static_cast<std::size_t>(i)];
        const int row = innerTop(m) + it.row, col = innerLeft(m) + it.col;
        if (it.disabled || at.row != row || at.col < col ||
            at.col >= col + static_cast<int>(it.text.size()))
          continue;
        while (static_cast<int>(chain_.size()) > lv + 1) closeTop();
        moveTo(i);
        return select();
      }
    }
    return kOk;
  }

  int step() {
    const uint16_t k = getKey();
    if (k == key::Click) return click(mouseAt());
    Menu& m = *top().menu;
    const bool bar = m.horizontal;
    if (k == key::Esc) {
      if (chain_.size() == 1) {
        done_ = true;
        result_ = kEscape;
      } else {
        closeTop();
        // closeTop() does not call arrive() on the parent, so its help category is put back here.
        setHelpCategory(top().menu->items[static_cast<std::size_t>(top().sel)].help);
      }
      return kOk;
    }
    if (k == key::Enter) return select();
    if (bar) {
      if (k == key::Left || k == key::Right) {
        moveTo(neighbour(m, top().sel, k == key::Right ? 1 : -1));
        return kOk;
      }
      if (k == key::Down) {
        if (m.items[static_cast<std::size_t>(top().sel)].opensOnArrival) return select();
        return kOk;
      }
    } else {
      if (k == key::Up || k == key::Down) {
        moveTo(neighbour(m, top().sel, k == key::Down ? 1 : -1));
        return kOk;
      }
      if (k == key::Left || k == key::Right) return alongBar(k == key::Right ? 1 : -1);
    }
    const uint8_t c = key::charOf(k);
    // Keys that carry no character are tried as Alt hot keys; 0 is kept out because it would match
    // items without one.
    if (c == 0) {
      if (k != 0) return altKey(k);
      return kOk;
    }
    if (c >= 32 && c != 127) return hotLetter(c);
    return kOk;
  }
};

}  // namespace

int checkMenuTree(const Menu& root) {
  std::set<const Menu*> seen;
  return checkMenu(root, seen);
}

int runMenuTree(Menu& root) {
  Runner r;
  return r.run(root);
}

}  // namespace scr
