// The newest items only: the limits file read, and the export writing the
// newest N items, or those of the last D days, into the bulletins, the page
// and the feed of every layout, while every item stays stored and included.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "export/run/export_news.h"
#include "export/run/newest_items.h"
#include "news/date_time_text.h"
#include "settings/news_limit.h"
#include "settings/web_option.h"
#include "tests/export/export_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace kvexport {
namespace {

struct LimitCase {
  const char* what;
  const char* file;  // nullptr: no file
  int conf;
  bool ok;
  NewsLimit limit;
  const char* error;
};

TEST(NewsLimitFile, LinesAreReadOrNamedWithTheirFault) {
  const LimitCase cases[] = {
      {"no file", nullptr, 7, true, {}, ""},
      {"the board's", "all N 20\r\n", 7, true, {NewsLimit::Newest, 20}, ""},
      {"the conference's over the board's", "all N 20\n7 d 30\n", 7, true, {NewsLimit::Days, 30}, ""},
      {"another conference's is not this one's", "all n 20\n8 D 30\n", 7, true,
       {NewsLimit::Newest, 20}, ""},
      {"off over the board's", "ALL N 20\n  7\toff  \n", 7, true, {}, ""},
      {"a later line wins, comments and empty lines say nothing",
       "# the board\n\nall N 5\nall D 2\n", 3, true, {NewsLimit::Days, 2}, ""},
      {"a number that is not one", "all N 2x\n", 7, false, {},
       "KORVELAN.LIM line 1: not N count, D days or off; mend or remove it"},
      {"zero days", "all N 3\nall D 0\n", 7, false, {},
       "KORVELAN.LIM line 2: not N count, D days or off; mend or remove it"},
      {"no conference", "seven N 3\n", 7, false, {},
       "KORVELAN.LIM line 1: \"seven\" is no conference or all; mend or remove it"},
      {"a word too many", "7 off now\n", 7, false, {},
       "KORVELAN.LIM line 1: not N count, D days or off; mend or remove it"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir dir;
    if (c.file) kvtest::writeFile("KORVELAN.LIM", std::string(c.file));
    NewsLimit limit{NewsLimit::Newest, 99};
    std::string error;
    EXPECT_EQ(NEWSLIMITFOR(c.conf, limit, error), c.ok);
    EXPECT_EQ(error, c.error);
    if (c.ok) {
      EXPECT_EQ(limit, c.limit);
    }
  }
  // The name in another letter case, as brought from DOS.
  kvtest::TempDir dir;
  kvtest::writeFile("korvelan.lim", std::string("all N 4\n"));
  NewsLimit limit;
  std::string error;
  ASSERT_TRUE(NEWSLIMITFOR(1, limit, error));
  EXPECT_EQ(limit, (NewsLimit{NewsLimit::Newest, 4}));
}

// A fifo nobody writes to, or a directory, under the name: refused at once
// (opening a fifo for reading waits for a writer), the file named.
TEST(NewsLimitFile, NoRegularFileIsRefusedWithoutWaiting) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "directory");
    kvtest::TempDir dir;
    ASSERT_EQ(fifo ? ::mkfifo("KORVELAN.LIM", 0600) : ::mkdir("KORVELAN.LIM", 0700), 0);
    NewsLimit limit;
    std::string error;
    EXPECT_FALSE(NEWSLIMITFOR(1, limit, error));
    EXPECT_EQ(error,
              "Cannot read KORVELAN.LIM: not a regular file; remove it and write the limits again");
  }
}

TEST(DayNumber, CountsCalendarDays) {
  EXPECT_EQ(DAYNUMBER(1970, 1, 1), 0);
  EXPECT_EQ(DAYNUMBER(2000, 3, 1) - DAYNUMBER(2000, 2, 28), 2);  // a leap day
  EXPECT_EQ(DAYNUMBER(1900, 3, 1) - DAYNUMBER(1900, 2, 28), 1);  // none
  EXPECT_EQ(DAYNUMBER(2027, 1, 4) - DAYNUMBER(2026, 12, 31), 4);
  EXPECT_EQ(DAYNUMBER(1969, 12, 31), -1);
}

// The date text of the day `back` days before today, in the board's format.
std::string daysAgo(int back) {
  const NewsMoment now = NEWSNOW();
  std::tm noon{};
  noon.tm_year = now.year - 1900;
  noon.tm_mon = now.month - 1;
  noon.tm_mday = now.day - back;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  std::mktime(&noon);
  return DATETEXTOF(BoardOptions.Date_Fmt,
                    NewsMoment{noon.tm_year + 1900, noon.tm_mon + 1, noon.tm_mday, 12, 0, 0, 0});
}

