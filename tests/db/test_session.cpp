// Sessions: commit stores what the layer stores without one, rollback and a
// journal left behind put back every byte, the lock keeps a second process
// out and dies with its holder, and a change by another process is seen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tflkind.h"
#include "db/tfjournal.h"
#include "db/tfsession.h"
#include "db_test_util.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using kvtest::Bytes;

namespace {


using Snapshot = dbtest::NewsSnapshot;
Snapshot snapshot() { return dbtest::newsSnapshot(); }
void createNews() { ASSERT_TRUE(dbtest::createNews()); }

// Adds n items of conference conf: a text, a key, a record each.
void addItems(int16_t dbf, int16_t ndx, int conf, int from, int n) {
  for (int i = from; i < from + n; ++i)
    ASSERT_GT(dbtest::addNewsItem(dbf, ndx, conf, i, "text of item " + std::to_string(i)), 0)
        << i << " TfErr " << TfErr;
}

// A table of `items` items, stored and closed.
void storedNews(int items) {
  createNews();
  int16_t dbf = TFDOPEN("NEWSTEXT");
  int16_t ndx = TFIOPEN("NEWSTEXT");
  ASSERT_GT(dbf, 0);
  ASSERT_GT(ndx, 0);
  addItems(dbf, ndx, 1, 1, items);
  ASSERT_EQ(TFDCLOSE(dbf), 0);
  ASSERT_EQ(TFICLOSE(ndx), 0);
}

int countKeys() {
  int16_t ndx = TFIOPEN("NEWSTEXT");
  char key[16];
  int n = 0;
  for (int32_t r = TFIFIRST(ndx, key); r > 0; r = TFINEXT(ndx, key)) ++n;
  TFICLOSE(ndx);
  return n;
}

// The changes a session under test makes: appends that split index nodes,
// a record and a key removed, a record rewritten.
void changeNews() {
  int16_t dbf = TFDOPEN("NEWSTEXT");
  int16_t ndx = TFIOPEN("NEWSTEXT");
  ASSERT_GT(dbf, 0);
  addItems(dbf, ndx, 2, 1, 80);
  ASSERT_EQ(TFIDELKEY(ndx, "   1   3", 3), 0);
  ASSERT_EQ(TFDDELREC(dbf, 3), 0);
  char rec[99] = {};
  ASSERT_EQ(TFDREAD(dbf, 5, rec), 0);
  std::memcpy(rec + 31, "Changed", 8);
  ASSERT_EQ(TFDWRITE(dbf, 5, rec, TF_LIVE), 0);
  ASSERT_EQ(TFDCLOSE(dbf), 0);
  ASSERT_EQ(TFICLOSE(ndx), 0);
}

}  // namespace

TEST(Session, CommitStoresExactlyWhatTheLayerStoresWithoutOne) {
  Snapshot plain, journaled;
  {
    kvtest::TempDir dir;
    storedNews(40);
    changeNews();
    plain = snapshot();
  }
  kvtest::TempDir dir;
  storedNews(40);
  ASSERT_EQ(TFSBEGIN("."), 0);
  EXPECT_TRUE(TFSACTIVE());
  changeNews();
  ASSERT_EQ(TFSCOMMIT(), 0);
  EXPECT_FALSE(TFSACTIVE());
  journaled = snapshot();
  EXPECT_TRUE(plain == journaled);
  EXPECT_FALSE(kvtest::fileExists(TF_JOURNAL_NAME));
  EXPECT_EQ(countKeys(), 40 - 1 + 80);
}

TEST(Session, CommitStoresHeadersOfFilesLeftOpen) {
  kvtest::TempDir dir;
  storedNews(3);
  int16_t dbf = TFDOPEN("NEWSTEXT");
  int16_t ndx = TFIOPEN("NEWSTEXT");
  ASSERT_EQ(TFSBEGIN("."), 0);
  addItems(dbf, ndx, 1, 4, 40);
  ASSERT_EQ(TFSCOMMIT(), 0);
  // What another reader sees now, before any close.
  const Snapshot committed = snapshot();
  EXPECT_EQ(dbtest::le32(committed.files[0], 4), 43u);
  EXPECT_EQ(countKeys(), 43);
  ASSERT_EQ(TFDCLOSE(dbf), 0);
  ASSERT_EQ(TFICLOSE(ndx), 0);
  EXPECT_TRUE(snapshot() == committed) << "closing after the commit writes nothing more";
}

