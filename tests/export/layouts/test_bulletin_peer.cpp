// Other programs read the bulletins: ansilove renders the ANSI and the
// PCBoard bulletin, pyte decodes the ANSI one, and the colours of a few
// cells must be the ones the layout chose.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "export/layouts/bulletin_file.h"
#include "export/layouts/header_item.h"
#include "export/layouts/layout_item.h"
#include "export/layouts/paper_item.h"
#include "export/layouts/simple_item.h"
#include "settings/options.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

void writeBulletin(char codes, const std::string& name, LayoutBody body = SIMPLEBODY,
                   bool second = true) {
  BoardOptions.Codes = codes;
  EXPORTJOB job;
  job.Item = {0, 0, "New files online", "16:30:57", "December 3, 1988"};
  job.ItemText = "Two new areas are open.\nEnjoy.\n";
  BulletinFile file;
  ASSERT_TRUE(file.open(name));
  body(job, file.text(), nullptr);
  if (second) {
    job.Item.Title = "Second item";
    body(job, file.text(), nullptr);
  }
  ASSERT_TRUE(file.close());
}

int run(const std::string& command) {
  int rc = std::system((command + " > peer.log 2>&1").c_str());
  std::ifstream log("peer.log");
  std::string line;
  while (std::getline(log, line)) std::printf("  %s\n", line.c_str());
  return rc;
}

TEST(BulletinPeers, AnsiloveAndPyteSeeTheLayoutsColours) {
  if (std::system("command -v ansilove > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ansilove";
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  std::strcpy(BoardOptions.Bbs_Name, "Your BBS");
  std::strcpy(BoardOptions.Sysop_Name, "Your Name");
  // Colours without blink, so every renderer shows them alike.
  const uint8_t colours[6] = {0x4F, 0x0E, 0x0B, 0x02, 0x1E, 0x05};
  std::memcpy(BoardOptions.Simple_Clr, colours, sizeof colours);
  writeBulletin('A', "NEWS.ANS");
  writeBulletin('P', "NEWS.PCB");

  ASSERT_EQ(run("ansilove -o ansi.png NEWS.ANS"), 0);
  ASSERT_EQ(run("ansilove -t pcb -o pcb.png NEWS.PCB"), 0);
  ASSERT_TRUE(kvtest::fileExists("ansi.png"));
  ASSERT_TRUE(kvtest::fileExists("pcb.png"));

  // row col fg bg: the cells and the colour slots the layout puts there.
  auto fg = [&](int slot) { return colours[slot] & 15; };
  auto bg = [&](int slot) { return (colours[slot] >> 4) & 7; };
  struct Cell {
    int row, col, slot;
  };
  const Cell cells[] = {
      {0, 0, 4},   // "B" of the heading, text colour
      {0, 26, 0},  // board name
      {1, 30, 1},  // SysOp name
      {2, 1, 4},   // "a" of " at "
      {2, 4, 3},   // the time
      {4, 10, 2},  // the title
      {6, 0, 4},   // the item text
      {12, 0, 5},  // the rule
      {13, 26, 0}, // the second item's board name, right after the reset
  };
  {
    std::ofstream cases("cases");
    for (const Cell& c : cells) cases << c.row << ' ' << c.col << ' ' << fg(c.slot) << ' ' << bg(c.slot) << '\n';
  }
  EXPECT_EQ(run(std::string("/usr/bin/python3 ") + KV_SOURCE_DIR +
                "/tests/export/peer_render.py cases NEWS.ANS ansi.png pcb.png"),
            0);
}

struct PeerCell {
  int row, col, slot;  // slot -1: light grey on black
};

// Renders one item of a layout with both peers and checks that each
// listed cell shows the colour of its slot.
void checkLayout(LayoutBody body, uint8_t* slots, const std::vector<uint8_t>& colours,
                 const std::vector<PeerCell>& cells) {
  std::memcpy(slots, colours.data(), colours.size());
  std::remove("NEWS.ANS");  // the bulletins are appended to
  std::remove("NEWS.PCB");
  writeBulletin('A', "NEWS.ANS", body, false);
  writeBulletin('P', "NEWS.PCB", body, false);
  ASSERT_EQ(run("ansilove -o ansi.png NEWS.ANS"), 0);
  ASSERT_EQ(run("ansilove -t pcb -o pcb.png NEWS.PCB"), 0);
  {
    std::ofstream cases("cases");
    for (const PeerCell& c : cells) {
      const uint8_t attr = c.slot < 0 ? 7 : colours[static_cast<size_t>(c.slot)];
      cases << c.row << ' ' << c.col << ' ' << (attr & 15) << ' ' << ((attr >> 4) & 7) << '\n';
    }
  }
  EXPECT_EQ(run(std::string("/usr/bin/python3 ") + KV_SOURCE_DIR +
                "/tests/export/peer_render.py cases NEWS.ANS ansi.png pcb.png"),
            0);
}

TEST(BulletinPeers, PaperAndHeaderColoursAsPeersShowThem) {
  if (std::system("command -v ansilove > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ansilove";
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  std::strcpy(BoardOptions.Bbs_Name, "Your BBS");
  std::strcpy(BoardOptions.Sysop_Name, "Your Name");
  {
    SCOPED_TRACE("paper");
    // BBS, SysOp, title, date, band 1, band 2, edges; no blink.
    const std::vector<uint8_t> colours = {0x4F, 0x0E, 0x0B, 0x02, 0x20, 0x70, 0x71};
    checkLayout(PAPERBODY, BoardOptions.Paper_Clr, colours,
                {{0, 0, 6},     // left margin
                 {0, 71, 6},    // right margin's sprocket hole
                 {1, 8, 3},     // the date
                 {2, 8, 4},     // "Bulletin", band 1
                 {2, 34, 0},    // board name
                 {3, 18, 5},    // "Brought", band 2
                 {3, 48, 1},    // SysOp name
                 {5, 30, 2},    // title
                 {7, 8, 4},     // text, band 1 again
                 {14, 8, 6}});  // the closing dashes
  }
  {
    SCOPED_TRACE("header");
    // BBS, SysOp, title, date, text, separator.
    const std::vector<uint8_t> colours = {0x4F, 0x0E, 0x0B, 0x02, 0x1E, 0x05};
    checkLayout(HEADERBODY, BoardOptions.Header_Clr, colours,
                {{0, 6, 5},     // date box corner
                 {1, 0, 5},     // left lead
                 {1, 9, 3},     // the date
                 {1, 50, 3},    // the time
                 {4, 6, 4},     // "Bulletin"
                 {4, 33, 0},    // board name
                 {5, 29, 1},    // SysOp name
                 {7, 19, 2},    // title
                 {9, 6, 4},     // text
                 {16, 0, 5}});  // the rule
  }
}

}  // namespace
