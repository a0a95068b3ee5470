// The Include flags an export leaves in the whole news table, beyond the
// conference it exports: every record the index names ends included, the
// others keep what they had, and the bulletin holds what the index order
// gives, whichever conference an abandoned export had left items out of.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "export/run/export_news.h"
#include "screen/platform/keys.h"
#include "tests/export/export_fixture.h"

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
  ASSERT_EQ(TFDWRITE(news.dbf, 6, &news.rec), 0);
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

}  // namespace
}  // namespace kvexport