class NewestExport : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
    BoardOptions.Codes = 'A';
    ASSERT_TRUE(WRITEWEBOPTION(true));
  }

  // Items 1 to 6 of conference 7: item 6 dated today, 5 yesterday, 4 two
  // days back, 3 three, 2 ten; item 1's date is no date.
  void board(char format) {
    Conference c = conference(7);
    c.format = format;
    c.ascii = "NEWS.ASC";
    c.ansi = "NEWS.ANS";
    addConference(c);
    std::vector<Item> items = numbered(7, 1, 6);
    const int back[] = {-1, 10, 3, 2, 1, 0};
    for (int i = 0; i < 6; ++i) items[static_cast<size_t>(i)].date = back[i] < 0 ? "someday" : daysAgo(back[i]);
    addItems(items);
    // Another conference's items are never counted.
    Conference other = conference(8);
    other.ascii = "OTHER.ASC";
    other.ansi = "OTHER.ANS";
    addConference(other);
    addItems(numbered(8, 1, 3));
  }

  // Which of items 1 to 6 a file shows, by their texts.
  static std::set<int> shown(const std::string& file) {
    const std::string text = fileText(file);
    std::set<int> in;
    for (int s = 1; s <= 6; ++s)
      if (text.find("Text of " + std::to_string(s)) != std::string::npos) in.insert(s);
    return in;
  }
};

struct NewestCase {
  const char* what;
  const char* file;
  std::set<int> items;
};

TEST_F(NewestExport, NewestAndDaysInEveryLayoutBulletinPageAndFeed) {
  const NewestCase cases[] = {
      {"no limits file", nullptr, {1, 2, 3, 4, 5, 6}},
      {"the board's newest 2", "all N 2\r\n", {5, 6}},
      {"more than there are", "all N 60\n", {1, 2, 3, 4, 5, 6}},
      {"the conference's 3 days over the board's newest 2", "all N 2\n7 D 3\n", {1, 4, 5, 6}},
      {"today only", "7 D 1\n", {1, 6}},
      {"the conference's off over the board's", "all N 2\n7 off\n", {1, 2, 3, 4, 5, 6}},
      {"another conference's limit", "8 N 1\n", {1, 2, 3, 4, 5, 6}},
  };
  for (const char format : {'1', '2', '3'}) {
    SCOPED_TRACE(std::string("layout ") + format);
    ASSERT_EQ(std::system("rm -rf out/* NEWSTEXT.* KORVELAN.dbf KORVELAN.ndx KORVELAN.LIM"), 0);
    board(format);
    std::vector<kvtest::Bytes> unlimited;
    for (const NewestCase& c : cases) {
      SCOPED_TRACE(c.what);
      ::unlink("KORVELAN.LIM");
      if (c.file) kvtest::writeFile("KORVELAN.LIM", std::string(c.file));
      const ExportOutcome out = EXPORTCONF(7, ExportChoice::All);
      ASSERT_EQ(out.end, ExportEnd::Written) << out.message;
      EXPECT_EQ(out.items, static_cast<int>(c.items.size()));
      for (const char* f : {"out/NEWS.ASC", "out/NEWS.ANS", "out/NEWS.HTML", "out/NEWS.XML"})
        EXPECT_EQ(shown(f), c.items) << f;
      // Every item stays stored and included.
      const std::vector<Stored> s = stored(7);
      ASSERT_EQ(s.size(), 6u);
      for (const Stored& i : s) EXPECT_TRUE(i.include) << i.title;
      // Without a limit the files are byte for byte those of a board that
      // never had the file.
      std::vector<kvtest::Bytes> now;
      for (const char* f : {"out/NEWS.ASC", "out/NEWS.ANS"}) now.push_back(kvtest::readFile(f));
      if (!c.file) unlimited = now;
      if (c.items.size() == 6) {
        EXPECT_EQ(now, unlimited);
      }
    }
  }
}

// A limits file with a fault stops every export before anything is
// touched, and says where the fault is.
TEST_F(NewestExport, AFaultyLimitsFileStopsTheExportAndNamesTheLine) {
  board('1');
  ASSERT_EQ(EXPORTCONF(7, ExportChoice::All).end, ExportEnd::Written);
  const kvtest::Bytes before = kvtest::readFile("out/NEWS.ASC");
  kvtest::writeFile("KORVELAN.LIM", std::string("all N 2\n7 N lots\n"));
  const ExportOutcome out = EXPORTCONF(7, ExportChoice::All);
  EXPECT_EQ(out.end, ExportEnd::BadLimit);
  EXPECT_EQ(out.message, "KORVELAN.LIM line 2: not N count, D days or off; mend or remove it");
  EXPECT_EQ(kvtest::readFile("out/NEWS.ASC"), before);
}

}  // namespace
}  // namespace kvexport
