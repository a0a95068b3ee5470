// The Include flags an export leaves in the whole news table, beyond the
// conference it exports: every record the index names ends included, the
// others keep what they had, and the bulletin holds what the index order
// gives, whichever conference an abandoned export had left items out of.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "export/run/export_news.h"
#include "news/news_summary.h"
#include "screen/platform/keys.h"
#include "tests/export/export_fixture.h"
#include "tests/support/crash_run.h"
#include "tests/support/tmux_session.h"

namespace kvexport {
namespace {

namespace key = scr::key;

// The stored records of NEWSTEXT.dbf, each with its flag byte.
std::vector<std::string> storedRecords() {
  const kvtest::Bytes b = kvtest::readFile("NEWSTEXT.dbf");
  const size_t hdr = b[8] + 256u * b[9], len = b[10] + 256u * b[11];
  std::vector<std::string> out;
  for (size_t at = hdr; at + len <= b.size(); at += len)
    out.emplace_back(reinterpret_cast<const char*>(b.data()) + at, len);
  return out;
}

constexpr size_t kInclude = 90;  // the Include byte of a stored record

class ExportInclude : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
  }

  void addConferences(std::initializer_list<int> numbers) {
    for (int n : numbers) {
      Conference c = conference(n);
      c.ascii = "NEWS" + std::to_string(n);
      c.ansi = "NEWSA" + std::to_string(n);
      addConference(c);
    }
  }

  // Moves record `recno`'s key from `from` to `to` ("" drops it).
  static void rekey(int32_t recno, const char* from, const char* to) {
    NewsTable news;
    ASSERT_EQ(OPENNEWSTEXT(news, failOnFatal), 0);
    ASSERT_NE(TFIDELKEY(news.ndx, from, recno), -1);
    if (*to) {
      ASSERT_EQ(TFIPUTKEY(news.ndx, to, recno), 0);
    }
    ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  }

  static std::vector<std::string> bulletin(int conf) {
    return subjects(fileText("out/NEWS" + std::to_string(conf)));
  }
};

// Conference 1 (records 1-20) exported and abandoned on its second page
// with item 1 left out; conferences 2 (21-23) and 3 (24-27) as imported,
// never exported. Record 25 is indexed under a key not its own, 26 has lost
// its key and 27 is deleted. Exporting conference 1 again or another one
// takes the mark back all the same.
TEST_F(ExportInclude, EveryIndexedRecordEndsIncludedWhicheverConferenceIsExported) {
  for (const int exported : {1, 2, 3}) {
    SCOPED_TRACE(exported);
    for (const char* f : {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx", "KORVELAN.dbf",
                          "KORVELAN.ndx"})
      std::remove(f);
    addConferences({1, 2, 3});
    addItems(numbered(1, 1, 20));
    addItems(numbered(2, 1, 3));
    addItems(numbered(3, 1, 4));
    rekey(25, "   3   2", "   3  99");
    rekey(26, "   3   3", "");
    ASSERT_EQ(OPENNEWSTEXT(news, failOnFatal), 0);
    REMOVENEWS(news, 27);
    ASSERT_EQ(CLOSENEWSTEXT(news), 0);

    backend.type("I");
    backend.addKey(key::PgDn);
    backend.addKey(key::Esc);
    runExport(1, {});
    const std::vector<std::string> before = storedRecords();
    ASSERT_EQ(before.size(), 27u);
    ASSERT_EQ(before[0][kInclude], 'F') << "left out by the abandoned export";
    ASSERT_EQ(before[1][kInclude], 'T');
    ASSERT_EQ(before[21][kInclude], 'F') << "as imported";

    const ExportOutcome out = EXPORTCONF(static_cast<int16_t>(exported), ExportChoice::All);
    ASSERT_EQ(out.end, ExportEnd::Written);
    const std::vector<std::string> after = storedRecords();
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < after.size(); ++r) {
      SCOPED_TRACE("record " + std::to_string(r + 1));
      std::string want = before[r];
      if (r + 1 != 26 && r + 1 != 27) want[kInclude] = 'T';
      EXPECT_EQ(after[r], want);
    }
    EXPECT_EQ(after[26][0], '*');

    // Item 1 of conference 1 is back; in conference 3 the walk meets record
    // 25 under its later key, and record 26 not at all.
    const std::vector<std::vector<std::string>> expected = {
        titlesNewestFirst(1, 20), titlesNewestFirst(1, 3), {"Item 2", "Item 1"}};
    EXPECT_EQ(bulletin(exported), expected[static_cast<size_t>(exported - 1)]);
  }
}

