/*
 * Runs the colour chooser from queued keys on a headless screen, for the colour items of the three
 * sample layouts. The fixture writes the default options and keeps the file's bytes as the
 * reference. The tests queue their keys before calling PICKCOLOR, because the chooser takes its
 * input from that backend until a key ends it. The return value, the slot in BoardOptions and the
 * file are then checked, so that memory and disk have to agree. BoardOptions outlives a single
 * run, so loops that change it restore the defaults first.
 */
#include "settings/colour_pick.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "../screen/widgets/widget_harness.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "settings/options.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using kvtest::HeadlessScreen;
namespace key = scr::key;

struct Item {
  const char* name;
  ColourLayout layout;
  int slot;
  std::size_t offset;  // of its byte in the options file
};

// The three layouts' colours start at bytes 75, 85 and 95 of the file, one byte per slot, so Paper
// Edges is byte 85 + 6 = 91. The offsets are plain numbers, so renumbering a CLR_ constant makes
// the byte comparison fail.
const Item kItems[] = {
    {"Simple Text Color", ColourLayout::Simple, CLR_TEXT, 75 + 4},
    {"Simple BBS Name", ColourLayout::Simple, CLR_BBS_NAME, 75 + 0},
    {"Simple SysOp Name", ColourLayout::Simple, CLR_SYSOP_NAME, 75 + 1},
    {"Simple News Title", ColourLayout::Simple, CLR_NEWS_TITLE, 75 + 2},
    {"Simple Date / Time", ColourLayout::Simple, CLR_DATE_TIME, 75 + 3},
    {"Simple Seperator", ColourLayout::Simple, CLR_SEPARATOR, 75 + 5},
    {"Paper Text Color 1", ColourLayout::Paper, CLR_PAPER_TEXT1, 85 + 4},
    {"Paper Text Color 2", ColourLayout::Paper, CLR_PAPER_TEXT2, 85 + 5},
    {"Paper BBS Name", ColourLayout::Paper, CLR_BBS_NAME, 85 + 0},
    {"Paper SysOp Name", ColourLayout::Paper, CLR_SYSOP_NAME, 85 + 1},
    {"Paper News Title", ColourLayout::Paper, CLR_NEWS_TITLE, 85 + 2},
    {"Paper Date / Time", ColourLayout::Paper, CLR_DATE_TIME, 85 + 3},
    {"Paper Edges", ColourLayout::Paper, CLR_PAPER_EDGES, 85 + 6},
    {"Header Text Color", ColourLayout::Header, CLR_TEXT, 95 + 4},
    {"Header BBS Name", ColourLayout::Header, CLR_BBS_NAME, 95 + 0},
    {"Header SysOp Name", ColourLayout::Header, CLR_SYSOP_NAME, 95 + 1},
    {"Header News Title", ColourLayout::Header, CLR_NEWS_TITLE, 95 + 2},
    {"Header Date / Time", ColourLayout::Header, CLR_DATE_TIME, 95 + 3},
    {"Header Seperator", ColourLayout::Header, CLR_SEPARATOR, 95 + 5},
};

// What a key script does to an attribute, by the chooser's rules.
struct Script {
  const char* name;
  std::vector<uint16_t> keys;
  // Null for scripts that must leave the attribute alone; the test using those does not call it.
  uint8_t (*effect)(uint8_t);
};
// Only the low four bits step, and they wrap without a carry into the background: 0x1F becomes
// 0x10.
uint8_t nextForeground(uint8_t a) { return static_cast<uint8_t>((a & 0xF0) | ((a + 1) & 0x0F)); }
uint8_t blinkOn(uint8_t a) { return static_cast<uint8_t>(a | 0x80); }
// Bits 4 to 6 step modulo 8 while the blink bit and foreground stay, so 0x70 becomes 0x00 and 0xF0
// becomes 0x80.
uint8_t nextBackground(uint8_t a) {
  return static_cast<uint8_t>((a & 0x8F) | ((((a >> 4) + 1) & 0x07) << 4));
}

class ColourPick : public ::testing::Test {
 protected:
  void SetUp() override {
    DEFAULTOPTIONS();
    // DEFAULTOPTIONS has already put the file on disk, so this reads what a fresh board has.
    original = kvtest::readFile(OptionsFileName);
  }
  kvtest::TempDir dir;
  kvtest::Bytes original;
};

