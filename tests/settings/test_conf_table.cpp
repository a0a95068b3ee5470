/*
 * Checks the conference table from its key format up to the pick list made from it. Tests that
 * need files first make a TempDir, because the table and its index are opened by relative name,
 * and most then fill them with addConfs. The stored bytes are checked directly, and the records
 * through FINDCONF on an open ConfFiles pair or through CONFENTRIES, which opens the files itself.
 */
#include "settings/conf_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "db/tfile.h"
#include "settings/conf_pick.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace kvconf;

TEST(ConfTable, KeysAndNumbers) {
  struct Case {
    int number;
    const char* key;
  };
  // Keys are right-aligned in four places and filled with spaces. A space sorts before the digits,
  // so text order in the index is number order: "   7" comes before "  12".
  const Case cases[] = {{7, "   7"}, {0, "   0"}, {12, "  12"}, {9999, "9999"}};
  for (const auto& c : cases) {
    // The filler shows up in the comparison if CONFKEY leaves the buffer untouched.
    char k[5] = "xxxx";
    CONFKEY(c.number, k);
    EXPECT_STREQ(k, c.key);
    EXPECT_EQ(CONFNUMBER(k), c.number);
  }
  // The nearest numbers outside 0..9999, which have no four-character key, give an empty one.
  for (int bad : {-1, 10000}) {
    char k[5] = "xxxx";
    CONFKEY(bad, k);
    EXPECT_STREQ(k, "") << bad;
  }
  // Blank, empty or non-numeric text gives -1, which no valid key can mean. Leading zeros are
  // accepted, though CONFKEY writes 42 as "  42".
  const std::pair<const char*, int> texts[] = {{"    ", -1}, {"", -1}, {"  x1", -1}, {"0042", 42}};
  for (const auto& [text, n] : texts) EXPECT_EQ(CONFNUMBER(text), n) << '"' << text << '"';
}

TEST(ConfTable, CreatedWithItsLayoutWhenMissing) {
  kvtest::TempDir dir;
  EXPECT_FALSE(CONFTABLEEXISTS());
  ConfFiles f = OPENCONFCREATE();
  EXPECT_GT(f.dbf, 0);
  EXPECT_GT(f.ndx, 0);
  CLOSECONF(f);
  EXPECT_EQ(f.dbf, -1);
  EXPECT_TRUE(CONFTABLEEXISTS());
  auto dbf = kvtest::readFile("KORVELAN.dbf");
  // A 32-byte header and eight 32-byte field descriptors, 288 bytes in all; the reads below rely
  // on this much being there.
  ASSERT_GE(dbf.size(), 32u + 8 * 32);
  // The record length is stored in two bytes, low byte first.
  EXPECT_EQ(dbf[10] | dbf[11] << 8, CONF_RECLEN);
  for (int i = 0; i < CONF_NFIELDS; ++i) {
    // Within a descriptor the name starts at byte 0, the type is at byte 11 and the length at byte
    // 16.
    const uint8_t* d = dbf.data() + 32 + 32 * i;
    EXPECT_STREQ(reinterpret_cast<const char*>(d), ConfFields[i].fnam);
    EXPECT_EQ(d[11], 'C');
    EXPECT_EQ(d[16], ConfFields[i].flen);
  }
  auto ndx = kvtest::readFile("KORVELAN.ndx");
  ASSERT_FALSE(ndx.empty());
  const std::string bytes(ndx.begin(), ndx.end());
  EXPECT_NE(bytes.find("Conf_Nbr"), std::string::npos);
}

TEST(ConfTable, UpperCaseFileNamesFromDosAreFound) {
  kvtest::TempDir dir;
  addConfs({makeConf(3, "Three")});
  ASSERT_EQ(::rename("KORVELAN.dbf", "KORVELAN.DBF"), 0);
  EXPECT_TRUE(CONFTABLEEXISTS());
}

TEST(ConfTable, FindConference) {
  kvtest::TempDir dir;
  // Added out of number order, so that record numbers and key order differ and a mix-up of the two
  // is noticed.
  auto nums = addConfs({makeConf(12, "Twelve"), makeConf(3, "Three"), makeConf(40, "Forty")});
  ConfFiles f;
  ASSERT_TRUE(OPENCONF(f));
  struct Case {
    const char* key;
    int32_t recno;
    const char* name;
  };
  // The misses fall between two keys (4), after the last (41) and before the first (1). All must
  // give 0, not the nearest record.
  const Case cases[] = {
      {"   3", nums[1], "Three"}, {"  12", nums[0], "Twelve"}, {"  40", nums[2], "Forty"},
      {"   4", 0, nullptr},      {"  41", 0, nullptr},        {"   1", 0, nullptr},
  };
  for (const auto& c : cases) {
    ConfRec r {};
    EXPECT_EQ(FINDCONF(f, c.key, r), c.recno) << c.key;
    if (c.name) {
      EXPECT_EQ(trimmed(r.Conf_Nm), c.name);
      EXPECT_STREQ(r.Conf_Nr, c.key);
    }
  }
  CLOSECONF(f);
}

