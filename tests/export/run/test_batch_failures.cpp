// korvelan --export over data files that are missing, damaged or cannot be
// used: "no items" only when the news table is not there; every other
// failure is said on standard error with the file, the system's reason and
// the remedy, with the exit code of the shared table, and leaves the data
// files as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/tfexit.h"
#include "tests/export/export_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/tmux_session.h"

namespace kvexport {
namespace {

using Snapshot = std::map<std::string, kvtest::Bytes>;

std::string q(const std::string& s) { return kvtest::shellQuote(s); }

// As root, permissions would not apply: the programs run as nobody then.
std::string asUser(const std::string& dir) {
  if (::geteuid() != 0) return "";
  const kvtest::RunResult r = kvtest::runCommand("chown -R 65534:65534 " + q(dir));
  EXPECT_EQ(r.code, 0) << r.err;
  return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
}

class BatchFailures : public ExportBoard {
 protected:
  void board() {
    addConference(conference(1, "out"));
    addConference(conference(2, "out2"));
    ASSERT_EQ(::mkdir("out", 0777), 0);
    ASSERT_EQ(::mkdir("out2", 0777), 0);
    addItems({{1, 1, "One", {"first"}}, {2, 1, "Two", {"second"}}});
    EXPECT_TRUE(WRITEOPTIONS());
  }
};

struct Case {
  const char* what;
  std::function<void()> spoil;  // run in the data directory
  std::string args;
  int code;
  std::vector<std::string> err;  // each in standard error
  std::string out;               // standard output holds it ("" : nothing asked)
  bool quietOut = false;         // standard output must be empty
};

TEST_F(BatchFailures, DamageAndUnusableFilesAreNamedNeverTakenForNoItems) {
  const Case cases[] = {
      {"news table missing: none there", [] {
         for (const char* f : {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx"})
           ASSERT_EQ(::unlink(f), 0);
       },
       "--export all", kExitOk, {}, "conference 1: no items, bulletins left as they are"},
      {"memo file cut short", [] { ASSERT_EQ(::truncate("NEWSTEXT.dbt", 100), 0); },
       "--export all", kExitFailed,
       {"NEWSTEXT.dbt: is shorter than its next free block says", "run kvcheck"}, "", true},
      {"table cut short", [] {
         struct stat st {};
         ASSERT_EQ(::stat("NEWSTEXT.dbf", &st), 0);
         ASSERT_EQ(::truncate("NEWSTEXT.dbf", st.st_size - 40), 0);
       },
       "--export 1", kExitFailed,
       {"NEWSTEXT.dbf: is shorter than its record count says", "run kvcheck"}, "", true},
      {"news table is a directory", [] {
         ASSERT_EQ(::unlink("NEWSTEXT.dbf"), 0);
         ASSERT_EQ(::mkdir("NEWSTEXT.dbf", 0777), 0);
       },
       "--export all", kExitFailed, {"NEWSTEXT.dbf: is a directory, not a file", "move it away"},
       "", true},
      {"memo file is a directory", [] {
         ASSERT_EQ(::unlink("NEWSTEXT.dbt"), 0);
         ASSERT_EQ(::mkdir("NEWSTEXT.dbt", 0777), 0);
       },
       "--export all", kExitFailed, {"NEWSTEXT.dbt: is a directory, not a file"}, "", true},
      {"index cut short", [] { ASSERT_EQ(::truncate("NEWSTEXT.ndx", 512), 0); },
       "--export all", kExitFailed, {"NEWSTEXT.ndx: ", "run kvcheck --repair"}, "", true},
      {"news table unreadable", [] { ASSERT_EQ(::chmod("NEWSTEXT.dbf", 0), 0); },
       "--export all", kExitFailed,
       {"NEWSTEXT.dbf: Permission denied", "give this user read and write permission on it"}, "",
       true},
      {"conference table unreadable", [] { ASSERT_EQ(::chmod("KORVELAN.dbf", 0), 0); },
       "--export all", kExitFailed, {"KORVELAN.dbf: Permission denied"}, "", true},
      {"conference index cut short", [] { ASSERT_EQ(::truncate("KORVELAN.ndx", 100), 0); },
       "--export 1", kExitFailed, {"KORVELAN.ndx: ", "run kvcheck --repair"}, "", true},
      {"data directory read-only", [] { ASSERT_EQ(::chmod(".", 0555), 0); }, "--export all",
       kExitNoDir, {"KORVELAN.LCK: Permission denied", "the data directory is not writable"}, "",
       true},
      {"data directory read-only, one conference", [] { ASSERT_EQ(::chmod(".", 0555), 0); },
       "--export 1", kExitNoDir, {"KORVELAN.LCK: Permission denied"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir own;
    ASSERT_EQ(::mkdir("data", 0777), 0);
    ASSERT_EQ(::chdir("data"), 0);
    board();
    TFCLOSEALL();
    c.spoil();
    const std::string data = own.file("data");
    Snapshot before = kvtest::treeSnapshot(data);
    const std::string user = asUser(own.path());
    const kvtest::RunResult r = kvtest::runCommand(
        "cd / && " + user + q(kvtest::binPath("korvelan")) + " -d " + q(data) + " " + c.args);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    for (const std::string& e : c.err) EXPECT_NE(r.err.find(e), std::string::npos) << r.err;
    if (c.quietOut) {
      EXPECT_EQ(r.out, "");
    }
    if (!c.out.empty()) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
    // Nothing is made of damaged files: the data files are as they were,
    // beside the lock file and the log line.
    ::chmod(data.c_str(), 0777);
    Snapshot after = kvtest::treeSnapshot(data);
    for (Snapshot* s : {&before, &after}) {
      s->erase("KORVELAN.LCK");
      s->erase("database.err");
      for (auto it = s->begin(); it != s->end();)
        it = it->first.rfind("out", 0) == 0 ? s->erase(it) : std::next(it);
    }
    EXPECT_TRUE(after == before);
    ASSERT_EQ(::chdir(own.path().c_str()), 0);
    ::chmod("data/NEWSTEXT.dbf", 0644);
    ::chmod("data/KORVELAN.dbf", 0644);
  }
}

}  // namespace
}  // namespace kvexport
