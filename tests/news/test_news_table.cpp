/*
 * Checks the news table from its fixed-width number texts and index keys up to creating, opening,
 * walking and removing items. The table tests each work in a temporary directory, where store
 * writes an item as memo, key and record, and walk reads a conference back through the index.
 * Failure texts go through record into the shared messages list, which tests that check it clear
 * first. Handles are closed before files are read, changed or renamed from outside, and a later
 * open shows what really reached the disk.
 */
#include "news/news_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/tfile.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

// Shared by all tests in this program part, and record only appends. A test that compares the
// whole list must clear it first, as earlier texts would otherwise still be in it.
std::vector<std::string> messages;
void record(const char* message) { messages.emplace_back(message); }

// Stores one item the way Korvelan's Create does; returns its record number.
int32_t store(NewsTable& news, int conf, int seq, const char* title, const char* text) {
  // The record buffer in news is reused for every item and also filled by walks, so it is cleared
  // to keep bytes of an earlier item out of this one.
  std::memset(&news.rec, 0, sizeof news.rec);
  NUMTEXT4(conf, news.rec.ConfNr);
  NUMTEXT4(seq, news.rec.SeqNr);
  std::snprintf(news.rec.Title, sizeof NewsRecT::Title, "%s", title);
  std::snprintf(news.rec.Time, sizeof NewsRecT::Time, "16:30");
  std::snprintf(news.rec.FmtDate, sizeof NewsRecT::FmtDate, "12/03/88");
  char key[9];
  // The key is built from the two texts just put in the record, so index and table agree.
  // Conference 7, sequence 12 gives "   7  12": eight characters, plus the closing NUL that makes
  // the buffer nine.
  NEWSKEY(news.rec.ConfNr, news.rec.SeqNr, key);
  // The number may be that of a freed slot rather than one past the end. Key and record must both
  // use this same number, since the index leads to the record by it.
  const int32_t r = TFDNEWREC(news.dbf);
  int32_t block = 0;
  EXPECT_EQ(TFDMEMOWRITE(news.dbf, &block, text), 0);
  // The memo write puts the block number in block, so the memo has to be written before the record
  // that stores it.
  news.rec.Memo = block;
  EXPECT_EQ(TFIPUTKEY(news.ndx, key, r), 0);
  EXPECT_EQ(TFDWRITE(news.dbf, r, &news.rec, TF_LIVE), 0);
  return r;
}

// (sequence text, title) of each item the walk of conf meets.
std::vector<std::pair<std::string, std::string>> walk(NewsTable& news, int conf) {
  std::vector<std::pair<std::string, std::string>> seen;
  // WALKNEWS loads each record into news.rec before it calls the visitor, so the fields are read
  // from there and must be copied out before the next step overwrites them.
  const int32_t n = WALKNEWS(news, conf, [&](int32_t recno) {
    EXPECT_GT(recno, 0);
    std::string title(news.rec.Title);
    // Titles come back padded with blanks to 50 characters. For a title of blanks only,
    // find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    title.erase(title.find_last_not_of(' ') + 1);
    seen.emplace_back(news.rec.SeqNr, title);
    return true;
  });
  // The count returned must equal the number of visits, so each test using this helper checks that
  // as well.
  EXPECT_EQ(n, static_cast<int32_t>(seen.size()));
  return seen;
}

TEST(NumberText, RightJustifiedInFour) {
  const struct {
    int32_t n;
    const char* want;
  } cases[] = {{7, "   7"}, {12, "  12"}, {1, "   1"},     {9999, "9999"},
               {0, "   0"}, {-3, "  -3"}, {12345, "1234"}, {10000, "1000"}};
  // Four characters and the closing NUL. A number too long for the field keeps its leading digits:
  // 12345 becomes "1234" and 10000 becomes "1000", the same text that 1000 would give.
  char out[5];
  for (const auto& c : cases) {
    NUMTEXT4(c.n, out);
    EXPECT_STREQ(out, c.want) << c.n;
  }
  RIGHTJUST4("", out);
  EXPECT_STREQ(out, "    ");
}

TEST(ItemKey, TrailingBlanksRemovedEightCharacters) {
  // Each part is cut to four characters and loses its trailing blanks before the two are joined,
  // while leading blanks stay. So "   7" and "   1" give a key of full width, but "7   " and "5
  // " shrink to "75", which no longer lines up with keys made from right-justified texts.
  const struct {
    const char* conf;
    const char* seq;
    const char* want;
  } cases[] = {
      {"   7", "  12", "   7  12"},
      {"   7", "   1", "   7   1"},
      {"  12", "   3", "  12   3"},
      {"7   ", "5   ", "75"},       // left-justified texts lose their blanks
      {"7\t\n ", "5", "75"},        // every code up to 32 counts as trailing
      {"    ", "   1", "   1"},
      {"123456", "9", "12349"},      // at most the field width of each
  };
  char key[9];
  for (const auto& c : cases) {
    NEWSKEY(c.conf, c.seq, key);
    EXPECT_STREQ(key, c.want) << '"' << c.conf << "\" \"" << c.seq << '"';
  }
}