// An included record of the conference indexed under another conference's
// key is still written, where the index order puts it.
TEST_F(ExportInclude, ItemIndexedOutsideItsConferenceIsWrittenInIndexOrder) {
  addConferences({2, 3});
  addItems(numbered(2, 1, 3));
  addItems(numbered(3, 1, 2));
  addItems({{2, 9, "Stray", {"Out of place"}}});
  rekey(6, "   2   9", "   3   9");
  ASSERT_EQ(OPENNEWSTEXT(news, failOnFatal), 0);
  ASSERT_EQ(TFDREAD(news.dbf, 6, &news.rec), 0);
  news.rec.Incl = 1;
  ASSERT_EQ(TFDWRITE(news.dbf, 6, &news.rec, TF_LIVE), 0);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);

  const ExportOutcome out = EXPORTCONF(2, ExportChoice::All);
  ASSERT_EQ(out.end, ExportEnd::Written);
  EXPECT_EQ(out.items, 4);
  EXPECT_EQ(bulletin(2), (std::vector<std::string>{"Stray", "Item 3", "Item 2", "Item 1"}));
  for (const std::string& rec : storedRecords()) EXPECT_EQ(rec[kInclude], 'T');
}

// The index's order, not the table's, sets the bulletin's: record 1 keyed
// last, and record 2 under a second key of the conference, written twice.
TEST_F(ExportInclude, RecordsOutOfKeyOrderAndARecordUnderTwoKeysAreWrittenAsIndexed) {
  addConferences({1, 2});
  addItems(numbered(1, 1, 3));
  addItems(numbered(2, 1, 2));
  rekey(1, "   1   1", "   1   7");
  ASSERT_EQ(OPENNEWSTEXT(news, failOnFatal), 0);
  ASSERT_EQ(TFIPUTKEY(news.ndx, "   1   8", 2), 0);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);

  const ExportOutcome out = EXPORTCONF(1, ExportChoice::All);
  ASSERT_EQ(out.end, ExportEnd::Written);
  EXPECT_EQ(bulletin(1), (std::vector<std::string>{"Item 2", "Item 1", "Item 3", "Item 2"}));
  for (const std::string& rec : storedRecords()) EXPECT_EQ(rec[kInclude], 'T');
}

// Record `recno`'s Include byte as another tool would store it.
void storeInclude(int32_t recno, char value) {
  kvtest::Bytes b = kvtest::readFile("NEWSTEXT.dbf");
  const size_t hdr = b[8] + 256u * b[9], len = b[10] + 256u * b[11];
  b[hdr + static_cast<size_t>(recno - 1) * len + kInclude] = static_cast<uint8_t>(value);
  kvtest::writeFile("NEWSTEXT.dbf", b);
}

