// The real kvintake program, run in a temporary directory of news files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kvintake/read_ahead.h"
#include "stored_items.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using kvtest::Item;
using kvtest::want;

struct Result {
  int code = -1;
  std::string out, err;
};

// Runs kvintake in the current directory; fileLimit > 0 caps the size of
// every file it writes (a full disk, as far as it can tell).
Result runKvintake(rlim_t fileLimit = 0) {
  const std::string bin = std::string(KV_BIN_DIR) + "/kvintake";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(".kv_out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(".kv_err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (fileLimit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit lim{fileLimit, fileLimit};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ::execl(bin.c_str(), "kvintake", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Result r;
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const kvtest::Bytes out = kvtest::readFile(".kv_out");
  const kvtest::Bytes err = kvtest::readFile(".kv_err");
  r.out.assign(out.begin(), out.end());
  r.err.assign(err.begin(), err.end());
  ::unlink(".kv_out");
  ::unlink(".kv_err");
  return r;
}

std::string fileText(const char* name) {
  const kvtest::Bytes b = kvtest::readFile(name);
  return std::string(b.begin(), b.end());
}

TEST(KvintakeProgram, ImportsSilentlyWithExitZero) {
  kvtest::TempDir dir;
  kvtest::writeFile("7-5.NWS", std::string("Board news\r\n4:30 PM\r\nDecember 3, 1988\r\nHello\r\nWorld\r\n"));
  kvtest::writeFile("12-3.nws", std::string("Other\n16:30\n12/03/88\n"));
  const Result r = runKvintake();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(kvtest::fileExists("database.err"));
  const kvtest::Stored s = kvtest::readBack();
  EXPECT_EQ(s.items, (std::vector<Item>{
                         want("  12", "   3", "Other", "16:30", "12/03/88", nullptr),
                         want("   7", "   5", "Board news", "4:30 PM", "December 3, 1988",
                              "Hello\nWorld"),
                     }));
  EXPECT_EQ(s.keys, kvtest::keysOf(s));
  // The news files stay where they were.
  EXPECT_TRUE(kvtest::fileExists("7-5.NWS"));
  EXPECT_TRUE(kvtest::fileExists("12-3.nws"));
}

TEST(KvintakeProgram, SkippedFilesGiveExitTwo) {
  kvtest::TempDir dir;
  kvtest::writeFile("news.nws", std::string("T\n1\nD\nx\n"));
  ASSERT_EQ(::symlink("nowhere", "3-3.nws"), 0);
  kvtest::writeFile("3-4.nws", std::string("T\n1\nD\nx\n"));
  const Result r = runKvintake();
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("news.nws"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("3-3.nws"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("3-4.nws"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  EXPECT_EQ(kvtest::readBack().items.size(), 1u);
}

// The bad news files through the real program: those it cannot
// store faithfully are refused, each named with the reason, the others are
// stored, the fields never run into each other; exit code 2, nothing on
// standard output, the news files left in place.
TEST(KvintakeProgram, BadNewsFilesAreRefusedNeverMangled) {
  kvtest::TempDir dir;
  const std::string ok = "T\n1\nD\nx\n";
  const struct {
    const char* name;
    std::string content;
    const char* said;  // the line on standard error; nullptr: none
  } cases[] = {
      {"1-1000.nws", ok, nullptr},
      {"1-10001.nws", ok,
       "kvintake: 1-10001.nws refused: the sequence number 10001 does not fit its 4 digits; name "
       "it conference-sequence.nws, numbers 0 to 9999 (7-12.nws)\n"},
      {"1-20270104.nws", ok,
       "kvintake: 1-20270104.nws refused: the sequence number 20270104 does not fit its 4 digits; "
       "name it conference-sequence.nws, numbers 0 to 9999 (7-12.nws)\n"},
      {"12345-1.nws", ok,
       "kvintake: 12345-1.nws refused: the conference number 12345 does not fit its 4 digits; "
       "name it conference-sequence.nws, numbers 0 to 9999 (7-12.nws)\n"},
      {"2-1.nws", "Only a title\n",
       "kvintake: 2-1.nws refused: it ends after line 1, before its date line; a news file holds "
       "a title, a time and a date line, then the text\n"},
      {"3-1.nws", std::string(79, 'W') + "\n10:00\nJan 1\nBody\n",
       "kvintake: 3-1.nws: line longer than its field, cut: title 79 to 50 characters\n"},
      {"4-1.nws", std::string("T\n1\nD\nab\tc") + '\0' + "d\n",
       "kvintake: 4-1.nws: 1 TAB expanded to spaces (stops every 8 columns), 1 NUL byte stored as "
       "a space\n"},
      {"a-b.nws", ok,
       "kvintake: a-b.nws refused: the conference number \"a\" is not all digits; name it "
       "conference-sequence.nws, numbers 0 to 9999 (7-12.nws)\n"},
  };
  std::string said;  // the cases are in byte order of their names
  for (const auto& c : cases) {
    kvtest::writeFile(c.name, c.content);
    if (c.said) said += c.said;
  }
  const Result r = runKvintake();
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, said);  // in name order
  const kvtest::Stored s = kvtest::readBack();
  EXPECT_EQ(s.items, (std::vector<Item>{
                         want("   1", "1000", "T", "1", "D", "x"),
                         want("   3", "   1", std::string(50, 'W'), "10:00", "Jan 1", "Body"),
                         want("   4", "   1", "T", "1", "D", "ab      c d"),
                     }));
  EXPECT_EQ(s.keys, kvtest::keysOf(s));
  for (const auto& c : cases) EXPECT_TRUE(kvtest::fileExists(c.name)) << c.name;
}

// A UTF-8 news file is stored as CP437, its fields and pieces measured in
// CP437 characters; characters without a CP437 form become "?" and give one
// warning line for the file, which leaves the exit code alone.
TEST(KvintakeProgram, Utf8FilesAreStoredAsCp437) {
  kvtest::TempDir dir;
  std::string e60, e60cp;
  for (int i = 0; i < 60; ++i) e60 += "\xC3\xA9", e60cp += '\x82';
  kvtest::writeFile("7-12.nws", "Caf\xC3\xA9 \xE2\x82\xAC\n\xC2\xB1" "1h\n12. M\xC3\xA4rz\n"
                                "\xE2\x95\x94\xE2\x95\x90 \xE2\x86\x92 \xF0\x9F\x98\x80\n" +
                                    e60 + e60 + "\n");
  kvtest::writeFile("7-13.nws", "Caf\x82\n\xF1" "1h\n" "D\n\xC9\xCD\n");
  kvtest::writeFile("7-14.nws", e60 + "\n1\nD\n\xE2\x82\xAC\n");
  kvtest::writeFile("news.nws", std::string("T\n1\nD\nx\n"));
  const Result r = runKvintake();
  EXPECT_EQ(r.code, 2) << "the skipped file's code stands";
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "kvintake: 7-12.nws: 3 characters have no CP437 form\n"
            "kvintake: 7-14.nws: 1 character has no CP437 form\n"
            "kvintake: 7-14.nws: line longer than its field, cut: title 60 to 50 characters\n"
            "kvintake: news.nws refused: no \"-\" before the \".\" in the name; name it "
            "conference-sequence.nws, numbers 0 to 9999 (7-12.nws)\n");
  const kvtest::Stored s = kvtest::readBack();
  EXPECT_EQ(s.items, (std::vector<Item>{
                         want("   7", "  12", "Caf\x82 ?", "\xF1" "1h", "12. M\x84rz",
                              ("\xC9\xCD ? ?\n" + e60cp + std::string(18, '\x82') + "\n" +
                               std::string(42, '\x82'))
                                  .c_str()),
                         want("   7", "  13", "Caf\x82", "\xF1" "1h", "D", "\xC9\xCD"),
                         want("   7", "  14", e60cp.substr(0, 50), "1", "D", "?"),
                     }));
}

TEST(KvintakeProgram, RefusedTableIsFatalAndLogged) {
  kvtest::TempDir dir;
  ASSERT_EQ(runKvintake().code, 0);  // creates the table
  kvtest::Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
  dbf[0] = 0x30;
  kvtest::writeFile("NEWSTEXT.dbf", dbf);
  kvtest::writeFile("1-1.nws", std::string("T\n1\nD\nx\n"));

  for (int run = 1; run <= 2; ++run) {
    const Result r = runKvintake();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "kvintake: Conference database open failure TFile Error 703\n"
              "kvintake: NEWSTEXT.dbf: is not a dBASE III table (TFile Error 703); run kvcheck to "
              "see the damage, then restore the file from a backup\n");
  }
  // Two runs, two lines, the earlier first; nothing created anew.
  EXPECT_EQ(fileText("database.err"),
            "Conference database open failure TFile Error 703\r\n"
            "Conference database open failure TFile Error 703\r\n");
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), dbf);
}

TEST(KvintakeProgram, MissingIndexFailsAtTheFirstKey) {
  kvtest::TempDir dir;
  ASSERT_EQ(runKvintake().code, 0);
  ASSERT_EQ(::unlink("NEWSTEXT.ndx"), 0);
  kvtest::writeFile("1-1.nws", std::string("T\n1\nD\nx\n"));
  const Result r = runKvintake();
  EXPECT_EQ(r.code, 1);
  // The item's number is looked up before anything is stored for it.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "kvintake: Reading news index TFile Error 2100\n"
            "kvintake: NEWSTEXT.ndx: No such file or directory (TFile Error 2100); run kvcheck "
            "--repair, which builds it from its table\n");
  EXPECT_EQ(fileText("database.err"), "Reading news index TFile Error 2100\r\n");
  // No record is left half there.
  const int16_t t = TFDOPEN("NEWSTEXT");
  ASSERT_GT(t, 0);
  const int32_t n = TFDRECCOUNT(t);
  for (int32_t rec = 1; rec <= n; ++rec) EXPECT_EQ(TFDREAD(t, rec, nullptr), 1) << rec;
  EXPECT_EQ(TFDCLOSE(t), 0);
}