TEST(TextDef, FieldTableByteForByte) {
  const struct {
    const char* name;
    char type;
    int width;
  } want[] = {{"Conf_Nbr", 'C', 4}, {"Seq_Nbr", 'C', 4}, {"Fmt_Date", 'C', 20}, {"Title", 'C', 50},
              {"Time", 'C', 11},    {"Include", 'L', 1}, {"Text", 'M', 8}};
  // Starts at 1 for the byte that precedes the fields in each record: 1 + 4 + 4 + 20 + 50 + 11 + 1
  // + 8 = 99.
  int recLen = 1;
  for (int i = 0; i < NEWS_NFIELDS; ++i) {
    // Zero-filled to all 11 bytes, so the comparison also covers the padding behind the name.
    char name[11] = {};
    std::memcpy(name, want[i].name, std::strlen(want[i].name));
    EXPECT_EQ(std::memcmp(TextDef[i].fnam, name, 11), 0) << i;
    EXPECT_EQ(TextDef[i].ftyp, want[i].type) << i;
    EXPECT_EQ(TextDef[i].flen, want[i].width) << i;
    EXPECT_EQ(TextDef[i].fdec, 0) << i;
    recLen += want[i].width;
  }
  EXPECT_EQ(recLen, NEWS_RECLEN);
}

TEST(NewsTable, CreateMakesThreeFilesOfTheLayout) {
  NewsTable news;
  kvtest::TempDir dir;
  messages.clear();
  ASSERT_EQ(CREATENEWSTEXT(news, record), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_GT(news.dbf, 0);
  EXPECT_GT(news.ndx, 0);
  EXPECT_EQ(TFDRECCOUNT(news.dbf), 0);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  EXPECT_EQ(news.dbf, -1);
  EXPECT_EQ(news.ndx, -1);

  const kvtest::Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
  // A 32-byte header, seven field descriptors of 32 bytes and one end byte make 257. With no
  // records yet, the file is exactly as long as the header length stored in bytes 8 and 9, low
  // byte first.
  ASSERT_EQ(dbf.size(), 32u + 7 * 32 + 1);
  EXPECT_EQ(dbf[0], 0x83);
  EXPECT_EQ(dbf[8] | dbf[9] << 8, 257);
  EXPECT_EQ(dbf[10] | dbf[11] << 8, 99);
  for (int i = 0; i < NEWS_NFIELDS; ++i) {
    const uint8_t* d = &dbf[32 + 32 * i];
    EXPECT_EQ(std::memcmp(d, TextDef[i].fnam, 11), 0) << i;
    EXPECT_EQ(d[11], static_cast<uint8_t>(TextDef[i].ftyp)) << i;
    EXPECT_EQ(d[16], TextDef[i].flen) << i;
  }
  EXPECT_EQ(dbf.back(), 0x0D);
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbt"), (kvtest::Bytes{1, 0, 0, 0, 0x1A}));
  EXPECT_TRUE(kvtest::fileExists("NEWSTEXT.ndx"));
}

TEST(NewsTable, CreateReportsEachFailingStep) {
  NewsTable news;
  // A directory in the way of a file, or every handle slot taken, makes one
  // step fail; the message names that step.
  struct Case {
    const char* what;
    const char* blocker;  // directory made in the way, or nullptr
    // With 14 slots held the table cannot be opened; with 12 it is the index that finds no slot
    // left.
    int busy;             // handle slots taken beforehand
    const char* want;
  } cases[] = {
      {"table file", "NEWSTEXT.dbf", 0, "Text database create failure"},
      // Anything under the index's name is what is left of a set.
      {"index file", "NEWSTEXT.ndx", 0,
       "NEWSTEXT.dbf is missing but NEWSTEXT.ndx is there: put the table back (nothing is "
       "created over NEWSTEXT.ndx)"},
      {"no slot for the table", nullptr, 14, "Conference database open failure"},
      {"no slot for the index", nullptr, 12, "Conference index open failure"},
  };
  for (const Case& c : cases) {
    kvtest::TempDir dir;
    if (c.blocker != nullptr) {
      ASSERT_EQ(::mkdir(c.blocker, 0755), 0);
    }
    std::vector<int16_t> held;
    if (c.busy > 0) {
      // A small table without a memo field, opened again and again just to use up handles. The
      // last handle being positive shows that the layer still granted the final one, so the
      // failure belongs to the call under test.
      const TvarT plain[1] = {{"A", 'C', 1, 0}};
      ASSERT_EQ(TFDCREATE("PLAIN", 1, plain), 0);
      for (int i = 0; i < c.busy; ++i) held.push_back(TFDOPEN("PLAIN"));
      ASSERT_GT(held.back(), 0);
    }
    messages.clear();
    EXPECT_EQ(CREATENEWSTEXT(news, record), -1) << c.what;
    EXPECT_EQ(messages, std::vector<std::string>{c.want}) << c.what;
    // Frees the held slots and whatever the failed create left open; without it the next case
    // would start with fewer slots than its busy count assumes. The handles in news are reset by
    // hand because CLOSENEWSTEXT is not called here.
    TFCLOSEALL();
    news.dbf = news.ndx = -1;
  }
}

TEST(NewsTable, OpenCreatesOnlyAMissingTable) {
  NewsTable news;
  kvtest::TempDir dir;
  messages.clear();
  ASSERT_EQ(OPENNEWSTEXT(news, record), 0);
  EXPECT_TRUE(kvtest::fileExists("NEWSTEXT.dbf"));
  store(news, 7, 1, "First", "a\n\x1A");
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);

  // Open again: the item is still there.
  ASSERT_EQ(OPENNEWSTEXT(news, record), 0);
  EXPECT_EQ(TFDRECCOUNT(news.dbf), 1);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  EXPECT_TRUE(messages.empty());

  // A table the layer refuses is reported and left as it is.
  kvtest::Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
  // Changing the first byte makes the layer refuse the table. The file is there, so open must
  // report a failure and not create a new table over it, which the byte comparison at the end
  // proves.
  dbf[0] = 0x30;
  kvtest::writeFile("NEWSTEXT.dbf", dbf);
  EXPECT_EQ(OPENNEWSTEXT(news, record), -1);
  EXPECT_EQ(messages, std::vector<std::string>{"Conference database open failure"});
  EXPECT_EQ(TfErr, 703);
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), dbf);
}

