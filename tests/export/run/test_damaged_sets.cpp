// Data files that are not what they claim, as other dBASE tools, a flipped
// bit, a lost file or a forged journal leave them: every program refuses
// them with a message naming what is wrong and a non-zero exit, changes no
// data file, and holds no more memory than what it keeps (the figures are
// printed).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "db/tfjournal.h"
#include "news/news_table.h"
#include "tests/export/fault_board.h"
#include "tests/kvintake/stored_items.h"
#include "tests/support/temp_dir.h"

namespace {

struct ProgramRun {
  std::vector<std::string> argv;
  const char* says;  // a part of what it must print
};

struct Case {
  const char* what;
  std::function<void()> damage;
  std::vector<ProgramRun> runs;
  const char* big = nullptr;  // a file made too long: its length is compared, not its bytes
};

std::string driver() { return std::string(KV_TEST_BIN_DIR) + "/store_driver"; }
std::string bin(const char* program) { return kvtest::binPath(program); }

uint32_t le32(const kvtest::Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Record `from`'s number in the leaf entries of NEWSTEXT.ndx becomes `to`,
// as one flipped bit makes 288 into 268,435,744.
void renumberInIndex(uint32_t from, uint32_t to) {
  kvtest::Bytes b = kvtest::readFile("NEWSTEXT.ndx");
  const size_t entry = static_cast<size_t>(b[18] | b[19] << 8);
  bool done = false;
  for (size_t block = 1; (block + 1) * 512 <= b.size(); ++block) {
    const size_t node = block * 512;
    for (size_t i = 0; i < b[node]; ++i) {
      const size_t e = node + 4 + i * entry;
      if (le32(b, e) != 0 || le32(b, e + 4) != from) continue;  // inner, or another record
      for (int k = 0; k < 4; ++k) b[e + 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(to >> (8 * k));
      done = true;
    }
  }
  ASSERT_TRUE(done);
  kvtest::writeFile("NEWSTEXT.ndx", b);
}

// A news table as another tool makes it, one field other than ours.
void foreignTable(int field, TvarT other) {
  for (const char* ext : {".dbf", ".dbt", ".ndx"}) ::unlink((std::string("NEWSTEXT") + ext).c_str());
  TvarT fields[NEWS_NFIELDS];
  std::memcpy(fields, TextDef, sizeof fields);
  fields[field] = other;
  ASSERT_EQ(TFDCREATE(NEWS_TABLE, NEWS_NFIELDS, fields), 0);
  ASSERT_EQ(TFICREATE(NEWS_TABLE, NEWS_KEYLEN, 'C', 0, NEWS_KEYEXPR), 0);
}

// A journal whose checksums hold, claiming NEWSTEXT.dbf was `length` long.
void forgedJournal(uint32_t length, bool withBytes) {
  std::string j = tfJournalHeader(0x5EED);
  tfJournalAppend(j, 0x5EED, TF_JLENGTH, "NEWSTEXT.dbf", withBytes ? 1024 : length, nullptr, 0);
  if (withBytes) {
    const std::vector<uint8_t> bytes(512, 'x');
    tfJournalAppend(j, 0x5EED, TF_JBYTES, "NEWSTEXT.dbf", length, bytes.data(), 512);
  }
  kvtest::writeFile(TF_JOURNAL_NAME, j);
}

// The bytes of a field of record `recno`, `offset` bytes into the record
// (its flag byte first), as another dBASE tool would store them.
void storeField(const char* table, int32_t recno, size_t offset, const std::string& text) {
  kvtest::Bytes b = kvtest::readFile(table);
  const size_t hdrLen = static_cast<size_t>(b[8] | b[9] << 8);
  const size_t recLen = static_cast<size_t>(b[10] | b[11] << 8);
  std::copy(text.begin(), text.end(),
            b.begin() + static_cast<long>(hdrLen + static_cast<size_t>(recno - 1) * recLen + offset));
  kvtest::writeFile(table, b);
}

// The number of a 4-byte field stored left-justified: "  17" becomes "17  ".
void storeLeft(const char* table, int32_t recno, size_t offset) {
  kvtest::Bytes b = kvtest::readFile(table);
  const size_t at = static_cast<size_t>(b[8] | b[9] << 8) +
                    static_cast<size_t>(recno - 1) * static_cast<size_t>(b[10] | b[11] << 8) + offset;
  std::string text(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 4));
  text = text.substr(text.find_first_not_of(' '));
  storeField(table, recno, offset, text + std::string(4 - text.size(), ' '));
}

constexpr size_t kConfNbr = 1, kSeqNbr = 5;   // in a news record
constexpr size_t kConfNr = 1, kSeqnc = 143;   // in a conference record

off_t sizeOf(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 ? st.st_size : -1;
}

kvtest::DirFiles smallFiles(const char* big) {
  kvtest::DirFiles f;
  for (const char* n : kvboard::kData)
    if (!big || std::strcmp(n, big) != 0) f[n] = kvtest::readFile(n);
  for (const char* n : {TF_JOURNAL_NAME, "NEWSTEXT.old"}) f[n] = kvtest::readFile(n);
  return f;
}

}  // namespace

TEST(DamagedSets, EachIsRefusedNamingTheDamageAndTouchesNothing) {
  const auto kvcheck = std::vector<std::string>{bin("kvcheck")};
  const auto repair = std::vector<std::string>{bin("kvcheck"), "--repair"};
  const auto intake = std::vector<std::string>{bin("kvintake")};
  const auto exportConf = std::vector<std::string>{driver(), "export", "3"};
  const auto create = std::vector<std::string>{driver(), "create", "3", "New item", "a line"};
  const char* const wrongTitle = "field 4 is Title C(30) where Title C(50) is wanted";
  const Case cases[] = {
      {"a news table with a shorter title (python3-dbf)",
       [] { foreignTable(3, {"Title", 'C', 30, 0}); },
       {{intake, wrongTitle}, {exportConf, wrongTitle}, {create, wrongTitle},
        {kvcheck, "not laid out as the news table"}}},
      {"a news table with a field renamed", [] { foreignTable(4, {"Hour", 'C', 11, 0}); },
       {{intake, "field 5 is Hour C(11) where Time C(11) is wanted"},
        {exportConf, "field 5 is Hour"}}},
      {"a news table with decimals on a field", [] { foreignTable(1, {"Seq_Nbr", 'C', 4, 2}); },
       {{intake, "field 2 is Seq_Nbr C(4,2) where Seq_Nbr C(4) is wanted"}}},
      {"an index naming record 268,435,744", [] { renumberInIndex(8, 268435744u); },
       {{exportConf, "names records past the table's end: run kvcheck --repair"},
        {kvcheck, "names record 268435744, past the end of the table (120 records)"}}},
      {"the table moved away, its memo file left",
       [] { ASSERT_EQ(::rename("NEWSTEXT.dbf", "NEWSTEXT.old"), 0); },
       {{intake, "NEWSTEXT.dbf is missing but NEWSTEXT.dbt is there"},
        {create, "NEWSTEXT.dbf is missing but NEWSTEXT.dbt is there"}}},
      {"the table and its memo file moved away, the index left",
       [] {
         ASSERT_EQ(::rename("NEWSTEXT.dbf", "NEWSTEXT.old"), 0);
         ASSERT_EQ(::unlink("NEWSTEXT.dbt"), 0);
       },
       {{intake, "NEWSTEXT.dbf is missing but NEWSTEXT.ndx is there"},
        {create, "NEWSTEXT.dbf is missing but NEWSTEXT.ndx is there"}}},
      {"a table extended to 1.5 GB",
       [] { ASSERT_EQ(::truncate("NEWSTEXT.dbf", off_t{1536} << 20), 0); },
       {{kvcheck, "bytes, longer than the"}, {repair, "bytes, longer than the"}},
       "NEWSTEXT.dbf"},
      {"a memo file extended to 1 GB",
       [] { ASSERT_EQ(::truncate("NEWSTEXT.dbt", off_t{1} << 30), 0); },
       {{kvcheck, "NEWSTEXT.dbt: the file is 1073741824 bytes, longer than the"}},
       "NEWSTEXT.dbt"},
      {"an index extended to 1 GB",
       [] { ASSERT_EQ(::truncate("NEWSTEXT.ndx", off_t{1} << 30), 0); },
       {{kvcheck, "NEWSTEXT.ndx: the file is 1073741824 bytes, longer than the"}},
       "NEWSTEXT.ndx"},
      {"an item's conference number left-justified (LibreOffice)",
       [] { storeField("NEWSTEXT.dbf", 5, kConfNbr, "3   "); },
       {{intake, "NEWSTEXT.dbf record 5: Conf_Nbr \"3   \" is a number not right-justified: "
                 "run kvcheck --repair"},
        {exportConf, "record 5: Conf_Nbr \"3   \" is a number not right-justified"},
        {create, "run kvcheck --repair"},
        {kvcheck, "record 5: Conf_Nbr \"3   \" is a number not right-justified"}}},
      {"an item's sequence number left-justified (python3-dbf)",
       [] { storeLeft("NEWSTEXT.dbf", 7, kSeqNbr); },
       {{intake, "record 7: Seq_Nbr \"15  \" is a number not right-justified"}}},
      {"a conference number left-justified", [] { storeField("KORVELAN.dbf", 1, kConfNr, "3   "); },
       {{exportConf, "KORVELAN.dbf record 1: Conf_Nr \"3   \" is a number not right-justified: "
                     "run kvcheck --repair"},
        {create, "run kvcheck --repair"},
        {kvcheck, "KORVELAN.dbf: record 1: Conf_Nr \"3   \" is a number not right-justified"}}},
      {"a forged journal growing the table to 1.9 GB", [] { forgedJournal(1900000000u, false); },
       {{intake, "TFile Error 5006"}, {kvcheck, "cannot be rolled back"}}},
      {"a forged journal's bytes past the table's length", [] { forgedJournal(1900000000u, true); },
       {{intake, "TFile Error 5006"}, {kvcheck, "cannot be rolled back"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir dir;
    kvboard::board();
    c.damage();
    kvtest::writeFile("3-900.nws", std::string("A title longer than thirty characters, to be cut\n"
                                               "10:00\nJan 1\nThe text.\n"));
    const kvtest::DirFiles before = smallFiles(c.big);
    const off_t bigSize = c.big ? sizeOf(c.big) : 0;
    for (const ProgramRun& run : c.runs) {
      const kvtest::FaultRun r = kvtest::runFaulted(run.argv, 0, 0);
      const std::string name = run.argv.size() > 1 && run.argv[0] == driver()
                                   ? run.argv[1]
                                   : run.argv[0].substr(run.argv[0].rfind('/') + 1);
      std::printf("%-50s %-10s exit %d, peak %ld KiB\n", c.what, name.c_str(), r.code, r.peakKb);
      EXPECT_GT(r.code, 0) << name << ":\n" << r.output;
      EXPECT_NE(r.output.find(run.says), std::string::npos) << name << ":\n" << r.output;
      // Under 100 MiB whatever the files claim (a sanitizer's shadow included).
      EXPECT_LT(r.peakKb, 100 * 1024) << name;
      EXPECT_TRUE(smallFiles(c.big) == before) << name << " changed a data file";
      if (c.big) {
        EXPECT_EQ(sizeOf(c.big), bigSize) << name;
      }
    }
    const auto table = before.find("NEWSTEXT.dbf");
    if (table != before.end() && table->second.empty()) {
      EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.dbf")) << "a table created over what was left";
    }
  }
}

// Numbers stored left-justified in both tables, as other dBASE tools store
// them: kvcheck --repair stores them right-justified and rebuilds both
// indexes, after which every program finds the items again.
TEST(DamagedSets, LeftJustifiedNumbersAreRepairedAndFoundAgain) {
  kvtest::TempDir dir;
  kvboard::board();
  const kvtest::Stored sound = kvtest::readBack();
  const kvtest::DirFiles soundFiles = smallFiles(nullptr);
  storeLeft("NEWSTEXT.dbf", 5, kConfNbr);
  storeLeft("NEWSTEXT.dbf", 9, kSeqNbr);
  storeLeft("KORVELAN.dbf", 1, kConfNr);
  storeLeft("KORVELAN.dbf", 2, kSeqnc);
  const kvtest::FaultRun fixed = kvtest::runFaulted({bin("kvcheck"), "--repair"}, 0, 0);
  EXPECT_EQ(fixed.code, 0) << fixed.output;
  EXPECT_NE(fixed.output.find("NEWSTEXT.dbf: 2 numbers stored right-justified"), std::string::npos)
      << fixed.output;
  EXPECT_NE(fixed.output.find("KORVELAN.dbf: 2 numbers stored right-justified"), std::string::npos)
      << fixed.output;
  EXPECT_NE(fixed.output.find("sound after the repair"), std::string::npos) << fixed.output;
  // The board as it was before the other tool touched it, byte for byte
  // but for the tables' dates of last change.
  const kvtest::Stored now = kvtest::readBack();
  EXPECT_EQ(now.items, sound.items);
  EXPECT_EQ(now.keys, sound.keys);
  EXPECT_TRUE(kvtest::readFile("NEWSTEXT.ndx") == soundFiles.at("NEWSTEXT.ndx"));
  EXPECT_TRUE(kvtest::readFile("KORVELAN.ndx") == soundFiles.at("KORVELAN.ndx"));
  const kvtest::FaultRun exported = kvtest::runFaulted({driver(), "export", "3"}, 0, 0);
  EXPECT_EQ(exported.code, 0) << exported.output;
}