// What the commit's whileLocked sees: the changes as stored, the journal
// gone, and the lock still held against every other process.
TEST(Session, CommitRunsWhileLockedAfterTheChangesStandBeforeTheLockGoes) {
  kvtest::TempDir dir;
  storedNews(3);
  ASSERT_EQ(TFSBEGIN("."), 0);
  changeNews();
  int runs = 0;
  Snapshot inside;
  int otherBegin = -1;
  ASSERT_EQ(TFSCOMMIT([&] {
              ++runs;
              inside = snapshot();
              EXPECT_FALSE(kvtest::fileExists(TF_JOURNAL_NAME));
              const pid_t child = fork();
              if (child == 0) {
                TfLockWaitMs = 0;
                _exit(TFSBEGIN(".") == -1 && TfErr == TFE_SESSION_BUSY ? 0 : 1);
              }
              int status = -1;
              waitpid(child, &status, 0);
              otherBegin = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }),
            0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(otherBegin, 0) << "another process got the lock while whileLocked ran";
  EXPECT_TRUE(inside == snapshot()) << "whileLocked saw the files before the change stood";
  EXPECT_EQ(countKeys(), 3 - 1 + 80);
  ASSERT_EQ(TFSBEGIN("."), 0) << "the lock went after whileLocked";
  ASSERT_EQ(TFSCOMMIT(), 0);
}

TEST(Session, RollbackPutsBackEveryByteAndClosesStoreNothing) {
  kvtest::TempDir dir;
  storedNews(40);
  kvtest::writeFile("KORVELAN.dbf", Bytes{'o', 'l', 'd'});
  const Snapshot before = snapshot();
  int16_t dbf = TFDOPEN("NEWSTEXT");
  int16_t ndx = TFIOPEN("NEWSTEXT");
  ASSERT_EQ(TFSBEGIN("."), 0);
  addItems(dbf, ndx, 3, 1, 60);
  ASSERT_EQ(TFIFLUSH(ndx), 0);
  // A file emptied and one created inside the session.
  int fd = TFLCREATE("KORVELAN.dbf");
  ASSERT_GE(fd, 0);
  ASSERT_EQ(TFLWRITE(fd, 0, "new bytes", 9), 9);
  TFLCLOSE(fd);
  fd = TFLCREATE("EXTRA.dbf");
  ASSERT_GE(fd, 0);
  TFLCLOSE(fd);
  TFSROLLBACK();
  EXPECT_FALSE(TFSACTIVE());
  EXPECT_EQ(TFDRECCOUNT(dbf), 40) << "the open table reads its header again";
  ASSERT_EQ(TFDCLOSE(dbf), 0);
  ASSERT_EQ(TFICLOSE(ndx), 0);
  EXPECT_TRUE(snapshot() == before);
  EXPECT_EQ(kvtest::readFile("KORVELAN.dbf"), (Bytes{'o', 'l', 'd'}));
  EXPECT_FALSE(kvtest::fileExists("EXTRA.dbf"));
  EXPECT_FALSE(kvtest::fileExists(TF_JOURNAL_NAME));
}

TEST(Session, CloseAllInsideASessionRollsItBack) {
  kvtest::TempDir dir;
  storedNews(10);
  const Snapshot before = snapshot();
  ASSERT_EQ(TFSBEGIN("."), 0);
  int16_t dbf = TFDOPEN("NEWSTEXT");
  int16_t ndx = TFIOPEN("NEWSTEXT");
  addItems(dbf, ndx, 1, 11, 30);
  TfErr = 1234;
  TFCLOSEALL();  // the fatal path
  EXPECT_EQ(TfErr, 1234);
  EXPECT_FALSE(TFSACTIVE());
  EXPECT_TRUE(snapshot() == before);
}

namespace {

// Writes a journal by hand: what a session that died after syncing it and
// overwriting its files would have left.
struct LeftJournal {
  uint32_t salt = 77;
  std::string bytes = tfJournalHeader(77);
  void length(const char* name, uint32_t len) {
    tfJournalAppend(bytes, salt, TF_JLENGTH, name, len, nullptr, 0);
  }
  void original(const char* name, uint32_t at, const Bytes& b) {
    tfJournalAppend(bytes, salt, TF_JBYTES, name, at, b.data(), static_cast<uint32_t>(b.size()));
  }
  void created(const char* name) { tfJournalAppend(bytes, salt, TF_JCREATED, name, 0, nullptr, 0); }
  // As the session marks a sync: the journal's bytes so far are on the disk.
  void synced() {
    tfJournalAppend(bytes, salt, TF_JSYNCED, TF_JOURNAL_NAME, static_cast<uint32_t>(bytes.size()),
                    nullptr, 0);
  }
  void write() const { kvtest::writeFile(TF_JOURNAL_NAME, Bytes(bytes.begin(), bytes.end())); }
};

// A crash in the middle of a commit: the table's first page overwritten,
// records appended, a new file made.
Bytes crashedCommit(LeftJournal& j) {
  storedNews(5);
  const Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
  j.length("NEWSTEXT.dbf", static_cast<uint32_t>(dbf.size()));
  j.original("NEWSTEXT.dbf", 0, Bytes(dbf.begin(), dbf.begin() + 512));
  j.created("NEWTABLE.dbf");
  j.synced();  // synced before the first page was overwritten
  Bytes damaged = dbf;
  for (size_t i = 4; i < 40; ++i) damaged[i] = 0xEE;
  damaged.resize(dbf.size() + 3000, 'x');
  kvtest::writeFile("NEWSTEXT.dbf", damaged);
  kvtest::writeFile("NEWTABLE.dbf", Bytes{1, 2, 3});
  return dbf;
}

std::string logText() {
  Bytes b = kvtest::readFile("database.err");
  return std::string(b.begin(), b.end());
}

}  // namespace

TEST(Session, JournalLeftBehindIsRolledBackAndLogged) {
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "with a torn last record" : "whole");
    kvtest::TempDir dir;
    LeftJournal j;
    const Bytes original = crashedCommit(j);
    if (torn) {
      // A record that never reached the disk whole: its range was never
      // overwritten, so it is passed over.
      j.original("NEWSTEXT.dbt", 0, Bytes(512, 0x55));
      j.bytes.resize(j.bytes.size() - 100);
    }
    j.write();
    const Bytes memo = kvtest::readFile("NEWSTEXT.dbt");
    ASSERT_EQ(TFSBEGIN("."), 0);
    ASSERT_EQ(TFSCOMMIT(), 0);
    EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), original);
    EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbt"), memo);
    EXPECT_FALSE(kvtest::fileExists("NEWTABLE.dbf"));
    EXPECT_FALSE(kvtest::fileExists(TF_JOURNAL_NAME));
    EXPECT_EQ(logText(), "Unfinished change rolled back from KORVELAN.JNL TFile Error 5010\r\n");
  }
}

