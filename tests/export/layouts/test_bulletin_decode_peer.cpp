// The decoder against other programs: pyte, a terminal emulator, on ANSI
// bulletins with cursor moves, erasing and wrapping, cell for cell; and
// ansilove's renderings of exported ANSI and PCBoard bulletins at chosen
// cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "export/layouts/bulletin_decode.h"
#include "export/layouts/bulletin_file.h"
#include "export/layouts/header_item.h"
#include "export/layouts/layout_item.h"
#include "export/layouts/paper_item.h"
#include "export/layouts/simple_item.h"
#include "settings/options.h"
#include "tests/export/pyte_cells.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace kvexport {
namespace {

TEST(BulletinDecodePeers, PyteShowsTheSameCellsOfAnsiBulletins) {
  if (!pyteAvailable()) GTEST_SKIP() << "no pyte";
  kvtest::TempDir dir;
  // 85 characters spill five onto the next row, while 80 fill a row and leave the wrap waiting for
  // the next character, the point where terminals tend to differ.
  const std::string wide(85, 'a');
  const std::string full(80, 'b');
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each input has to fit on one screen. Past the last row pyte would scroll its top rows away
  // while the decoder keeps them, and the rows would no longer line up.
  const Case cases[] = {
      {"colours and resets",
       "\x1b[0;1;33;44mYellow\x1b[0m plain\r\n\x1b[5;31mblink red\x1b[0m\r\n"
       "\x1b[0;1;5;37;47mall\x1b[22mdim\x1b[25msteady\r\n\x1b[mdefault\r\n"},
      {"bright, default and reverse colours",
       "\x1b[93;104mBright\x1b[39;49mDefault\r\n\x1b[31;44;7mRev\x1b[27mNorm\x1b[0m\r\n"},
      {"cursor forward and back",
       "\x1b[0;32mA\x1b[10CB\x1b[CC\r\nWXYZ\x1b[3DQ\x1b[99CR\r\n"},
      {"erasing in the colour set",
       "\x1b[44mABCDEFGH\x1b[4D\x1b[K\r\n\x1b[0mXYZ\x1b[2D\x1b[1K\r\nGone\x1b[2K\r\n"
       "\x1b[41mabcdef\x1b[4D\x1b[2X\r\n"},
      {"wrapping at 80 columns", wide + "\r\n" + full + "\r\nc\r\n" + full + full + "d"},
      {"tabs and backspace", "A\tB\tC\r\n" + std::string(75, '.') + "\tD\r\nABC\b\bX\r\n"},
      {"cursor positions",
       "\x1b[5;10HHere\x1b[1;1HTop\x1b[3GX\x1b[7dLine7\x1b[2EE\x1b[FF\x1b[AUp\x1b[2BDown"},
      {"erase below and above",
       "one\r\ntwo\r\nthree\r\nfour\x1b[2;2H\x1b[J\x1b[4;1Hfive\x1b[1;3H\x1b[1J"},
      {"box characters and LF alone", "\xC9\xCD\xCD\xBB\n\xC8\xCD\xCD\xBC\r\n\xB0\xB1\xB2\xDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::writeFile("peer.ans", c.bytes);
    const std::vector<BulletinRow> want = pyteCells("peer.ans", kBulletinScreenRows);
    // The peer must deliver a full screen. With an empty answer the loop below would compare
    // nothing and the case would pass.
    ASSERT_EQ(want.size(), static_cast<size_t>(kBulletinScreenRows));
    const BulletinPicture pic = DECODEBULLETIN(c.bytes, 'A');
    // The picture may be shorter than the screen, since it ends at the last row written to, but a
    // longer one could not be compared in full.
    ASSERT_LE(pic.rows.size(), want.size());
    // The loop runs over the peer's rows, so rows the picture lacks are compared too and must
    // match what pyte shows there.
    for (size_t r = 0; r < want.size(); ++r)
      EXPECT_EQ(rowOf(pic, r), want[r]) << "row " << r << "\nshown:\n"
                                        << describe(rowOf(pic, r)) << "\npyte:\n"
                                        << describe(want[r]);
  }
}

// Runs a shell command and copies its output into the test's own, indented, so that a failing tool
// explains itself. The result is the raw status from system, of which only zero, for success, is
// meaningful to the callers.
int run(const std::string& command) {
  int rc = std::system((command + " > peer.log 2>&1").c_str());
  std::ifstream log("peer.log");
  std::string line;
  while (std::getline(log, line)) std::printf("  %s\n", line.c_str());
  return rc;
}

// Builds a bulletin of two items in memory with the given layout and dialect. The dialect is set
// in the global options and stays set after the return. The second item reuses the job with a new
// title, so the bytes also show how one item follows another.
std::string bulletin(LayoutBody body, char codes) {
  BoardOptions.Codes = codes;
  EXPORTJOB job;
  job.Item = {0, 0, "New files online", "16:30:57", "December 3, 1988"};
  job.ItemText = "Two new areas are open.\nEnjoy.\n";
  BulletinText out;
  body(job, out, nullptr);
  job.Item.Title = "Second item";
  body(job, out, nullptr);
  return out.bytes();
}

// Cells of the exported bulletins that hold a letter or a box character,
// spread over the first two items, with the colours the decoder gives them.
TEST(BulletinDecodePeers, AnsiloveShowsTheDecodedColoursAtChosenCells) {
  if (std::system("command -v ansilove > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ansilove";
  kvtest::TempDir dir;
  // The defaults are loaded before the names and colours, which would otherwise be overwritten.
  DEFAULTOPTIONS();
  std::strcpy(BoardOptions.Bbs_Name, "Your BBS");
  std::strcpy(BoardOptions.Sysop_Name, "Your Name");
  // Colours without blink, which the renderers show in different ways.
  const uint8_t simple[6] = {0x4F, 0x0E, 0x0B, 0x02, 0x1E, 0x05};
  // This layout has seven colour slots where the others have six, so it needs an array of its own.
  const uint8_t paper[7] = {0x4F, 0x0E, 0x0B, 0x02, 0x20, 0x70, 0x71};
  std::memcpy(BoardOptions.Simple_Clr, simple, sizeof simple);
  std::memcpy(BoardOptions.Header_Clr, simple, sizeof simple);
  std::memcpy(BoardOptions.Paper_Clr, paper, sizeof paper);
  struct Layout {
    const char* name;
    LayoutBody body;
  };
  for (const Layout& l : {Layout{"simple", SIMPLEBODY}, Layout{"paper", PAPERBODY},
                          Layout{"header", HEADERBODY}}) {
    SCOPED_TRACE(l.name);
    // The same items are written in both dialects, so any difference between the two pictures
    // comes from the codes and not from the text.
    const std::string ansi = bulletin(l.body, 'A');
    const std::string pcb = bulletin(l.body, 'P');
    kvtest::writeFile("NEWS.ANS", ansi);
    kvtest::writeFile("NEWS.PCB", pcb);
    ASSERT_EQ(run("ansilove -o ansi.png NEWS.ANS"), 0);
    ASSERT_EQ(run("ansilove -t pcb -o pcb.png NEWS.PCB"), 0);

    const BulletinPicture a = DECODEBULLETIN(ansi, 'A');
    const BulletinPicture p = DECODEBULLETIN(pcb, 'P');
    // Equal pictures let one list of cells, taken from the first, serve for both images.
    ASSERT_EQ(a.rows, p.rows);
    // Every fifth letter or box cell of the rows, which covers every
    // colour of the layout.
    std::ofstream cases("cases");
    int chosen = 0, seen = 0;
    for (size_t r = 0; r < a.rows.size(); ++r)
      for (size_t c = 0; c < a.rows[r].size(); ++c) {
        const BulletinCell& cell = a.rows[r][c];
        const bool ink = (cell.glyph >= 'A' && cell.glyph <= 'Z') ||
                         (cell.glyph >= 'a' && cell.glyph <= 'z') || cell.glyph == 0xB3 ||
                         cell.glyph == 0xCD;
        // A glyph in the colour of its background cannot be seen, so it is passed over; 0x11 would
        // be such a cell. The counter comes last in the condition and so advances for usable cells
        // alone, which picks numbers 0, 5, 10 and so on.
        if (!ink || (cell.attr & 0x0F) == ((cell.attr >> 4) & 0x07) || seen++ % 5 != 0) continue;
        // Each line holds row, column, foreground and background. A cell with attribute 0x4F is
        // written with the colours 15 and 4.
        cases << r << ' ' << c << ' ' << (cell.attr & 15) << ' ' << ((cell.attr >> 4) & 7) << '\n';
        ++chosen;
      }
    // Closing flushes the list to disk before the script reads it.
    cases.close();
    // Guards against a check of almost nothing. Taking every fifth cell, more than 40 chosen means
    // at least 201 usable ones.
    EXPECT_GT(chosen, 40);
    // The script gets the list and both images, and a status of zero stands for agreement on all
    // the cells.
    EXPECT_EQ(run(std::string("/usr/bin/python3 ") + KV_SOURCE_DIR +
                  "/tests/export/ansilove_cells.py cases ansi.png pcb.png"),
              0);
  }
}

}  // namespace
}  // namespace kvexport
