// Edit over a news index that cannot be read ends as a database failure;
// an index that merely holds nothing of the conference still says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "news/edit_news.h"
#include "tests/news/test_create_news_board.h"

namespace kvnews {
namespace {

class EditDamagedIndex : public NewsBoard {
 protected:
  void SetUp() override {
    NewsBoard::SetUp();
    // Every index state below is tried on conference 3, so it has to exist before Edit is called.
    addConference(3, "   4");
  }
};

// Header kept, every node gone.
void cutIndexToHeader() { ASSERT_EQ(::truncate("NEWSTEXT.ndx", 512), 0); }

TEST_F(EditDamagedIndex, FailureOrMessageByWhatTheIndexHolds) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    bool fatal;
  };
  const Case cases[] = {
      {"nodes lost",
       [this] {
         addItem(3, 1, "First", {"one"});
         addItem(3, 2, "Second", {"two"});
         cutIndexToHeader();
       },
       true},
      {"index empty", [this] {
         const int32_t r = addItem(3, 1, "Gone", {"x"});
         NewsTable news;
         ASSERT_EQ(OPENNEWSTEXT(news, recordFatal), 0);
         char key[9];
         NEWSKEY("   3", "   1", key);
         // Deleting the only key leaves a readable index without entries, while the record itself
         // stays in the table. TFIFIRST returning 0 confirms that no first key is left.
         ASSERT_NE(TFIDELKEY(news.ndx, key, r), -1);
         char first[16] = {};
         ASSERT_EQ(TFIFIRST(news.ndx, first), 0);
         ASSERT_EQ(CLOSENEWSTEXT(news), 0);
       },
       false},
      {"only earlier conferences",
       [this] { addItem(2, 1, "Before", {"b"}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case works in a directory of its own, so conference 3 must be added again here. The
    // lists on the fixture are cleared too, or messages of one case would count in the next.
    kvtest::TempDir caseDir;
    fatals.clear();
    idleScreens.clear();
    addConference(3, "   4");
    c.setup();
    // Taken after the setup, so the damage done there belongs to the expected bytes and only a
    // write by Edit itself can make a difference.
    const std::vector<kvtest::Bytes> before = dataFiles();
    script({});
    EDITNEWS(3, recordFatal);
    backend.setIdle(nullptr);
    EXPECT_EQ(dataFiles(), before);
    if (c.fatal) {
      EXPECT_EQ(fatals, std::vector<std::string>{MSG_NEWS_INDEX_OPEN});
      EXPECT_FALSE(shownOnIdle(MSG_NO_NEWS_TO_EDIT));
    } else {
      EXPECT_TRUE(fatals.empty());
      EXPECT_TRUE(shownOnIdle(MSG_NO_NEWS_TO_EDIT));
    }
    EXPECT_EQ(kvtest::openHandles(), 0);
  }
}

// Through the program's own fatal routine: the log line and exit code.
TEST_F(EditDamagedIndex, FatalRoutineLogsTheIndexFailure) {
  GTEST_FLAG_SET(death_test_style, "fast");
  addItem(3, 1, "First", {"one"});
  cutIndexToHeader();
  // The exit happens in a child process sharing this directory, so the parent can read the log it
  // leaves. The empty pattern accepts whatever stderr holds.
  EXPECT_EXIT(EDITNEWS(3), testing::ExitedWithCode(1), "");
  const auto log = kvtest::readFile("database.err");
  EXPECT_EQ(std::string(log.begin(), log.end()),
            std::string(MSG_NEWS_INDEX_OPEN) + " TFile Error " + std::to_string(TFE_NODE_READ) +
                "\r\n");
}

}  // namespace
}  // namespace kvnews