TEST_F(ColourPick, AChoiceChangesOnlyItsByteOnDisk) {
  const Script scripts[] = {
      {"Right", {key::Right, key::Enter}, nextForeground},
      {"Down", {key::Down, key::Enter}, nextBackground},
      {"PgDn", {key::Up, key::PgDn, key::Down, key::Enter}, blinkOn},
  };
  ASSERT_EQ(original.size(), 119u);
  for (const Item& it : kItems) {
    for (const Script& s : scripts) {
      SCOPED_TRACE(std::string(it.name) + " / " + s.name);
      // Undoes the previous script's change in memory and on disk; otherwise was would not
      // describe the slot's starting value.
      DEFAULTOPTIONS();
      HeadlessScreen hs;
      for (uint16_t k : s.keys) hs.backend.addKey(k);
      const uint8_t was = original[it.offset];
      // PgDn on an attribute that blinks already changes nothing.
      const bool changes = s.effect(was) != was;
      EXPECT_EQ(PICKCOLOR(it.layout, it.slot), changes);
      EXPECT_EQ(*COLOURSLOT(it.layout, it.slot), s.effect(was));
      // Starting from the whole original file means that a change to one of the other 118 bytes
      // fails too.
      kvtest::Bytes want = original;
      want[it.offset] = s.effect(was);
      EXPECT_EQ(kvtest::readFile(OptionsFileName), want);
      EXPECT_EQ(scr::windowCount(), 0);
    }
  }
}

TEST_F(ColourPick, EscOrTheSameColourWritesNothing) {
  const Script scripts[] = {
      {"Esc", {key::Esc}, nullptr},
      {"Esc after moving", {key::Right, key::Down, key::PgDn, key::Esc}, nullptr},
      {"Enter at once", {key::Enter}, nullptr},
      {"round the foregrounds", {}, nullptr},
  };
  for (const Item& it : kItems) {
    for (const Script& s : scripts) {
      SCOPED_TRACE(std::string(it.name) + " / " + s.name);
      DEFAULTOPTIONS();
      // Any write would bring the file back.
      std::remove(OptionsFileName);
      HeadlessScreen hs;
      // An empty key list stands for the full circle: sixteen steps through sixteen foregrounds
      // end on the starting colour, so Enter has nothing to save.
      if (s.keys.empty()) {
        for (int i = 0; i < 16; ++i) hs.backend.addKey(key::Right);
        hs.backend.addKey(key::Enter);
      }
      for (uint16_t k : s.keys) hs.backend.addKey(k);
      EXPECT_FALSE(PICKCOLOR(it.layout, it.slot));
      EXPECT_EQ(*COLOURSLOT(it.layout, it.slot), original[it.offset]);
      EXPECT_FALSE(kvtest::fileExists(OptionsFileName));
      // An empty queue shows that the chooser ran up to the last key and did not return early.
      EXPECT_EQ(hs.backend.pendingKeys(), 0u);
    }
  }
}

TEST_F(ColourPick, ChooserStartsFromTheSlot) {
  // Set in memory only, so the chooser can show B4 only by reading the slot, not the file.
  BoardOptions.Paper_Clr[CLR_PAPER_EDGES] = 0xB4;
  HeadlessScreen hs;
  // Without this flag the test would still pass if the idle callback, and the checks inside it,
  // did not run.
  bool looked = false;
  hs.whenIdle(
      [&] {
        looked = true;
        // Chooser window at rows 4-22, cols 4-71, box type 2 in colour 7.
        EXPECT_EQ(scr::screen().at(4, 4).ch, 0xD6);
        EXPECT_EQ(scr::screen().at(22, 71).ch, 0xBD);
        EXPECT_EQ(kvtest::attrAt(4, 4), 0x07);
        EXPECT_EQ(kvtest::textAt(5 + 10, 5 + 1, 24), "Attribute: B4  Blink: On");
      },
      {key::PgUp, key::Enter});
  EXPECT_TRUE(PICKCOLOR(ColourLayout::Paper, CLR_PAPER_EDGES));
  EXPECT_TRUE(looked);
  // PgUp clears the blink bit alone: 0xB4 & 0x7F = 0x34.
  EXPECT_EQ(BoardOptions.Paper_Clr[CLR_PAPER_EDGES], 0x34);
  EXPECT_EQ(kvtest::readFile(OptionsFileName)[85 + 6], 0x34);
}

TEST_F(ColourPick, SlotsWithoutAnItemAreNeverChanged) {
  struct Spare {
    ColourLayout layout;
    int slot;
  };
  // Simple and Header have items for slots 0 to 5 and Paper for 0 to 6, so these are the first
  // slot past them, slot 9, and indexes on either side of 0 to 9.
  const Spare spares[] = {{ColourLayout::Simple, 6},  {ColourLayout::Simple, 9},
                          {ColourLayout::Paper, 7},   {ColourLayout::Paper, 9},
                          {ColourLayout::Header, 6},  {ColourLayout::Header, 9},
                          {ColourLayout::Simple, -1}, {ColourLayout::Header, 10}};
  for (const Spare& s : spares) {
    SCOPED_TRACE(s.slot);
    std::remove(OptionsFileName);
    HeadlessScreen hs;
    // These keys would change and save a colour if a chooser opened, so finding both still queued
    // proves that it did not.
    hs.backend.addKeys({key::Right, key::Enter});
    EXPECT_EQ(COLOURSLOT(s.layout, s.slot), nullptr);
    EXPECT_FALSE(PICKCOLOR(s.layout, s.slot));
    EXPECT_EQ(hs.backend.pendingKeys(), 2u);  // no chooser ran
    EXPECT_FALSE(kvtest::fileExists(OptionsFileName));
  }
}

}  // namespace