// An export kept the table's summary; the next one, which then reads only
// its conference's records, leaves the same table, index and bulletin as one
// that reads the whole table, whatever was changed in between (and kvintake
// keeps the summary for the items it stores). Conference 2
// is exported from records 1-4 (conference 1), 5-8 (2) and 9-12 (3); record
// 12 has no key and stays left out, which the summary carries until the
// index names it again.
TEST_F(ExportInclude, AfterTheSummaryTheSameAsAfterTheWholeRead) {
  const struct {
    const char* what;
    std::function<void()> between;
    bool applies;      // the summary still stands for the table
    char twelve = 'F';  // record 12's Include after the second export
  } cases[] = {
      {"nothing", [] {}, true},
      {"an item of conference 2 indexed under conference 3",
       [] { rekey(6, "   2   2", "   3   9"); }, true},
      {"an item of conference 2 without its key", [] { rekey(7, "   2   3", ""); }, true},
      {"record 12 given its key back",
       [] {
         NewsTable table;
         ASSERT_EQ(OPENNEWSTEXT(table, failOnFatal), 0);
         ASSERT_EQ(TFIPUTKEY(table.ndx, "   3   4", 12), 0);
         ASSERT_EQ(CLOSENEWSTEXT(table), 0);
       },
       true, 'T'},
      {"an item of conference 2 under a second key of conference 1",
       [] {
         NewsTable table;
         ASSERT_EQ(OPENNEWSTEXT(table, failOnFatal), 0);
         ASSERT_EQ(TFIPUTKEY(table.ndx, "   1   9", 5), 0);
         ASSERT_EQ(CLOSENEWSTEXT(table), 0);
       },
       true},
      {"items stored by kvintake, which keeps the summary",
       [] {
         kvtest::writeFile("1-7.nws", "Imported to 1\n10:00\nJan 1\nA line\n");
         kvtest::writeFile("3-8.nws", "Imported to 3\n10:00\nJan 1\nA line\n");
         ASSERT_EQ(kvtest::runFaulted({kvtest::binPath("kvintake")}, 0, 0).code, 0);
         std::remove("1-7.nws");
         std::remove("3-8.nws");
       },
       true},
      {"records left out by another tool",
       [] {
         storeInclude(2, 'F');
         storeInclude(8, 'F');
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string table[2], index[2], bulletins[2];
    for (const bool withSummary : {true, false}) {
      for (const char* f : {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx", "KORVELAN.dbf",
                            "KORVELAN.ndx"})
        std::remove(f);
      addConferences({1, 2, 3});
      addItems(numbered(1, 1, 4));
      addItems(numbered(2, 1, 4));
      addItems(numbered(3, 1, 4));
      rekey(12, "   3   4", "");
      ASSERT_EQ(EXPORTCONF(2, ExportChoice::All).end, ExportEnd::Written);
      NewsSummary kept;
      if (!NEWSSUMMARYFOR(kept)) GTEST_SKIP() << "this file system keeps no attributes";
      EXPECT_EQ(kept.excluded, std::vector<int32_t>{12});
      c.between();
      if (!withSummary) {
        ASSERT_EQ(::removexattr("NEWSTEXT.ndx", "user.korvelan.summary"), 0);
      }
      EXPECT_EQ(NEWSSUMMARYFOR(kept), withSummary && c.applies);
      ASSERT_EQ(EXPORTCONF(2, ExportChoice::All).end, ExportEnd::Written);
      const kvtest::Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
      const kvtest::Bytes ndx = kvtest::readFile("NEWSTEXT.ndx");
      table[withSummary] = std::string(dbf.begin(), dbf.end());
      index[withSummary] = std::string(ndx.begin(), ndx.end());
      bulletins[withSummary] = fileText("out/NEWS2") + fileText("out/NEWSA2");
    }
    EXPECT_EQ(table[1], table[0]);
    EXPECT_EQ(index[1], index[0]);
    EXPECT_EQ(bulletins[1], bulletins[0]);
    EXPECT_FALSE(bulletins[1].empty());
    const std::vector<std::string> records = storedRecords();
    ASSERT_GE(records.size(), 12u);
    for (size_t r = 0; r < records.size(); ++r)
      EXPECT_EQ(records[r][kInclude], r + 1 == 12 ? c.twelve : 'T') << "record " << r + 1;
  }
}

}  // namespace
}  // namespace kvexport
