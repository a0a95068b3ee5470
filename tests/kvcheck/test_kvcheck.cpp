// The real kvcheck over boards made through the database layer: damaged
// fixtures found with the right line and exit 1, the index ones mended by
// --repair, sound boards passed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kvcheck_run.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using kvctest::entryAt;
using kvctest::hasLine;
using kvctest::le32;
using kvctest::newsKey;
using kvctest::put32;
using kvctest::runKvcheck;

// An index entry is a four-byte child block, a four-byte record number, the key and one more byte,
// so an 8-character key makes entries of 17 bytes.
constexpr int kNewsEntry = NEWS_KEYLEN + 9;
// The table header is 32 bytes, 32 more for each field and one closing byte; records follow
// directly, so record n starts at kNewsHeader + (n - 1) * NEWS_RECLEN.
constexpr std::size_t kNewsHeader = 32 + 32 * NEWS_NFIELDS + 1;
// Counted from the start of the record, whose first byte is the deletion mark: the memo block
// number starts at offset 91.
constexpr std::size_t kTextField = 1 + 4 + 4 + 20 + 50 + 11 + 1;  // after Include

// Reads the whole file, lets edit change or resize the bytes, and writes it back. An ASSERT inside
// edit leaves only that lambda, so the write still follows, though the test is marked failed.
void editFile(const std::string& name, const std::function<void(kvtest::Bytes&)>& edit) {
  kvtest::Bytes b = kvtest::readFile(name);
  ASSERT_FALSE(b.empty()) << name;
  edit(b);
  kvtest::writeFile(name, b);
}

// body gets the news table open.
void withNews(const std::function<void(NewsTable&)>& body) {
  // The table is open only while body runs; it is closed again before kvcheck, a separate process,
  // reads the files.
  NewsTable news;
  ASSERT_EQ(OPENNEWSTEXT(news, [](const char* m) { FAIL() << m; }), 0);
  body(news);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
}

// One way to damage a sound board. The expected line comes from apply because some lines name
// blocks that are known only once the tree has been built. With items at 0 no news table is made
// and the damage goes to the conference table.
struct Damage {
  const char* what;
  int items;                   // news items of conference 1
  bool index;                  // a rebuild of the index mends it
  std::function<std::string()> apply;  // damages the board, gives the line expected
};

