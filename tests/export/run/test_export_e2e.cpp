// The whole road: kvintake imports news files, korvelan exports the
// conference through its menus in a terminal, and the bulletin files are
// exactly what the Simple layout defines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/conf_table.h"
#include "settings/options.h"
#include "tests/export/simple_expect.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace kvexport {
namespace {

// One item serves twice: as the text written for kvintake and as the entry expected in the
// bulletins, so input and expectation cannot drift apart.
struct NewsFile {
  const char* name;
  ExpectItem item;
};

std::string fileText(const std::string& path) {
  kvtest::Bytes b = kvtest::readFile(path);
  return std::string(b.begin(), b.end());
}

TEST(ExportEndToEnd, ImportedNewsReachTheBulletinFiles) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("bulletins", 0777), 0);

  DEFAULTOPTIONS();
  std::strcpy(BoardOptions.Bbs_Name, "Harbour Lights BBS");
  std::strcpy(BoardOptions.Sysop_Name, "Ann Keeper");
  // Both programs run as separate processes, so settings held in this one's memory reach them only
  // through the disk.
  EXPECT_TRUE(WRITEOPTIONS());

  kvconf::addConfs({kvconf::harbourNews(3, "bulletins/")});

  // One file of another conference, and sequence numbers whose text order
  // differs from their numeric order.
  const NewsFile files[] = {
      {"3-9.nws", {"Ferry timetable", "08:15", "May 2, 1993", {"Boats leave hourly."}}},
      {"3-10.nws", {"New file area", "12:00", "May 3, 1993", {"Uploads welcome.", "", "Thanks."}}},
      {"3-11.nws", {"Empty notice", "18:45", "May 4, 1993", {}}},
      {"4-12.nws", {"Other conference", "10:00", "May 5, 1993", {"Not here."}}},
  };
  // Title, time and date take one line each, then the body; "Empty notice" has no body, so its
  // file ends after the date.
  for (const NewsFile& f : files) {
    std::string text = f.item.title + "\r\n" + f.item.time + "\r\n" + f.item.date + "\r\n";
    for (const std::string& l : f.item.lines) text += l + "\r\n";
    kvtest::writeFile(f.name, text);
  }
  const std::string intake = "cd " + kvtest::shellQuote(dir.path()) + " && " +
                             kvtest::shellQuote(kvtest::binPath("kvintake"));
  // The && makes a failed cd count as a failure too, not just a failing kvintake.
  ASSERT_EQ(std::system(intake.c_str()), 0);

  // Old contents make the final comparison fail if the export appends to a bulletin or leaves it
  // untouched.
  kvtest::writeFile("bulletins/HNEWSA", std::string("stale colour bulletin"));
  kvtest::writeFile("bulletins/HNEWS", std::string("stale plain bulletin"));
  {
    kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("Export"));
    t.sendKeys({"x"});
    ASSERT_TRUE(t.waitForText("Harbour News"));
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText("News Export Select"));
    ASSERT_TRUE(t.waitForText("Ferry timetable"));
    // No marks are changed first, so the items go out as the window offers them.
    t.sendKeys({"F10"});
    ASSERT_TRUE(t.waitForTextGone("News Export Select"));
    t.sendKeys({"M-x"});
    // Waiting for the exit ensures korvelan has finished before its bulletins are read.
    EXPECT_EQ(t.waitForExit(), 0);
  }

  ExpectBoard board;
  board.bbsName = "Harbour Lights BBS";
  board.issuer = "Ann Keeper";
  // By number the order is 11, 10, 9; descending text order would give 9, 11, 10. files[3] is left
  // out, so a leak from conference 4 breaks the equality.
  const std::vector<ExpectItem> newestFirst = {files[2].item, files[1].item, files[0].item};
  EXPECT_EQ(fileText("bulletins/HNEWS"), expectPlain(board, newestFirst));
  EXPECT_EQ(fileText("bulletins/HNEWSA"), expectColour(board, newestFirst));
}

}  // namespace
}  // namespace kvexport