TEST(KvintakeProgram, FatalErrorLeavesTheTableAsBeforeTheRun) {
  // The memo file may grow to 4 blocks: three short texts fit, the fourth
  // cannot be written, and the run's session is rolled back whole. In the
  // larger run the read-ahead is still reading when the import ends.
  for (const int files : {5, static_cast<int>(ReadAhead::kFrom) + 5}) {
    SCOPED_TRACE(files);
    kvtest::TempDir dir;
    ASSERT_EQ(runKvintake().code, 0);
    for (int k = 1; k <= files; ++k) {
      const std::string name = "1-" + std::to_string(k) + ".nws";
      kvtest::writeFile(name, "Title " + name + "\n1\nD\nText of " + name + "\n");
    }
    const kvtest::Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
    const kvtest::Bytes dbt = kvtest::readFile("NEWSTEXT.dbt");
    const kvtest::Bytes ndx = kvtest::readFile("NEWSTEXT.ndx");
    const Result r = runKvintake(4 * 512);
    EXPECT_EQ(r.code, 1);
    const std::string prefix = "kvintake: Error writing News memo TFile Error ";
    ASSERT_EQ(r.err.compare(0, prefix.size(), prefix), 0) << r.err;
    const int code = std::stoi(r.err.substr(prefix.size()));
    EXPECT_GE(code, 1806);
    EXPECT_LE(code, 1812);
    const std::string line = r.err.substr(10, r.err.find('\n') - 10);
    EXPECT_EQ(fileText("database.err"), line + "\r\n");
    // The system's reason for the write, with its remedy.
    EXPECT_NE(r.err.find("\nkvintake: NEWSTEXT.dbt: File too large"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("raise the limit"), std::string::npos) << r.err;
    EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), dbf);
    EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbt"), dbt);
    EXPECT_EQ(kvtest::readFile("NEWSTEXT.ndx"), ndx);
    EXPECT_FALSE(kvtest::fileExists("KORVELAN.JNL"));

    // Once there is room again, a new run imports all of them once.
    ASSERT_EQ(runKvintake().code, 0);
    const kvtest::Stored s = kvtest::readBack();
    EXPECT_EQ(s.items.size(), static_cast<size_t>(files));
    EXPECT_EQ(s.keys, kvtest::keysOf(s));
  }
}

