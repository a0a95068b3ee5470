/*
 * Feeds the colour chooser scripted keys and compares its return code, the attribute it hands back
 * and the cells on the screen. Keys are queued in the headless backend before chooseColour is
 * called, since that call returns only when the chooser has ended. Cells of the open window can be
 * looked at only during the call, so those checks run in an idle callback, which also supplies the
 * key that ends it. Each script therefore has to finish with Enter or Esc.
 */
#include "screen/widgets/colour_chooser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/core/errors.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "widget_harness.h"

namespace {

using kvtest::attrAt;
using kvtest::HeadlessScreen;
using kvtest::textAt;
namespace key = scr::key;

// Top, left, bottom, right, all inclusive. The frame takes the outermost cells, so the usable area
// starts at row 5, column 5.
const scr::Rect kRect{4, 4, 22, 71};

scr::ColourChooserLayout layout(uint8_t start, bool blink = true) {
  scr::ColourChooserLayout s;
  s.rect = kRect;
  s.start = start;
  s.blinkSelectable = blink;
  return s;
}

// One run of the chooser. For an Esc case the expected attribute is the start value, whatever the
// moves before it did.
struct KeyCase {
  const char* name;
  uint8_t start;
  bool blink;
  std::vector<uint16_t> keys;  // the last one ends the chooser
  int rc;
  uint8_t chosen;
};

TEST(ColourChooser, KeysMoveThroughTheAttributes) {
  // The low four bits are the foreground, the next three the background, the top bit blink. Moves
  // wrap inside their own part: 0xF1 goes Right to 0xF2, then Up from background 7 to 6, giving
  // 0xE2 with blink still set.
  const KeyCase cases[] = {
      {"Enter at once", 0x1E, true, {key::Enter}, scr::kOk, 0x1E},
      {"Right: next foreground", 0x07, true, {key::Right, key::Enter}, scr::kOk, 0x08},
      {"Right wraps to black", 0x4F, true, {key::Right, key::Enter}, scr::kOk, 0x40},
      {"Left wraps to white", 0x20, true, {key::Left, key::Enter}, scr::kOk, 0x2F},
      {"Down: next background", 0x07, true, {key::Down, key::Enter}, scr::kOk, 0x17},
      {"Down wraps to black", 0x7A, true, {key::Down, key::Enter}, scr::kOk, 0x0A},
      {"Up wraps to light grey", 0x03, true, {key::Up, key::Enter}, scr::kOk, 0x73},
      {"PgDn sets blink", 0x1E, true, {key::PgDn, key::Enter}, scr::kOk, 0x9E},
      {"PgDn twice still blink", 0x1E, true, {key::PgDn, key::PgDn, key::Enter}, scr::kOk, 0x9E},
      {"PgUp clears blink", 0x8E, true, {key::PgUp, key::Enter}, scr::kOk, 0x0E},
      {"blink kept while moving", 0xF1, true, {key::Right, key::Up, key::Enter}, scr::kOk, 0xE2},
      {"moves then back", 0x25, true,
       {key::Right, key::Right, key::Down, key::Left, key::Left, key::Up, key::Enter},
       scr::kOk, 0x25},
      {"other keys ignored", 0x25, true,
       {key::forChar('x'), key::Home, key::Tab, key::Enter}, scr::kOk, 0x25},
      {"Esc after moves", 0x1E, true, {key::Right, key::PgDn, key::Esc}, scr::kEscape, 0x1E},
      {"blink not selectable: PgDn", 0x1E, false, {key::PgDn, key::Enter}, scr::kOk, 0x1E},
      {"blink not selectable: PgUp keeps it", 0x9E, false, {key::PgUp, key::Enter}, scr::kOk,
       0x9E},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    for (uint16_t k : c.keys) hs.backend.addKey(k);
    // No case expects 0x55, so a chooser that leaves the output unwritten fails the comparison
    // below.
    uint8_t chosen = 0x55;
    EXPECT_EQ(scr::chooseColour(layout(c.start, c.blink), &chosen), c.rc);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(scr::windowCount(), 0);
  }
}

// Screen cell of an inner position of the chooser window.
int row(int inner) { return kRect.top + 1 + inner; }
// Inner column 0 is screen column 5, one to the right of the frame at column 4.
int col(int inner) { return kRect.left + 1 + inner; }

TEST(ColourChooser, MarkAndTextsFollowTheKeys) {
  HeadlessScreen hs;
  bool looked = false;
  hs.backend.addKey(key::PgDn);
  bool second = false;
  // PgDn sets blink; after PgUp and Right the mark and texts follow.
  hs.backend.setIdle([&, stage = 0](scr::HeadlessBackend& b) mutable {
    // The callback runs again each time the keys run out, so the stage counter lets each look
    // happen once, on the state its own keys produced.
    if (stage == 0) {
      stage = 1;
      looked = true;
      EXPECT_EQ(textAt(row(scr::kChooserInfoRow), col(1), 24), "Attribute: 9E  Blink: On");
      EXPECT_EQ(attrAt(row(scr::kChooserSampleRow), col(2)), 0x9E);
      // PgUp takes 0x9E back to 0x1E and Right makes it 0x1F, which the next stage expects.
      b.addKeys({key::PgUp, key::Right});
      return;
    }
    if (stage == 1) {
      stage = 2;
      second = true;
      EXPECT_EQ(textAt(row(scr::kChooserInfoRow), col(1), 25), "Attribute: 1F  Blink: Off");
      EXPECT_EQ(attrAt(row(scr::kChooserSampleRow), col(2)), 0x1F);
      // Grid rows are backgrounds, so background 1 is one row below the first.
      const int r = row(scr::kChooserGridRow + 1);
      // The literal is split because a hex escape takes in every hex digit after it, and the
      // letters Aa are hex digits too.
      EXPECT_EQ(textAt(r, col(scr::chooserColumn(15)), 4), "\x10" "Aa\x11");
      EXPECT_EQ(textAt(r, col(scr::chooserColumn(14)), 4), " Aa ");
      b.addKey(key::Esc);
    }
  });
  uint8_t chosen = 0;
  EXPECT_EQ(scr::chooseColour(layout(0x1E), &chosen), scr::kEscape);
  // Without these two flags the test would pass even if the callback, and the expectations in it,
  // had never run.
  EXPECT_TRUE(looked);
  EXPECT_TRUE(second);
}

TEST(ColourChooser, FirstLookShowsTheGrid) {
  HeadlessScreen hs;
  // What lay under the window comes back when it closes.
  scr::screen().putText(kRect.top + 3, kRect.left + 3, "under", 0x4E);
  bool looked = false;
  hs.whenIdle(
      [&] {
        looked = true;
        EXPECT_EQ(scr::screen().at(kRect.top, kRect.left).ch, 0xD6);
        EXPECT_EQ(scr::screen().at(kRect.top, kRect.right).ch, 0xB7);
        EXPECT_EQ(scr::screen().at(kRect.bottom, kRect.left).ch, 0xD3);
        EXPECT_EQ(attrAt(kRect.bottom, kRect.right), 0x07);
        for (int bg = 0; bg < 8; ++bg)
          for (int fg = 0; fg < 16; ++fg) {
            const int r = row(scr::kChooserGridRow + bg), c = col(scr::chooserColumn(fg));
            // The start value 0x1E is background 1, foreground 14, so exactly one of the 128 cells
            // carries the mark.
            const bool mark = bg == 1 && fg == 14;
            EXPECT_EQ(textAt(r, c, 4), mark ? std::string("\x10" "Aa\x11") : " Aa ");
            // The colour is read on the first letter, one cell past the mark's place: background 1
            // and foreground 14 give 1 * 16 + 14 = 0x1E.
            EXPECT_EQ(attrAt(r, c + 1), bg * 16 + fg);
          }
        EXPECT_EQ(textAt(row(scr::kChooserInfoRow), col(1), 25), "Attribute: 1E  Blink: Off");
        EXPECT_EQ(attrAt(row(scr::kChooserSampleRow), col(2)), 0x1E);
      },
      {key::Enter});
  uint8_t chosen = 0;
  EXPECT_EQ(scr::chooseColour(layout(0x1E), &chosen), scr::kOk);
  EXPECT_TRUE(looked);
  EXPECT_EQ(chosen, 0x1E);
  // Row 7, column 7 lies inside the window, so both text and colour must have been saved and put
  // back.
  EXPECT_EQ(textAt(kRect.top + 3, kRect.left + 3, 5), "under");
  EXPECT_EQ(attrAt(kRect.top + 3, kRect.left + 3), 0x4E);
}

// A rectangle the chooser must refuse, with the code it has to return.
struct BadWindow {
  const char* name;
  scr::Rect rect;
  int rc;
};

TEST(ColourChooser, WindowThatCannotOpenCountsAsCancelled) {
  const BadWindow cases[] = {
      {"off the screen", {4, 4, 22, 90}, scr::kBadCoords},
      {"too small for the grid", {4, 4, 12, 71}, scr::kBadCoords},
      {"too narrow for the grid", {4, 4, 22, 50}, scr::kBadCoords},
  };
  for (const BadWindow& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    hs.backend.addKey(key::Enter);  // never read
    scr::ColourChooserLayout s = layout(0x2A);
    s.rect = c.rect;
    // Starts unlike the expected 0x2A: the start attribute must be handed back even when no window
    // opens.
    uint8_t chosen = 0;
    EXPECT_EQ(scr::chooseColour(s, &chosen), c.rc);
    EXPECT_EQ(chosen, 0x2A);
    EXPECT_EQ(scr::windowCount(), 0);
    // The Enter is still queued, which proves that the refusal came before any input was read.
    EXPECT_EQ(hs.backend.pendingKeys(), 1u);
  }
}

}  // namespace