TEST(Session, RecoverOutsideASessionUndoesTheJournalToo) {
  kvtest::TempDir dir;
  LeftJournal j;
  const Bytes original = crashedCommit(j);
  j.write();
  ASSERT_EQ(TFSRECOVER("."), 0);
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), original);
  EXPECT_FALSE(kvtest::fileExists(TF_JOURNAL_NAME));
  EXPECT_EQ(TFSRECOVER("."), 0) << "nothing left to do";
}

// A journal planted by another user who may write the data directory names
// a file elsewhere as the new file of a replacement: a rollback run as root
// must not remove it. The same record is undone in a directory that user
// owns, where their own program could have put the file.
TEST(Session, AnotherUsersJournalReplacesOnlyInThatUsersDirectories) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
  constexpr uid_t kNobody = 65534;
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("elsewhere", 0755), 0);
  kvtest::writeFile("elsewhere/precious", Bytes{'k', 'e', 'e', 'p'});
  struct stat st {};
  ASSERT_EQ(::stat("elsewhere/precious", &st), 0);
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  TfReplace forged;
  forged.dir = std::string(cwd) + "/elsewhere";
  std::free(cwd);
  forged.name = "precious";
  forged.temp = ".precious.tmp";
  forged.backup = ".precious.old";
  forged.newDev = static_cast<uint64_t>(st.st_dev);
  forged.newIno = static_cast<uint64_t>(st.st_ino);
  LeftJournal j;
  const std::vector<uint8_t> data = tfReplaceData(forged);
  tfJournalAppend(j.bytes, j.salt, TF_JREPLACED, tfReplaceName(forged), 0, data.data(),
                  static_cast<uint32_t>(data.size()));
  j.write();
  ASSERT_EQ(::chown(TF_JOURNAL_NAME, kNobody, kNobody), 0);

  EXPECT_EQ(TFSRECOVER("."), -1);
  EXPECT_EQ(TfErr, TFE_JOURNAL_FOREIGN);
  EXPECT_TRUE(kvtest::fileExists("elsewhere/precious"));
  EXPECT_TRUE(kvtest::fileExists(TF_JOURNAL_NAME));

  ASSERT_EQ(::chown("elsewhere", kNobody, kNobody), 0);
  EXPECT_EQ(TFSRECOVER("."), 0);
  EXPECT_FALSE(kvtest::fileExists("elsewhere/precious"));
  EXPECT_FALSE(kvtest::fileExists(TF_JOURNAL_NAME));
}