TEST(NewsTable, OpenFindsATableNamedInUpperCase) {
  NewsTable news;
  kvtest::TempDir dir;
  messages.clear();
  ASSERT_EQ(OPENNEWSTEXT(news, record), 0);
  store(news, 3, 4, "Kept", "k\n\x1A");
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  for (const char* ext : {"dbf", "dbt", "ndx"}) {
    const std::string from = std::string("NEWSTEXT.") + ext;
    std::string to = from;
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& ch : to) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0);
  }
  EXPECT_TRUE(NEWSTEXTEXISTS());
  ASSERT_EQ(OPENNEWSTEXT(news, record), 0);
  EXPECT_EQ(TFDRECCOUNT(news.dbf), 1);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  EXPECT_TRUE(messages.empty());
  // A lower-case file appearing here would mean that open had missed the renamed set and created
  // an empty one beside it.
  EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.dbf"));
}

TEST(NewsTable, OpenForReadingCreatesNothing) {
  NewsTable news;
  kvtest::TempDir dir;
  messages.clear();
  EXPECT_EQ(OPENNEWSREAD(news, record), -1);
  EXPECT_EQ(messages, std::vector<std::string>{"No news text has been created"});
  EXPECT_FALSE(NEWSTEXTEXISTS());
  EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.dbt"));
  EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.ndx"));
  // Without a message routine the failure shows in the return value alone.
  EXPECT_EQ(OPENNEWSREAD(news, nullptr), -1);

  ASSERT_EQ(CREATENEWSTEXT(news, record), 0);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  messages.clear();
  EXPECT_EQ(OPENNEWSREAD(news, record), 0);
  EXPECT_GT(news.dbf, 0);
  EXPECT_GT(news.ndx, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(CLOSENEWSTEXT(news), 0);
}

TEST(NewsTable, WalkMeetsOneConferenceInSequenceOrder) {
  NewsTable news;
  kvtest::TempDir dir;
  ASSERT_EQ(CREATENEWSTEXT(news, record), 0);
  // Stored out of order; sequence 10 must follow 9, conference 10 follow 9.
  store(news, 10, 1, "ten-1", "x\n\x1A");
  store(news, 9, 10, "nine-10", "x\n\x1A");
  store(news, 7, 2, "seven-2", "x\n\x1A");
  store(news, 9, 9, "nine-9", "x\n\x1A");
  store(news, 9, 1, "nine-1", "x\n\x1A");
  store(news, 90, 1, "ninety-1", "x\n\x1A");

  using Seen = std::vector<std::pair<std::string, std::string>>;
  // Keys are ordered as text, and a blank sorts before any digit, so "   9" comes before "  10".
  // Left-justified numbers would put "10" ahead of "9".
  EXPECT_EQ(walk(news, 9), (Seen{{"   1", "nine-1"}, {"   9", "nine-9"}, {"  10", "nine-10"}}));
  EXPECT_EQ(walk(news, 10), (Seen{{"   1", "ten-1"}}));
  EXPECT_EQ(walk(news, 7), (Seen{{"   2", "seven-2"}}));
  EXPECT_EQ(walk(news, 90), (Seen{{"   1", "ninety-1"}}));
  // Conference 8 lies between stored keys 7 and 9, so a walk that starts at the next higher key
  // must notice that it belongs to another conference.
  EXPECT_TRUE(walk(news, 8).empty());    // between conferences
  EXPECT_TRUE(walk(news, 1).empty());    // before all
  EXPECT_TRUE(walk(news, 999).empty());  // after all

  // The visitor may stop early.
  int calls = 0;
  // The visit that asks to stop is counted too: the first call returns true, the second false, and
  // the result is 2 although conference 9 has three items.
  EXPECT_EQ(WALKNEWS(news, 9, [&](int32_t) { return ++calls < 2; }), 2);
  EXPECT_EQ(calls, 2);

  // A title read back holds all 50 characters.
  WALKNEWS(news, 7, [&](int32_t) {
    EXPECT_EQ(std::string(news.rec.Title), "seven-2" + std::string(43, ' '));
    return true;
  });
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
}

TEST(NewsTable, WalkOfAnEmptyTableMeetsNothing) {
  NewsTable news;
  kvtest::TempDir dir;
  ASSERT_EQ(CREATENEWSTEXT(news, record), 0);
  EXPECT_TRUE(walk(news, 7).empty());
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
}

TEST(NewsTable, RemoveTakesTheItemOutAndFreesItsSlot) {
  NewsTable news;
  kvtest::TempDir dir;
  ASSERT_EQ(CREATENEWSTEXT(news, record), 0);
  store(news, 5, 1, "one", "1\n\x1A");
  const int32_t two = store(news, 5, 2, "two", "2\n\x1A");
  store(news, 5, 3, "three", "3\n\x1A");
  store(news, 6, 1, "other", "o\n\x1A");
  // Taken before the removal, so the later comparison shows that the fourth item of conference 5
  // went into the freed slot and was not appended.
  const int32_t count = TFDRECCOUNT(news.dbf);

  REMOVENEWS(news, two);
  using Seen = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(walk(news, 5), (Seen{{"   1", "one"}, {"   3", "three"}}));
  EXPECT_EQ(walk(news, 6), (Seen{{"   1", "other"}}));
  // A result of 1 means the record was read but is marked deleted; it still takes up its place in
  // the table.
  EXPECT_EQ(TFDREAD(news.dbf, two, nullptr), 1);  // marked deleted

  // The next new item takes the freed slot; the table does not grow.
  EXPECT_EQ(store(news, 5, 4, "four", "4\n\x1A"), two);
  EXPECT_EQ(TFDRECCOUNT(news.dbf), count);
  EXPECT_EQ(walk(news, 5), (Seen{{"   1", "one"}, {"   3", "three"}, {"   4", "four"}}));
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);

  // Survives closing.
  ASSERT_EQ(OPENNEWSREAD(news, nullptr), 0);
  EXPECT_EQ(walk(news, 5), (Seen{{"   1", "one"}, {"   3", "three"}, {"   4", "four"}}));
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
}