// The item count picks the shape of the tree. A node holds at most 29 entries, so 12 keys stay in
// one leaf, block 1, which those cases edit directly; 40 keys need an inner root above the leaves,
// and its number is read from the header.
const Damage kDamages[] = {
    {"a live record without its key", 12, true,
     [] {
       // Table and index are changed by separate calls, so taking out the key leaves record 3
       // live.
       withNews([](NewsTable& news) { ASSERT_EQ(TFIDELKEY(news.ndx, newsKey(3).c_str(), 3), 0); });
       return std::string("NEWSTEXT.ndx: record 3 (key \"   1   3\") has no key");
     }},
    {"a key naming a deleted record", 12, true,
     [] {
       withNews([](NewsTable& news) { ASSERT_EQ(TFDDELREC(news.dbf, 4), 0); });
       return std::string("NEWSTEXT.ndx: key \"   1   4\" names deleted record 4");
     }},
    {"a key naming a record past the end", 12, true,
     [] {
       withNews([](NewsTable& news) {
         // The index takes any record number without asking the table, so key 99 can name a record
         // that was never written.
         ASSERT_EQ(TFIPUTKEY(news.ndx, newsKey(99).c_str(), 99), 0);
       });
       return std::string(
           "NEWSTEXT.ndx: key \"   1  99\" names record 99, past the end of the table (12 records)");
     }},
    {"a key stored twice", 12, true,
     [] {
       editFile("NEWSTEXT.ndx", [](kvtest::Bytes& b) {
         // Entry 5 is copied whole over entry 6, so record 5 gets two keys and record 6 loses its
         // own. The test looks for the line about record 5 and allows others beside it.
         std::copy_n(b.begin() + long(entryAt(1, 5, NEWS_KEYLEN)), kNewsEntry,
                     b.begin() + long(entryAt(1, 6, NEWS_KEYLEN)));
       });
       return std::string("NEWSTEXT.ndx: record 5 (key \"   1   5\") has 2 keys");
     }},
    {"keys out of order", 12, true,
     [] {
       editFile("NEWSTEXT.ndx", [](kvtest::Bytes& b) {
         // Entries 7 and 8 are neighbours of equal size and change places whole. Each key still
         // names its own record, so only the order is broken.
         std::swap_ranges(b.begin() + long(entryAt(1, 7, NEWS_KEYLEN)),
                          b.begin() + long(entryAt(1, 8, NEWS_KEYLEN)),
                          b.begin() + long(entryAt(1, 8, NEWS_KEYLEN)));
       });
       return std::string("NEWSTEXT.ndx: key \"   1   7\" (record 7) in block 1 is out of order "
                          "after key \"   1   8\" (record 8)");
     }},
    {"a cycle of child blocks", 40, true,
     [] {
       int32_t root = 0;
       editFile("NEWSTEXT.ndx", [&root](kvtest::Bytes& b) {
         root = le32(b, 0);
         // A leaf entry has 0 as its child block, so a nonzero one proves that the root is an
         // inner node. Its second entry is then pointed back at the root, and a walk that did not
         // remember the blocks above it would never end.
         ASSERT_NE(le32(b, entryAt(root, 2, NEWS_KEYLEN)), 0) << "the root must be inner";
         put32(b, entryAt(root, 2, NEWS_KEYLEN), root);
       });
       const std::string r = std::to_string(root);
       return "NEWSTEXT.ndx: block " + r + " entry 2 names block " + r +
              ", which lies above it in the tree (a cycle)";
     }},
    {"an inner node carrying a key below its subtree", 40, true,
     [] {
       std::string line;
       editFile("NEWSTEXT.ndx", [&line](kvtest::Bytes& b) {
         const int32_t root = le32(b, 0);
         const std::size_t carried = entryAt(root, 1, NEWS_KEYLEN);
         const int32_t child = le32(b, carried);
         // The child is a leaf, whose count byte is its number of entries, so the entry at that
         // position holds the largest key below the root's first entry. With leaves split as 1-15
         // and 16-40, that is record 15.
         const int last = b.at(512 * std::size_t(child));
         const std::size_t largest = entryAt(child, last, NEWS_KEYLEN);
         const int32_t recno = le32(b, largest + 4);
         // Finding that item would now go down the next subtree and miss it.
         put32(b, carried + 4, 1);
         const std::string first = newsKey(1);
         std::copy(first.begin(), first.end(), b.begin() + long(carried + 8));
         line = "NEWSTEXT.ndx: block " + std::to_string(root) +
                " entry 1 carries key \"   1   1\" (record 1), below key \"" + newsKey(recno) +
                "\" (record " + std::to_string(recno) + ") in the subtree it names";
       });
       return line;
     }},
    {"a node with more entries than a node holds", 12, true,
     [] {
       // The first byte of block 1 is its entry count. Forty entries of 17 bytes would run past
       // the 512-byte block, so the count has to be refused before the entries are read.
       editFile("NEWSTEXT.ndx", [](kvtest::Bytes& b) { b.at(512) = 40; });
       return std::string("NEWSTEXT.ndx: block 1 holds 40 entries, more than the 29 a node can hold");
     }},
    {"a leaf entry naming a block", 12, true,
     [] {
       editFile("NEWSTEXT.ndx", [](kvtest::Bytes& b) { put32(b, entryAt(1, 3, NEWS_KEYLEN), 5); });
       return std::string("NEWSTEXT.ndx: block 1 is a leaf, yet its entry 3 names block 5");
     }},
    // The file holds the block, but the next new node is written over it.
    {"a child at the next free block", 40, true,
     [] {
       std::string line;
       editFile("NEWSTEXT.ndx", [&line](kvtest::Bytes& b) {
         const int32_t root = le32(b, 0), next = le32(b, 4);
         // The file must end exactly where the next free block begins, so that a block added at
         // the end gets that number. The header is left alone and still counts the block as free.
         ASSERT_EQ(b.size(), 512 * std::size_t(next));
         const std::size_t last = entryAt(root, 2, NEWS_KEYLEN);
         const auto leaf = b.begin() + 512 * long(le32(b, last));
         b.insert(b.end(), leaf, leaf + 512);
         put32(b, last, next);
         line = "NEWSTEXT.ndx: block " + std::to_string(root) + " entry 2 names block " +
                std::to_string(next) + ", at or past the next free block " + std::to_string(next);
       });
       return line;
     }},
    {"an index cut short before its root", 40, true,
     [] {
       int32_t root = 0;
       editFile("NEWSTEXT.ndx", [&root](kvtest::Bytes& b) {
         root = le32(b, 0);
         // With the root as the last block, cutting the file at its start loses nothing else. For
         // root 3, blocks 0 to 2 remain, 1536 bytes, while the header still names block 3.
         ASSERT_EQ(le32(b, 4), root + 1) << "the root must be the last block";
         b.resize(512 * std::size_t(root));
       });
       const std::string r = std::to_string(root);
       return "NEWSTEXT.ndx: the header names block " + r + ", past the end of the file (" + r +
              " blocks)";
     }},
    {"a missing index", 12, true,
     [] {
       ::unlink("NEWSTEXT.ndx");
       // A table without its index is damage, unlike a board without the table itself, which
       // MissingTablesAreNoDamage passes.
       return std::string("NEWSTEXT.ndx: missing");
     }},
    {"a conference without its key", 0, true,
     [] {
       const int16_t ndx = TFIOPEN(CONF_TABLE);
       // EXPECT is used because ASSERT returns without a value, which a lambda giving back a
       // string does not allow.
       EXPECT_EQ(TFIDELKEY(ndx, "   2", 2), 0);
       EXPECT_EQ(TFICLOSE(ndx), 0);
       return std::string("KORVELAN.ndx: record 2 (key \"   2\") has no key");
     }},
    {"a short table", 12, false,
     [] {
       ::truncate("NEWSTEXT.dbf", long(kNewsHeader + 10 * NEWS_RECLEN));
       // The header takes 257 bytes and a record 99: 257 + 10 * 99 = 1247 are left of the 257 + 12
       // * 99 = 1445 needed.
       return std::string("NEWSTEXT.dbf: the header counts 12 records, the file holds 10 "
                          "(1247 bytes, 1445 needed)");
     }},
    {"a short memo file", 12, false,
     [] {
       ::truncate("NEWSTEXT.dbt", 12 * 512);
       // Each text takes one block, 1 to 12. Block 12 starts at byte 6144, so the file needs at
       // least one byte more to hold any of it.
       return std::string("NEWSTEXT.dbt: the file is 6144 bytes, shorter than its next free "
                          "block 13 says (at least 6145)");
     }},
    {"a memo text without its end mark", 12, false,
     [] {
       editFile("NEWSTEXT.dbt", [](kvtest::Bytes& b) {
         // Only the last text can run to the end of the file; an earlier one without its mark
         // would run on into the next text and stop at that one's mark.
         for (std::size_t i = 12 * 512; i < b.size(); ++i)
           if (b[i] == 0x1A) b[i] = 'x';
       });
       return std::string("NEWSTEXT.dbt: record 12: memo block 12: the text has no end mark "
                          "before the end of the file");
     }},
    {"a memo block past the end", 12, false,
     [] {
       editFile("NEWSTEXT.dbf", [](kvtest::Bytes& b) {
         const std::string field = "     999";
         // One record length past the header is record 2. The number is right-aligned in 8
         // characters and fills the field, the last of the record. The damage is in the table, but
         // the line names the memo file the number points into.
         std::copy(field.begin(), field.end(), b.begin() + long(kNewsHeader + NEWS_RECLEN + kTextField));
       });
       return std::string("NEWSTEXT.dbt: record 2: memo block 999 is at or past the next free "
                          "block 13");
     }},
};