TEST(KvintakeProgram, TableNamedInAnotherLetterCaseIsUsedNotMadeAnew) {
  // As brought over from DOS, among the news files: the one pass over the
  // directory must see it.
  kvtest::TempDir dir;
  kvtest::writeFile("1-1.nws", std::string("First\n1\nD\nx\n"));
  ASSERT_EQ(runKvintake().code, 0);
  ASSERT_EQ(::rename("NEWSTEXT.dbf", "NEWSTEXT.DBF"), 0);
  ASSERT_EQ(::rename("NEWSTEXT.dbt", "NEWSTEXT.DBT"), 0);
  ASSERT_EQ(::rename("NEWSTEXT.ndx", "NEWSTEXT.NDX"), 0);
  ::unlink("1-1.nws");
  kvtest::writeFile("1-2.nws", std::string("Second\n1\nD\ny\n"));
  ASSERT_EQ(runKvintake().code, 0);
  EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.dbf"));
  EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.dbt"));
  ASSERT_EQ(::rename("NEWSTEXT.DBF", "NEWSTEXT.dbf"), 0);
  ASSERT_EQ(::rename("NEWSTEXT.DBT", "NEWSTEXT.dbt"), 0);
  ASSERT_EQ(::rename("NEWSTEXT.NDX", "NEWSTEXT.ndx"), 0);
  const kvtest::Stored s = kvtest::readBack();
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[0].text, "x");
  EXPECT_EQ(s.items[1].text, "y");
  EXPECT_EQ(s.keys, kvtest::keysOf(s));
}