TEST(NewsTable, WalkPassesOverADeletedRecordStillKeyed) {
  NewsTable news;
  // When removing the key failed, the deleted record must not end the walk
  // nor be shown.
  kvtest::TempDir dir;
  ASSERT_EQ(CREATENEWSTEXT(news, record), 0);
  store(news, 5, 1, "one", "1\n\x1A");
  const int32_t two = store(news, 5, 2, "two", "2\n\x1A");
  store(news, 5, 3, "three", "3\n\x1A");
  // Marks only the record and leaves its key in the index, unlike REMOVENEWS, so the walk reaches
  // the deleted record and has to step over it.
  ASSERT_EQ(TFDDELREC(news.dbf, two), 0);
  using Seen = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(walk(news, 5), (Seen{{"   1", "one"}, {"   3", "three"}}));
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
}

TEST(NewsTable, RemoveOfAnUnknownRecordChangesNoItem) {
  NewsTable news;
  kvtest::TempDir dir;
  ASSERT_EQ(CREATENEWSTEXT(news, record), 0);
  store(news, 5, 1, "one", "1\n\x1A");
  // Only one record exists, so 42 lies past the end, and -1 is no record number at all. Neither
  // may disturb the stored item.
  REMOVENEWS(news, 42);
  REMOVENEWS(news, -1);
  using Seen = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(walk(news, 5), (Seen{{"   1", "one"}}));
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
}

}  // namespace