TEST(Kvcheck, FindsEachDamageAndRepairsTheIndexOnes) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    kvtest::TempDir dir;
    if (d.items > 0) kvctest::makeNews(d.items);
    kvctest::makeConferences(3);
    // A clean first run shows that the faults found later come from the damage and not from how
    // the board was made.
    ASSERT_EQ(runKvcheck().code, 0) << "the board starts sound";

    const std::string line = d.apply();
    // Taken after the damage and before the repair, to show below that --repair leaves the table's
    // bytes as they were.
    const kvtest::Bytes table = kvtest::readFile("NEWSTEXT.dbf");
    const kvctest::Run found = runKvcheck();
    EXPECT_EQ(found.code, 1);
    EXPECT_TRUE(hasLine(found.out, line)) << found.out;

    const kvctest::Run repaired = runKvcheck({"--repair"});
    // A second run without --repair judges what is really on disk, not what the repairing run said
    // of itself.
    const kvctest::Run again = runKvcheck();
    if (d.index) {
      EXPECT_EQ(repaired.code, 0) << repaired.out << repaired.err;
      EXPECT_TRUE(hasLine(repaired.out, "sound after the repair")) << repaired.out;
      EXPECT_EQ(again.code, 0) << again.out;
    } else {
      // Tables and memo files are not rewritten: their damage stays named.
      EXPECT_EQ(repaired.code, 1);
      EXPECT_EQ(again.code, 1);
      EXPECT_TRUE(hasLine(again.out, line)) << again.out;
      EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), table);
    }
  }
}