TEST(KvintakeProgram, TableCutShortIsNamedAndNeverExtended) {
  kvtest::TempDir dir;
  kvtest::writeFile("1-1.nws", std::string("T\n1\nD\nx\n"));
  kvtest::writeFile("1-2.nws", std::string("T\n1\nD\ny\n"));
  ASSERT_EQ(runKvintake().code, 0);
  kvtest::Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
  dbf.resize(dbf.size() - 50);  // the last record half gone, the header intact
  kvtest::writeFile("NEWSTEXT.dbf", dbf);
  const Result r = runKvintake();
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "kvintake: Conference database open failure TFile Error 707\n"
            "kvintake: NEWSTEXT.dbf: is shorter than its record count says (TFile Error 707); run "
            "kvcheck to see the damage, then restore the file from a backup\n");
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), dbf);
}

// Anything but its own options is refused before a file is touched: the
// usage on standard error, exit code 64, no table made, no file read.
TEST(KvintakeProgram, RefusesWhatItDoesNotKnow) {
  kvtest::TempDir dir;
  kvtest::writeFile("2-2.nws", std::string("T\n1\nD\nx\n"));
  const std::string bin = std::string(KV_BIN_DIR) + "/kvintake";
  for (const char* args : {"-x /y", "other.nws", "-d", "--from", "--from=", "--helpme", "-m"}) {
    SCOPED_TRACE(args);
    const std::string cmd = "'" + bin + "' " + args + " >/dev/null 2>.kv_err";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 64);
    EXPECT_NE(fileText(".kv_err").find("Usage: kvintake"), std::string::npos);
    ::unlink(".kv_err");
    EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.dbf"));
    EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.ndx"));
  }
}

}  // namespace
