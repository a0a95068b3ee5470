// What a failure means, for every code of db/tferr.h: the file is named,
// the reason and a remedy are given; the system's reason wins over damage
// where the system has one.
#include "db/tfwhy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

// Every code tferr.h defines, read from the header itself so that a code
// added later is held to the same rule.
std::vector<std::pair<std::string, int>> everyCode() {
  // If the header cannot be opened, the loop ends at once and the list comes back empty, which the
  // size check in the test below turns into a failure.
  std::ifstream in(KV_SOURCE_DIR "/db/tferr.h");
  // A code is seen only in this form: one line, type int16_t, single blanks and a plain decimal
  // value. A declaration laid out otherwise is passed over without a message, so keep the header
  // and this pattern in step.
  const std::regex code(R"(constexpr int16_t (TFE_\w+) = (\d+);)");
  std::vector<std::pair<std::string, int>> codes;
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, code)) codes.push_back({m[1], std::stoi(m[2])});
  }
  return codes;
}

// The directory holds no data files here, so the rule is checked on what TFWHY says when every
// file is absent.
TEST(TfWhy, EveryCodeNamesAFileAReasonAndARemedy) {
  kvtest::TempDir dir;
  const auto codes = everyCode();
  // Guards against a pass with nothing tested: without it an empty or badly shortened list would
  // run through the loop and succeed.
  ASSERT_GT(codes.size(), 100u);
  const std::regex file(R"(^(NEWSTEXT\.(dbf|dbt|ndx)|KORVELAN\.(LCK|JNL)|the data files)$)");
  for (const auto& [name, code] : codes) {
    SCOPED_TRACE(name);
    const TfWhy why = TFWHY(static_cast<int16_t>(code), "NEWSTEXT");
    EXPECT_TRUE(std::regex_match(why.file, file)) << why.file;
    EXPECT_NE(why.reason.find("(TFile Error " + std::to_string(code) + ")"), std::string::npos)
        << why.reason;
    // The shortest suffix is 16 characters, so the reason must be longer than 24. With a
    // four-digit code the suffix takes 19, which leaves at least 6 characters that must be words.
    EXPECT_GT(why.reason.size(), std::string(" (TFile Error 1)").size() + 8) << why.reason;
    // A remedy is something to do: it names a program, a permission, a
    // backup, the disk or what to move.
    const std::regex remedy(
        R"(kvcheck|permission|backup|disk|move it|wait until|-d DIR|limit|read-only|directory)");
    EXPECT_TRUE(std::regex_search(why.remedy, remedy)) << why.remedy;
  }
}

