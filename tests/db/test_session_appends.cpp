// Appends within a session are gathered and written later: every read, seek
// and close of the file, through any handle, sees them, and a commit leaves
// them in the file even when the process dies right after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db/tfile.h"
#include "db/tfjournal.h"
#include "db/tfsession.h"
#include "db/tfsys.h"
#include "db_test_util.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using kvtest::Bytes;

namespace {

constexpr int32_t kHeader = 32 + 32 * 7 + 1;
constexpr int32_t kRecord = 99;

using Snapshot = dbtest::NewsSnapshot;
Snapshot snapshot() { return dbtest::newsSnapshot(); }
void createNews() { ASSERT_TRUE(dbtest::createNews()); }

std::string textOf(int i) { return "text of item " + std::to_string(i) + std::string(i * 37 % 700, 'x'); }

// Adds item i as kvintake does (text, record number, key, record) and, when
// check is set, reads each part back at once through the table, its memo
// file and a second handle of the table file.
void addItem(int16_t dbf, int16_t ndx, int i, bool check, int raw = -1) {
  char rec[kRecord] = {};
  const int32_t no = dbtest::addNewsItem(dbf, ndx, 1, i, textOf(i), rec);
  ASSERT_GT(no, 0) << i << " TfErr " << TfErr;
  if (!check) return;
  if (raw >= 0) {
    // The file's end and the record's bytes through another handle, first.
    const int32_t at = kHeader + (no - 1) * kRecord;
    EXPECT_EQ(TFLSEEK(raw, 0, SEEK_END), at + kRecord) << i;
    char flag = 0;
    char title[8] = {};
    ASSERT_EQ(TFLREAD(raw, at, &flag, 1), 1);
    EXPECT_EQ(flag, ' ');
    ASSERT_EQ(TFLREAD(raw, at + 1 + 4 + 4 + 20, title, 6), 6);
    EXPECT_STREQ(title, "Title ");
  }
  char back[kRecord] = {};
  ASSERT_EQ(TFDREAD(dbf, no, back), 0) << i;
  EXPECT_EQ(std::memcmp(back, rec, 10), 0) << i;
  EXPECT_EQ(std::strncmp(back + 31, rec + 31, std::strlen(rec + 31)), 0) << i;
  EXPECT_EQ(std::memcmp(back + 95, rec + 95, 4), 0) << i;
  int32_t block = 0;
  std::memcpy(&block, rec + 95, 4);
  static char memo[30001];
  ASSERT_EQ(TFDMEMOREAD(dbf, block, memo), 0) << i;
  EXPECT_EQ(std::string(memo), textOf(i)) << i;
}

// The table with items 1..20, then items 21..(20 + n) added: with or
// without a session, checking each part as it is added.
void buildNews(int n, bool session, bool check) {
  createNews();
  int16_t dbf = TFDOPEN("NEWSTEXT");
  int16_t ndx = TFIOPEN("NEWSTEXT");
  ASSERT_GT(dbf, 0);
  ASSERT_GT(ndx, 0);
  for (int i = 1; i <= 20; ++i) addItem(dbf, ndx, i, false);
  ASSERT_EQ(TFDCLOSE(dbf), 0);
  ASSERT_EQ(TFICLOSE(ndx), 0);
  if (session) {
    ASSERT_EQ(TFSBEGIN("."), 0);
  }
  dbf = TFDOPEN("NEWSTEXT");
  ndx = TFIOPEN("NEWSTEXT");
  const int raw = check ? TFLOPEN("NEWSTEXT.dbf") : -1;
  for (int i = 21; i < 21 + n; ++i) addItem(dbf, ndx, i, check, raw);
  if (raw >= 0) {
    ASSERT_EQ(TFLCLOSE(raw), 0);
  }
  ASSERT_EQ(TFDCLOSE(dbf), 0);
  ASSERT_EQ(TFICLOSE(ndx), 0);
  if (session) {
    ASSERT_EQ(TFSCOMMIT(), 0);
  }
}

Snapshot plainNews(int n) {
  kvtest::TempDir dir;
  buildNews(n, false, false);
  return snapshot();
}

}  // namespace

