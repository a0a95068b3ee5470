// Two programs at once: kvintake started while Korvelan's export holds the
// news files waits, gives up with its message and exit code 3, and touches
// nothing; once the export is done a new run imports the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/conf_table.h"
#include "settings/options.h"
#include "tests/kvintake/stored_items.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

std::string fileText(const std::string& path) {
  kvtest::Bytes b = kvtest::readFile(path);
  return std::string(b.begin(), b.end());
}

void oneConference() {
  DEFAULTOPTIONS();
  WRITEOPTIONS();
  kvconf::addConfs({kvconf::harbourNews(3, "bulletins/")});
}

// Returns the exit code of kvintake, or -1 when the shell did not exit normally. The cd comes
// first, so .kv_err lands in the given directory, and each run overwrites the message of the one
// before.
int runIntake(const std::string& dir) {
  const std::string cmd = "cd " + kvtest::shellQuote(dir) + " && " +
                          kvtest::shellQuote(kvtest::binPath("kvintake")) + " 2>.kv_err";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ExportLock, KvintakeWaitsForTheExportThenGivesUpTouchingNothing) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("bulletins", 0777), 0);
  oneConference();
  kvtest::writeFile("3-1.nws", std::string("Ferry timetable\n08:15\nMay 2\nBoats leave hourly.\n"));
  ASSERT_EQ(runIntake(dir.path()), 0);
  // With the first file gone, later runs find just 3-2.nws to import, so the final count of two
  // items means one from each file.
  ASSERT_EQ(::unlink("3-1.nws"), 0);
  kvtest::writeFile("3-2.nws", std::string("Second item\n09:00\nMay 3\nMore boats.\n"));

  kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText("Export"));
  t.sendKeys({"x"});
  ASSERT_TRUE(t.waitForText("Harbour News"));
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("News Export Select"));  // the export's session is open here

  // Both files are copied while the export has them open, to be compared byte for byte after the
  // refused run.
  const kvtest::Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
  const kvtest::Bytes ndx = kvtest::readFile("NEWSTEXT.ndx");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runIntake(dir.path()), 3);
  // The lower bound shows that kvintake kept waiting before it gave up, rather than failing at the
  // first attempt.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(fileText(".kv_err"), "kvintake: the news files are in use by another program\n");
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), dbf);
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.ndx"), ndx);

  // The order matters: F10 finishes the export, the wait keeps M-x from reaching the selection
  // screen, and the exit is awaited so that korvelan no longer holds the files when kvintake runs
  // again.
  t.sendKeys({"F10"});
  ASSERT_TRUE(t.waitForTextGone("News Export Select"));
  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_NE(fileText("bulletins/HNEWS").find("Ferry timetable"), std::string::npos);

  EXPECT_EQ(runIntake(dir.path()), 0);
  // The refused run left 3-2.nws in place, so this run could still import it as the second item.
  // The index must also agree with the keys worked out from the stored items.
  const kvtest::Stored s = kvtest::readBack();
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.keys, kvtest::keysOf(s));
  EXPECT_NE(s.items[1].title.find("Second item"), std::string::npos);
}