// Each case puts one file or directory into a known state and compares the whole message, so file,
// reason, number and remedy are all held to the letter. Cases that share a code, such as the
// missing and the damaged index, show that the state on disk chooses the reason, not the code
// alone.
TEST(TfWhy, TheSystemsReasonBeforeDamage) {
  kvtest::TempDir dir;
  kvtest::Unprivileged user;
  // The superuser passes over permission bits, so the cases built on chmod would not fail as
  // expected without an ordinary user.
  if (!user.ok()) GTEST_SKIP() << "permissions cannot be made to apply";
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing. An ASSERT that fails inside
    // one leaves only that lambda; the comparison for the case still runs.
    void (*make)();
    int16_t err;
    const char* text;  // the whole TFWHYTEXT
  };
  const Case cases[] = {
      {"missing index", [] {}, TFE_NODE_READ,
       "NEWSTEXT.ndx: No such file or directory (TFile Error 3002); run kvcheck --repair, which "
       "builds it from its table"},
      {"damaged index", [] { kvtest::writeFile("NEWSTEXT.ndx", std::string(600, 'x')); },
       TFE_NODE_READ,
       "NEWSTEXT.ndx: an index block cannot be read: the file is cut short or damaged (TFile "
       "Error 3002); run kvcheck --repair, which rebuilds the index from its table"},
      {"table in another letter case, cut short",
       [] { kvtest::writeFile("NEWSTEXT.DBF", std::string(40, 'x')); }, TFE_DOPEN_SHORT,
       "NEWSTEXT.dbf: is shorter than its record count says (TFile Error 707); run kvcheck to "
       "see the damage, then restore the file from a backup"},
      {"table a directory", [] { ASSERT_EQ(::mkdir("NEWSTEXT.dbf", 0755), 0); }, TFE_DOPEN_FILE,
       "NEWSTEXT.dbf: is a directory, not a file (TFile Error 701); it must be a plain file: move "
       "it away"},
      {"memo unreadable",
       [] {
         kvtest::writeFile("NEWSTEXT.dbt", std::string(512, 'x'));
         // Mode 0 leaves the file in place but unopenable, so the refusal to open it is the
         // reason, whatever its contents are.
         ASSERT_EQ(::chmod("NEWSTEXT.dbt", 0), 0);
       },
       TFE_MOPEN_FILE,
       "NEWSTEXT.dbt: Permission denied (TFile Error 1701); give this user read and write "
       "permission on it"},
      {"memo read-only, written",
       [] {
         kvtest::writeFile("NEWSTEXT.dbt", std::string(512, 'x'));
         // The file can be read but not written, and the code is that of a failed write, so the
         // missing write permission explains it.
         ASSERT_EQ(::chmod("NEWSTEXT.dbt", 0444), 0);
       },
       TFE_MWRITE_BLOCK,
       "NEWSTEXT.dbt: Permission denied (TFile Error 1811); give this user read and write "
       "permission on it"},
      {"memo read-only, only read",
       [] {
         kvtest::writeFile("NEWSTEXT.dbt", std::string(512, 'x'));
         // Same bytes and mode as the case before, but the code is one of opening: reading is
         // allowed, so permission explains nothing and the damage is reported.
         ASSERT_EQ(::chmod("NEWSTEXT.dbt", 0444), 0);
       },
       TFE_MOPEN_SHORT,
       "NEWSTEXT.dbt: is shorter than its next free block says (TFile Error 1705); run kvcheck "
       "to see the damage, then restore the file from a backup"},
      {"busy", [] {}, TFE_SESSION_BUSY,
       "KORVELAN.LCK: is held by another program (TFile Error 5000); wait until the other "
       "program (korvelan storing, kvintake, kvcheck) is done, then run this again"},
      {"directory not writable", [] { ASSERT_EQ(::chmod(".", 0555), 0); }, TFE_SESSION_LOCKFILE,
       "KORVELAN.LCK: Permission denied (TFile Error 5001); the data directory is not writable: "
       "give this user write permission on it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made before make() runs, so that the relative names land in a fresh directory and no case
    // sees the files of another.
    kvtest::TempDir one;
    c.make();
    EXPECT_EQ(TFWHYTEXT(c.err, "NEWSTEXT"), c.text);
    ::chmod(".", 0755);
  }
  // A failed write that the file does not explain takes errno as it was.
  kvtest::TempDir last;
  kvtest::writeFile("NEWSTEXT.dbt", std::string(512, 'x'));
  // The memo exists and may be read and written, so nothing about the file accounts for the
  // failure, and the ENOSPC handed in supplies both the reason and the remedy.
  EXPECT_EQ(TFWHYTEXT(TFE_MWRITE_BLOCK, "NEWSTEXT", ENOSPC),
            "NEWSTEXT.dbt: No space left on device (TFile Error 1811); free some space on the "
            "disk");
}

TEST(TfWhy, WhyAPathCannotBeWritten) {
  kvtest::TempDir dir;
  kvtest::Unprivileged user;
  if (!user.ok()) GTEST_SKIP() << "permissions cannot be made to apply";
  ASSERT_EQ(::mkdir("ro", 0555), 0);
  ASSERT_EQ(::mkdir("rw", 0755), 0);
  ASSERT_EQ(::mkdir("rw/NEWS.ANS", 0755), 0);
  kvtest::writeFile("rw/locked", std::string("x"));
  ASSERT_EQ(::chmod("rw/locked", 0444), 0);
  // The directory part is looked at by itself: the message names "missing", not the file that was
  // to go into it.
  EXPECT_EQ(TFWRITEPROBLEM("missing/NEWS"), "directory missing: No such file or directory");
  EXPECT_EQ(TFWRITEPROBLEM("ro/NEWS"),
            "directory ro: Permission denied (the directory is not writable)");
  EXPECT_EQ(TFWRITEPROBLEM("rw/NEWS.ANS"), "rw/NEWS.ANS: is a directory, not a file");
  EXPECT_EQ(TFWRITEPROBLEM("rw/locked"), "rw/locked: Permission denied");
  // An empty answer means that the path can be written; the file need not exist yet.
  EXPECT_EQ(TFWRITEPROBLEM("rw/new"), "");
  ASSERT_EQ(::chmod("ro", 0755), 0);
}

}  // namespace