TEST(ConfTable, ReaderOpenFailsCleanly) {
  kvtest::TempDir dir;
  ConfFiles f;
  EXPECT_FALSE(OPENCONF(f));
  EXPECT_EQ(f.dbf, -1);
  EXPECT_EQ(f.ndx, -1);
  addConfs({makeConf(1, "One")});
  // With only the index gone, the table half of the pair must not stay open either.
  ASSERT_EQ(::unlink("KORVELAN.ndx"), 0);
  EXPECT_FALSE(OPENCONF(f));
  EXPECT_EQ(f.dbf, -1);
  // Nothing was left open: every slot can be taken again.
  std::vector<int16_t> open;
  for (int i = 0; i < 14; ++i) open.push_back(TFDOPEN("KORVELAN"));
  for (int16_t h : open) EXPECT_GT(h, 0);
  for (int16_t h : open) TFDCLOSE(h);
}

TEST(ConfTable, TablesOfAnotherLayoutAreNotRead) {
  // Records are read straight into a ConfRec: a table whose fields differ
  // must be refused before any record is read.
  auto fields = [](auto edit) {
    // Every case starts from the right layout and changes one thing, so a refusal can only come
    // from that change.
    std::vector<TvarT> f(ConfFields, ConfFields + CONF_NFIELDS);
    edit(f);
    return f;
  };
  const std::pair<const char*, std::vector<TvarT>> cases[] = {
      {"wider name", fields([](auto& f) { f[1].flen = 60; })},
      {"narrower number", fields([](auto& f) { f[0].flen = 3; })},
      {"numeric field", fields([](auto& f) { f[6].ftyp = 'N'; })},
      {"renamed field", fields([](auto& f) { std::strcpy(f[3].fnam, "Dir"); })},
      {"ninth field", fields([](auto& f) { f.push_back({"Extra", 'C', 10, 0}); })},
      {"seven fields", fields([](auto& f) { f.pop_back(); })},
  };
  for (const auto& [what, defs] : cases) {
    SCOPED_TRACE(what);
    kvtest::TempDir dir;
    ASSERT_EQ(TFDCREATE(CONF_TABLE, static_cast<int16_t>(defs.size()), defs.data()), 0);
    ASSERT_EQ(TFICREATE(CONF_TABLE, CONF_KEYLEN, 'C', 0, CONF_KEYEXPR), 0);
    int16_t d = TFDOPEN(CONF_TABLE), n = TFIOPEN(CONF_TABLE);
    // One indexed record, so that a refused table cannot be mistaken for an empty one.
    int32_t r = TFDNEWREC(d);
    TFIPUTKEY(n, "   1", r);
    TFDCLOSE(d);
    TFICLOSE(n);
    const auto before = kvtest::readFile("KORVELAN.dbf");
    ConfFiles f;
    EXPECT_FALSE(OPENCONF(f));
    EXPECT_EQ(f.dbf, -1);
    // Such a table is no "no conferences": the list is a fatal failure
    // that names the file.
    EXPECT_EXIT(CONFENTRIES(), testing::ExitedWithCode(1), "KORVELAN.dbf: .*run kvcheck");
    // EXPECT_EXIT ran CONFENTRIES in a child process, but in this same directory, so its effect on
    // the file would show here too.
    EXPECT_EQ(kvtest::readFile("KORVELAN.dbf"), before);
  }
  // The same file under its DOS name, with the right layout, is read.
  kvtest::TempDir dir;
  addConfs({makeConf(1, "One")});
  ASSERT_EQ(::rename("KORVELAN.dbf", "KORVELAN.DBF"), 0);
  EXPECT_EQ(CONFENTRIES().size(), 1u);
}

TEST(ConfPickList, EntriesInIndexOrderNotCutAt254) {
  kvtest::TempDir dir;
  std::vector<ConfRec> recs;
  // Added from 300 down to 1, so a list in record order would come out reversed.
  for (int n = 300; n >= 1; --n) recs.push_back(makeConf(n, n % 2 ? "" : "Even"));
  addConfs(recs);
  auto list = CONFENTRIES();
  ASSERT_EQ(list.size(), 300u);
  for (size_t i = 0; i < list.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    EXPECT_EQ(list[i].number, n);
    EXPECT_EQ(list[i].position, static_cast<int>(i));
    char want[40];
    // An empty name leaves no space after the dash: 1 gives "Conf    1 -" and 2 gives "Conf    2 -
    // Even".
    std::snprintf(want, sizeof want, "Conf %4d -%s", n, n % 2 ? "" : " Even");
    EXPECT_EQ(list[i].text, want);
  }
}

TEST(ConfPickList, EntryTexts) {
  struct Case {
    int nr;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {7, "General", "Conf    7 - General"},
      {12, "Sale  ", "Conf   12 - Sale"},
      {9999, "Max", "Conf 9999 - Max"},
      {3, "", "Conf    3 -"},
  };
  for (const auto& c : cases) EXPECT_EQ(CONFENTRYTEXT(makeConf(c.nr, c.name)), c.text);
}

}  // namespace