TEST(Session, DamagedJournalStopsBeforeAnyFileIsTouched) {
  struct Case {
    const char* what;
    void (*damage)(std::string&);
  } cases[] = {
      {"bad magic", [](std::string& b) { b[0] = 'X'; }},
      {"bad header checksum", [](std::string& b) { b[9] ^= 1; }},
      {"a bad record before a sound one", [](std::string& b) { b[16 + 20] ^= 0x40; }},
      {"a record naming a file elsewhere",
       [](std::string& b) { tfJournalAppend(b, 77, TF_JLENGTH, "../x.dbf", 0, nullptr, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir dir;
    LeftJournal j;
    crashedCommit(j);
    c.damage(j.bytes);
    j.write();
    const Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
    EXPECT_EQ(TFSBEGIN("."), -1);
    EXPECT_EQ(TfErr, TFE_JOURNAL_DAMAGED);
    EXPECT_FALSE(TFSACTIVE());
    EXPECT_EQ(TFSRECOVER("."), -1);
    EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), dbf);
    EXPECT_TRUE(kvtest::fileExists("NEWTABLE.dbf"));
    EXPECT_TRUE(kvtest::fileExists(TF_JOURNAL_NAME));
  }
}

TEST(Session, UnreadableJournalStopsBeforeAnyFileIsTouched) {
  kvtest::TempDir dir;
  storedNews(2);
  const Snapshot before = snapshot();
  ASSERT_EQ(::mkdir(TF_JOURNAL_NAME, 0755), 0);  // opens, but is no journal
  EXPECT_EQ(TFSBEGIN("."), -1);
  EXPECT_EQ(TfErr, TFE_LKIND);
  EXPECT_EQ(TFERRDETAIL().rfind("KORVELAN.JNL: a directory", 0), 0u) << TFERRDETAIL();
  EXPECT_FALSE(TFSACTIVE());
  EXPECT_TRUE(snapshot() == before);
  ::rmdir(TF_JOURNAL_NAME);
}

TEST(Session, JournalCutInsideItsHeaderHeldNothing) {
  kvtest::TempDir dir;
  storedNews(2);
  const Snapshot before = snapshot();
  kvtest::writeFile(TF_JOURNAL_NAME, Bytes{'K', 'V', 'J'});
  ASSERT_EQ(TFSBEGIN("."), 0);
  ASSERT_EQ(TFSCOMMIT(), 0);
  EXPECT_TRUE(snapshot() == before);
  EXPECT_FALSE(kvtest::fileExists(TF_JOURNAL_NAME));
}

namespace {

// A child process that holds a session until killed; returns its pid once
// the lock is taken.
pid_t holdSession() {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    if (TFSBEGIN(".") != 0) _exit(1);
    int16_t dbf = TFDOPEN("NEWSTEXT");
    int16_t ndx = TFIOPEN("NEWSTEXT");
    addItems(dbf, ndx, 9, 1, 50);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  close(ready[1]);
  char c;
  const bool ok = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  return ok ? pid : -1;
}

}  // namespace

TEST(Session, SecondProcessWaitsThenGivesUpAndGetsTheLockOnceTheHolderDies) {
  kvtest::TempDir dir;
  storedNews(4);
  const Snapshot before = snapshot();
  const pid_t holder = holdSession();
  ASSERT_GT(holder, 0);
  TfLockWaitMs = 300;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TFSBEGIN("."), -1);
  EXPECT_EQ(TfErr, TFE_SESSION_BUSY);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(TFSRECOVER("."), 0) << "a live session's journal is left alone";
  EXPECT_TRUE(kvtest::fileExists(TF_JOURNAL_NAME));

  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_EQ(TFSBEGIN("."), 0) << "the kernel dropped the dead holder's lock";
  ASSERT_EQ(TFSCOMMIT(), 0);
  TfLockWaitMs = 5000;
  EXPECT_TRUE(snapshot() == before) << "the dead holder's changes were rolled back";
  EXPECT_EQ(countKeys(), 4);
}

