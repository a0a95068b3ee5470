// Export over a news index that cannot be read ends as a database failure
// before anything is marked or written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "db/tferr.h"
#include "export/run/export_news.h"
#include "tests/export/export_fixture.h"

namespace kvexport {
namespace {

class ExportDamagedIndex : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
    addConference(conference(1));
    addConference(conference(2));
  }
};

TEST_F(ExportDamagedIndex, LostNodesEndFatallyAndChangeNothing) {
  GTEST_FLAG_SET(death_test_style, "fast");
  addItems({{2, 1, "One", {"text one"}}, {2, 2, "Two", {"text two"}}});
  // Header kept, every node gone.
  ASSERT_EQ(::truncate("NEWSTEXT.ndx", 512), 0);
  kvtest::writeFile("out/NEWS", std::string("old"));
  const auto dbf = kvtest::readFile("NEWSTEXT.dbf");
  EXPECT_EXIT(EXPORTNEWS(2), testing::ExitedWithCode(1), "");
  const auto log = kvtest::readFile("database.err");
  EXPECT_EQ(std::string(log.begin(), log.end()),
            std::string(MSG_NEWS_INDEX_OPEN) + " TFile Error " + std::to_string(TFE_NODE_READ) +
                "\r\n");
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), dbf);
  EXPECT_EQ(fileText("out/NEWS"), "old");
}

// An index that is whole but holds nothing of the conference is no failure.
TEST_F(ExportDamagedIndex, EmptyIndexStillGivesTheMessage) {
  addItems({{2, 1, "Gone", {"x"}}});
  ASSERT_EQ(OPENNEWSTEXT(news, failOnFatal), 0);
  char key[9];
  NEWSKEY("   2", "   1", key);
  ASSERT_NE(TFIDELKEY(news.ndx, key, 1), -1);
  char first[16] = {};
  ASSERT_EQ(TFIFIRST(news.ndx, first), 0);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  runExport(2, {});
  ASSERT_FALSE(idleScreens.empty());
  EXPECT_TRUE(onScreen(idleScreens[0], "No news to export for selected conference"));
  EXPECT_FALSE(kvtest::fileExists("database.err"));
}

}  // namespace
}  // namespace kvexport
