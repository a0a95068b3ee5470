// Korvelan left on the export's selection window holds no lock: kvintake
// and the batch export run to completion meanwhile; when the operator ends
// the window, the export stores what was marked, or, when the conference's
// items changed meanwhile, says so and shows them again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "news/news_table.h"
#include "settings/conf_table.h"
#include "settings/options.h"
#include "tests/kvintake/stored_items.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

using kvtest::shellQuote;

std::string fileText(const std::string& path) {
  kvtest::Bytes b = kvtest::readFile(path);
  return std::string(b.begin(), b.end());
}

// Conference 3 with items 1 and 2, conference 4 with none.
void board() {
  ASSERT_EQ(::mkdir("bulletins", 0777), 0);
  ASSERT_EQ(::mkdir("other", 0777), 0);
  DEFAULTOPTIONS();
  EXPECT_TRUE(WRITEOPTIONS());
  ConfRec other = kvconf::harbourNews(4, "other/");
  std::strcpy(other.Conf_Nm, "Other News");
  kvconf::addConfs({kvconf::harbourNews(3, "bulletins/"), other});
  kvtest::writeFile("3-1.nws", std::string("Ferry timetable\n08:15\nMay 2\nBoats leave hourly.\n"));
  kvtest::writeFile("3-2.nws", std::string("Harbour closed\n09:00\nMay 3\nStorm warning.\n"));
}

// kvintake over the current directory, its files moved out once stored.
kvtest::RunResult intake(const std::string& dir) {
  ::mkdir((dir + "/done").c_str(), 0755);
  return kvtest::runCommand("cd " + shellQuote(dir) + " && " +
                            shellQuote(kvtest::binPath("kvintake")) + " --done-dir done");
}

// The window open on conference 3.
void openSelection(kvtest::TmuxSession& t) {
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText("Export"));
  t.sendKeys({"x"});
  ASSERT_TRUE(t.waitForText("Harbour News"));
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("News Export Select"));
}

// The action shown before an item's title in the window.
std::string actionOf(const kvtest::TmuxSession& t, const std::string& title) {
  for (const std::string& row : t.capture()) {
    const size_t at = row.find(title);
    if (at != std::string::npos && at >= 2) return row.substr(at - 2, 1);
  }
  return "<not shown>";
}

TEST(ExportLock, BatchProgramsRunToCompletionWhileTheWindowIsOpen) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  board();
  ASSERT_EQ(intake(dir.path()).code, 0);

  kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
  openSelection(t);

  // The night's work while the operator is away: an import into another
  // conference and the batch export of every conference.
  kvtest::writeFile("4-1.nws", std::string("Other item\n10:00\nMay 4\nElsewhere.\n"));
  const kvtest::RunResult in = intake(dir.path());
  EXPECT_EQ(in.code, 0) << in.err;
  const kvtest::RunResult all = kvtest::runCommand(
      "cd " + shellQuote(dir.path()) + " && " + shellQuote(kvtest::binPath("korvelan")) +
      " --export all");
  EXPECT_EQ(all.code, 0) << all.err;
  EXPECT_NE(fileText("bulletins/HNEWS").find("Harbour closed"), std::string::npos);
  EXPECT_NE(fileText("other/HNEWS").find("Other item"), std::string::npos);

  // The operator comes back, ignores item 2 and exports: stored at once.
  t.sendKeys({"Down", "i", "F10"});
  ASSERT_TRUE(t.waitForTextGone("News Export Select"));
  EXPECT_FALSE(t.waitForText("changed meanwhile", 300));
  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
  const std::string bulletin = fileText("bulletins/HNEWS");
  EXPECT_NE(bulletin.find("Ferry timetable"), std::string::npos);
  EXPECT_EQ(bulletin.find("Harbour closed"), std::string::npos);
  const kvtest::Stored s = kvtest::readBack();
  EXPECT_EQ(s.items.size(), 3u);
  EXPECT_EQ(s.keys, kvtest::keysOf(s));
}

TEST(ExportLock, ItemsChangedMeanwhileAreShownAgainWithTheMarksKept) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  board();
  ASSERT_EQ(intake(dir.path()).code, 0);

  kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
  openSelection(t);
  t.sendKeys({"i"});  // item 1 ignored
  kvtest::writeFile("3-3.nws", std::string("Ferry back\n11:00\nMay 5\nBoats again.\n"));
  ASSERT_EQ(intake(dir.path()).code, 0);

  t.sendKeys({"F10"});
  ASSERT_TRUE(t.waitForText("The items were changed meanwhile: shown again"));
  EXPECT_FALSE(kvtest::fileExists("bulletins/HNEWS"));  // nothing stored yet
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForText("Ferry back"));
  ASSERT_TRUE(t.waitForText("News Export Select"));
  // The mark made before stays with item 1; the new item comes as "A".
  EXPECT_EQ(actionOf(t, "Ferry timetable"), "I");
  EXPECT_EQ(actionOf(t, "Harbour closed"), "A");
  EXPECT_EQ(actionOf(t, "Ferry back"), "A");
  t.sendKeys({"F10"});
  ASSERT_TRUE(t.waitForTextGone("News Export Select"));
  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
  const std::string bulletin = fileText("bulletins/HNEWS");
  EXPECT_EQ(bulletin.find("Ferry timetable"), std::string::npos);
  EXPECT_NE(bulletin.find("Harbour closed"), std::string::npos);
  EXPECT_NE(bulletin.find("Ferry back"), std::string::npos);
}

}  // namespace