TEST(SessionAppends, EveryReadAndSeekOfTheFileSeesThemAndTheBytesAreTheSame) {
  const Snapshot plain = plainNews(300);
  kvtest::TempDir dir;
  buildNews(300, true, true);
  EXPECT_TRUE(snapshot() == plain);
}

TEST(SessionAppends, CloseWritesThemWhileTheSessionGoesOnAndRollbackDropsThem) {
  kvtest::TempDir dir;
  kvtest::writeFile("PLAIN.BIN", std::string("orig"));
  ASSERT_EQ(TFSBEGIN("."), 0);
  int fd = TFLOPEN("PLAIN.BIN");
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(TFLWRITE(fd, 4 + i * 3, "abc", 3), 3);
  ASSERT_EQ(TFLWRITE(fd, 10, "XY", 2), 2);  // inside what was appended
  ASSERT_EQ(TFLCLOSE(fd), 0);
  std::string want = "orig";
  for (int i = 0; i < 100; ++i) want += "abc";
  want.replace(10, 2, "XY");
  const Bytes closed = kvtest::readFile("PLAIN.BIN");
  EXPECT_EQ(std::string(closed.begin(), closed.end()), want);
  TFSROLLBACK();
  const Bytes back = kvtest::readFile("PLAIN.BIN");
  EXPECT_EQ(std::string(back.begin(), back.end()), "orig");
}

TEST(SessionAppends, KilledRightAfterTheCommitLeavesEveryAppend) {
  const Snapshot plain = plainNews(200);
  kvtest::TempDir dir;
  kvtest::writeFile("PLAIN.BIN", std::string("orig"));
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Nothing closed, no exit handlers: the commit alone must have stored it.
    createNews();
    int16_t dbf = TFDOPEN("NEWSTEXT");
    int16_t ndx = TFIOPEN("NEWSTEXT");
    for (int i = 1; i <= 20; ++i) addItem(dbf, ndx, i, false);
    TFDCLOSE(dbf);
    TFICLOSE(ndx);
    if (TFSBEGIN(".") != 0) ::_exit(2);
    dbf = TFDOPEN("NEWSTEXT");
    ndx = TFIOPEN("NEWSTEXT");
    for (int i = 21; i < 221; ++i) addItem(dbf, ndx, i, false);
    // A plain file too, whose appends nothing reads back before the commit.
    const int fd = TFLOPEN("PLAIN.BIN");
    TFLWRITE(fd, 4, "appended", 8);
    if (TFSCOMMIT() != 0) ::_exit(3);
    ::kill(::getpid(), SIGKILL);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_FALSE(kvtest::fileExists(TF_JOURNAL_NAME));
  EXPECT_TRUE(snapshot() == plain);
  const Bytes b = kvtest::readFile("PLAIN.BIN");
  EXPECT_EQ(std::string(b.begin(), b.end()), "origappended");
}

TEST(SessionAppends, TextsAreOneWriteEachAndWaitForTheNextReadInASession) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFMCREATE("M"), 0);
  int16_t h = TFMOPEN("M");
  ASSERT_GT(h, 0);
  const std::string text = std::string(1500, 'q') + "\n\x1a";
  int32_t block = 0;
  // Outside a session: the file's end asked, then filler and text at once.
  uint64_t before = TfSysCalls;
  ASSERT_EQ(TFMWRITE(h, &block, text.c_str()), 0);
  EXPECT_EQ(TfSysCalls - before, 2u);
  ASSERT_EQ(TFSBEGIN("."), 0);
  ASSERT_EQ(TFMWRITE(h, &block, text.c_str()), 0);
  before = TfSysCalls;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(TFMWRITE(h, &block, text.c_str()), 0);
  EXPECT_EQ(TfSysCalls - before, 0u) << "the end is known and the texts are gathered";
  static char back[30001];
  ASSERT_EQ(TFMREAD(h, block, back), 0);
  EXPECT_EQ(std::string(back), std::string(1500, 'q'));
  ASSERT_EQ(TFMCLOSE(h), 0);
  ASSERT_EQ(TFSCOMMIT(), 0);
  // Twelve texts of three blocks each, the last one ending its file.
  EXPECT_EQ(kvtest::readFile("M.dbt").size(), 512u + 11 * 1536 + 1502);
}