// The rebuilt index holds exactly the live records' keys, in key order:
// the deleted record stays out, the others are found by their keys.
TEST(Kvcheck, RepairedIndexHoldsTheLiveRecords) {
  kvtest::TempDir dir;
  kvctest::makeNews(40);
  withNews([](NewsTable& news) {
    ASSERT_EQ(TFDDELREC(news.dbf, 7), 0);   // its key stays: a phantom
    ASSERT_EQ(TFIDELKEY(news.ndx, newsKey(20).c_str(), 20), 0);  // a live record loses its key
  });
  const kvctest::Run r = runKvcheck({"--repair"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(hasLine(r.out, "NEWSTEXT.ndx: rebuilt from the table, 39 keys")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "no conference table")) << r.out;

  std::vector<std::pair<std::string, int32_t>> keys, want;
  // Numbers are right-aligned in the key and a space sorts before a digit, so counting up gives
  // key order: item 9 comes before item 10.
  for (int i = 1; i <= 40; ++i)
    if (i != 7) want.emplace_back(newsKey(i), i);
  const int16_t ndx = TFIOPEN(NEWS_TABLE);
  ASSERT_GT(ndx, 0);
  char key[NEWS_KEYLEN + 1];
  for (int32_t recno = TFIFIRST(ndx, key); recno > 0; recno = TFINEXT(ndx, key))
    keys.emplace_back(key, recno);
  EXPECT_EQ(TFICLOSE(ndx), 0);
  // The count of 39 proves little, as the damaged index also held 39 keys: 7 was there and 20 was
  // not. Comparing each key with its record tells the two apart.
  EXPECT_EQ(keys, want);
}

TEST(Kvcheck, BoardImportedByKvintakeIsSound) {
  kvtest::TempDir dir;
  for (int conf = 1; conf <= 3; ++conf)
    for (int item = 1; item <= 30; ++item)
      kvtest::writeFile(std::to_string(conf) + "-" + std::to_string(item) + ".nws",
                        "Title " + std::to_string(item) + "\n4:30 PM\n12/03/88\nLine one\nLine two\n");
  const std::string kvintake = std::string(KV_BIN_DIR) + "/kvintake >/dev/null 2>&1";
  ASSERT_EQ(std::system(kvintake.c_str()), 0);
  const kvctest::Run r = runKvcheck();
  EXPECT_EQ(r.code, 0) << r.out;
  // The whole output is compared, so a single extra line fails the test. The 3 conferences of 30
  // items give 90 records, more than one index node can hold.
  EXPECT_EQ(r.out, "news table: 90 records (0 deleted), 90 keys, sound\nno conference table\n");
  EXPECT_EQ(r.err, "");
}

TEST(Kvcheck, MissingTablesAreNoDamage) {
  kvtest::TempDir dir;
  // Nine bytes are too short for an index header, so reading this file would give a fault.
  kvtest::writeFile("NEWSTEXT.ndx", std::string("left over"));  // no table: not looked at
  const kvctest::Run r = runKvcheck();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "no news table\nno conference table\n");
}

TEST(Kvcheck, FilesInAnyLetterCaseAreChecked) {
  kvtest::TempDir dir;
  kvctest::makeConferences(2);
  ASSERT_EQ(::rename("KORVELAN.dbf", "KORVELAN.DBF"), 0);
  // The two files get different letter cases, in the name as well as the extension, so each has to
  // be found on its own and not by the spelling of the other.
  ASSERT_EQ(::rename("KORVELAN.ndx", "korvelan.NDX"), 0);
  const kvctest::Run r = runKvcheck();
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "conference table: 2 records (0 deleted), 2 keys, sound")) << r.out;
}

}  // namespace
