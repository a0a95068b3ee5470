// Every pull-down at its window with its items, hot letters and help
// categories, as the operator sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/korvelan.h"
#include "screen/core/input.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "support/temp_dir.h"

namespace k = scr::key;

namespace {

constexpr uint8_t kTopLeft = 0xD5, kTopRight = 0xB8, kBottomLeft = 0xD4, kBottomRight = 0xBE;

// hot must occur in text in the same case, because its first position there gives the column to
// check; a letter that is absent would give a column left of the item.
struct Item {
  std::string text;
  char hot;
  uint16_t help;
};

// The four numbers are the frame's own rows and columns, with one item on each row between: File,
// from row 3 to row 7, has its three items on rows 4 to 6.
struct MenuCase {
  const char* name;
  std::vector<uint16_t> open;  // keys that open it from the bar
  int top, left, bottom, right;
  bool shadow;
  std::vector<Item> items;
};

uint16_t ch(char c) { return k::forChar(static_cast<uint8_t>(c)); }

// Shared by the Simple and Header cases, whose menus differ in window position but not in items or
// help categories.
const std::vector<Item> kSimple = {{"Text Color", 'T', 1200}, {"BBS Name", 'B', 1201},
                                   {"SysOp Name", 'S', 1202}, {"News Title", 'N', 1203},
                                   {"Date / Time", 'D', 1204}, {"Seperator", 'e', 1205}};

}  // namespace

TEST(MenuWindows, PullDownsAtTheirWindowsWithTheirItems) {
  const MenuCase cases[] = {
      {"File", {k::AltF}, 3, 1, 7, 15, true,
       {{"BBS", 'B', 10}, {"Conference", 'C', 1}, {"Colors", 'o', 12}}},
      {"Colors", {k::AltF, ch('o')}, 4, 3, 8, 18, false,
       {{"Simple", 'S', 120}, {"Printer paper", 'P', 121}, {"Header", 'H', 122}}},
      {"Simple colours", {k::AltF, ch('o'), ch('s')}, 5, 1, 12, 14, false, kSimple},
      {"Printer paper colours", {k::AltF, ch('o'), ch('p')}, 5, 1, 13, 17, false,
       {{"Text Color 1", 'T', 1200}, {"Text Color 2", 'T', 1200}, {"BBS Name", 'B', 1201},
        {"SysOp Name", 'S', 1202}, {"News Title", 'N', 1203}, {"Date / Time", 'D', 1204},
        {"Edges", 'E', 1210}}},
      {"Header colours", {k::AltF, ch('o'), ch('h')}, 5, 5, 12, 18, false, kSimple},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TempDir dir;
    scr::HeadlessBackend backend;
    for (uint16_t key : c.open) backend.addKey(key);
    // Counts the looks taken. The hook checks the screen, then queues the next key, so the
    // highlight moves one item between looks.
    size_t looked = 0;
    backend.setIdle([&](scr::HeadlessBackend& b) {
      if (looked > c.items.size()) return;
      // The last Down has wrapped back to the first item.
      size_t highlighted = looked % c.items.size();
      const int hrow = c.top + 1 + static_cast<int>(highlighted);
      // Highlight on the item (text starts at window column 1).
      EXPECT_EQ(b.attrAt(hrow, c.left + 2 + 1), 0x4E) << looked;
      if (highlighted > 0) {
        EXPECT_NE(b.attrAt(c.top + 1, c.left + 3), 0x4E) << looked;
      }
      // The help category has to follow the highlight, so it is compared at each stop and not just
      // on opening.
      EXPECT_EQ(scr::helpCategory(), c.items[highlighted].help) << looked;
      if (looked == 0) {
        EXPECT_EQ(b.charAt(c.top, c.left), kTopLeft);
        EXPECT_EQ(b.charAt(c.top, c.right), kTopRight);
        EXPECT_EQ(b.charAt(c.bottom, c.left), kBottomLeft);
        EXPECT_EQ(b.charAt(c.bottom, c.right), kBottomRight);
        EXPECT_EQ(b.attrAt(c.top, c.left), 0x71);
        // The right end of the first item's row, inside the frame: the highlight must not reach
        // it.
        EXPECT_EQ(b.attrAt(c.top + 1, c.right - 1), 0x17);
        // Comparing the test with c.shadow checks both ways: a menu marked false fails if a shadow
        // is there. For File the two cells are row 7, column 16 and row 8, column 3.
        EXPECT_EQ(b.attrAt(c.bottom, c.right + 1) == 0x08, c.shadow);
        EXPECT_EQ(b.attrAt(c.bottom + 1, c.left + 2) == 0x08, c.shadow);
        for (size_t i = 0; i < c.items.size(); ++i) {
          const Item& it = c.items[i];
          const int row = c.top + 1 + static_cast<int>(i);
          const int col = c.left + 2;
          EXPECT_EQ(b.rowText(row).substr(col, it.text.size()), it.text) << i;
          if (i == 0) continue;  // the highlighted item has the bar colour
          const int hot = col + static_cast<int>(it.text.find(it.hot));
          EXPECT_EQ(b.attrAt(row, hot), 0x70) << i;
          // The plain colour is read beside the hot letter. For BBS Name the hot letter is the
          // first, so the second is read; for Seperator it is the second, so the first is read.
          EXPECT_EQ(b.attrAt(row, hot == col ? col + 1 : col), 0x1F) << i;
        }
      }
      // Counted before the next key is chosen: with three items the first three looks queue Down,
      // and the fourth, after the wrap, queues the Esc keys that leave the deepest menu and the
      // bar.
      ++looked;
      // Walk the highlight down; after the last item Down wraps to the first.
      if (looked <= c.items.size())
        b.addKey(k::Down);
      else
        b.addKeys({k::Esc, k::Esc, k::Esc, k::Esc});
    });
    MenuActions none = menuActions();
    EXPECT_EQ(RUNKORVELAN(backend, {}, &none), 0);
    // Proves that the walk took place, wrap included; the checks in the hook would otherwise be
    // skipped unnoticed.
    EXPECT_EQ(looked, c.items.size() + 1);
  }
}