TEST(Session, ChangesByAnotherProcessAreSeenByHandlesOpenBeforeTheSession) {
  kvtest::TempDir dir;
  storedNews(3);
  int16_t dbf = TFDOPEN("NEWSTEXT");
  int16_t ndx = TFIOPEN("NEWSTEXT");
  char key[16];
  ASSERT_EQ(TFIFIRST(ndx, key), 1);  // a cached path the other process will change
  pid_t pid = fork();
  if (pid == 0) {
    if (TFSBEGIN(".") != 0) _exit(1);
    int16_t d = TFDOPEN("NEWSTEXT");
    int16_t n = TFIOPEN("NEWSTEXT");
    addItems(d, n, 5, 1, 40);
    TFDCLOSE(d);
    TFICLOSE(n);
    _exit(TFSCOMMIT() == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  ASSERT_EQ(TFSBEGIN("."), 0);
  EXPECT_EQ(TFDRECCOUNT(dbf), 43);
  addItems(dbf, ndx, 7, 1, 2);
  ASSERT_EQ(TFDCLOSE(dbf), 0);
  ASSERT_EQ(TFICLOSE(ndx), 0);
  ASSERT_EQ(TFSCOMMIT(), 0);
  EXPECT_EQ(countKeys(), 45);
  int16_t again = TFDOPEN("NEWSTEXT");
  EXPECT_EQ(TFDRECCOUNT(again), 45);
  TFDCLOSE(again);
}

TEST(Session, BeginTwiceAndCommitWithoutBeginAreRefused) {
  kvtest::TempDir dir;
  EXPECT_EQ(TFSCOMMIT(), -1);
  EXPECT_EQ(TfErr, TFE_SESSION_STATE);
  ASSERT_EQ(TFSBEGIN("."), 0);
  EXPECT_EQ(TFSBEGIN("."), -1);
  EXPECT_EQ(TfErr, TFE_SESSION_STATE);
  EXPECT_TRUE(TFSACTIVE());
  EXPECT_EQ(TFSCOMMIT(), 0);
}
