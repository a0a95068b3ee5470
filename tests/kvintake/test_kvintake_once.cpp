// The real kvintake over one news directory, again and again and at once,
// as cron runs it: each file is stored once, and with --done-dir it leaves
// the news directory once stored, also for a done directory on another file
// system.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kvintake/read_ahead.h"
#include "stored_items.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

const std::string kKvintake = std::string(KV_BIN_DIR) + "/kvintake";

// Enough files that they are read ahead on other threads.
constexpr int kFiles = static_cast<int>(ReadAhead::kFrom) + 50;

std::string nameOf(int i) { return std::to_string(1 + i % 3) + "-" + std::to_string(i) + ".nws"; }

// The news files of a night, under in/; their texts by name.
std::map<std::string, std::string> writeNews(const std::string& in) {
  std::map<std::string, std::string> files;
  ::mkdir(in.c_str(), 0755);
  for (int i = 0; i < kFiles; ++i) {
    const std::string text = "Item " + std::to_string(i) + "\n10:00\nJan 4\nline " +
                             std::to_string(i) + "\n";
    kvtest::writeFile(in + "/" + nameOf(i), text);
    files[nameOf(i)] = text;
  }
  return files;
}

// The stored items read back in the data directory: each key once, and
// the set of titles.
std::multiset<std::string> storedTitles(const std::string& data) {
  char here[4096];
  EXPECT_NE(::getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(::chdir(data.c_str()), 0);
  const kvtest::Stored s = kvtest::readBack();
  EXPECT_EQ(s.keys, kvtest::keysOf(s));
  EXPECT_EQ(::chdir(here), 0);
  std::multiset<std::string> titles;
  for (const kvtest::Item& i : s.items) titles.insert(i.title.substr(0, i.title.find_last_not_of(' ') + 1));
  return titles;
}

std::multiset<std::string> allTitles() {
  std::multiset<std::string> t;
  for (int i = 0; i < kFiles; ++i) t.insert("Item " + std::to_string(i));
  return t;
}

std::string run(const std::string& args) {
  return kvtest::shellQuote(kKvintake) + " " + args;
}

// Files of dir (not hidden) with their bytes.
std::map<std::string, std::string> filesOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& [name, bytes] : kvtest::treeSnapshot(dir))
    out[name] = std::string(bytes.begin(), bytes.end());
  return out;
}

TEST(KvintakeOnce, SecondRunOverTheSameDirectoryPassesEveryFileOver) {
  kvtest::TempDir dir;
  writeNews(dir.file("in"));
  ::mkdir(dir.file("data").c_str(), 0755);
  const std::string cmd = "cd " + kvtest::shellQuote(dir.file("in")) + " && " +
                          run("-d " + kvtest::shellQuote(dir.file("data")));
  const kvtest::RunResult first = kvtest::runCommand(cmd);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const kvtest::RunResult second = kvtest::runCommand(cmd);
  EXPECT_EQ(second.code, 0) << second.err;
  // Each file named once, in name order, as passed over.
  std::set<std::string> names;
  for (int i = 0; i < kFiles; ++i) names.insert(nameOf(i));
  std::string said;
  for (const std::string& n : names) {
    const std::string conf = n.substr(0, n.find('-'));
    const std::string item = n.substr(n.find('-') + 1, n.find('.') - n.find('-') - 1);
    said += "kvintake: " + n + " already stored (conference " + conf + ", item " + item +
            "): passed over\n";
  }
  EXPECT_EQ(second.err, said);
  EXPECT_EQ(storedTitles(dir.file("data")), allTitles());
}

// Four runs started together over one directory, with and without
// --done-dir: every run ends 0 and every file is stored once.
TEST(KvintakeOnce, RunsAtOnceOverOneDirectoryStoreEachFileOnce) {
  for (const bool done : {false, true}) {
    SCOPED_TRACE(done ? "with --done-dir" : "without --done-dir");
    kvtest::TempDir dir;
    const std::map<std::string, std::string> news = writeNews(dir.file("in"));
    ::mkdir(dir.file("data").c_str(), 0755);
    ::mkdir(dir.file("done").c_str(), 0755);
    const std::string one = "cd " + kvtest::shellQuote(dir.file("in")) + " && " +
                            run("-d " + kvtest::shellQuote(dir.file("data")) +
                                (done ? " --done-dir " + kvtest::shellQuote(dir.file("done")) : ""));
    std::string all;
    for (int k = 0; k < 4; ++k)
      all += "( " + one + "; echo $? > " + kvtest::shellQuote(dir.file("rc" + std::to_string(k))) +
             " ) 2>/dev/null & ";
    all += "wait";
    ASSERT_EQ(kvtest::runCommand(all).code, 0);
    for (int k = 0; k < 4; ++k) {
      const kvtest::Bytes rc = kvtest::readFile(dir.file("rc" + std::to_string(k)));
      EXPECT_EQ(std::string(rc.begin(), rc.end()), "0\n") << "run " << k;
    }
    EXPECT_EQ(storedTitles(dir.file("data")), allTitles());
    if (done) {
      EXPECT_EQ(filesOf(dir.file("done")), news);
      EXPECT_TRUE(filesOf(dir.file("in")).empty());
    } else {
      EXPECT_EQ(filesOf(dir.file("in")), news);
    }
  }
}

// A tmpfs mounted for the test: a done directory on another file system.
class Tmpfs {
 public:
  explicit Tmpfs(const std::string& at) : at_(at) {
    ::mkdir(at.c_str(), 0755);
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=16m") == 0)
      mounted_ = true;
    else
      why_ = std::strerror(errno);
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string at_, why_;
  bool mounted_ = false;
};

TEST(KvintakeOnce, DoneDirOnTheSameAndOnAnotherFileSystem) {
  kvtest::TempDir dir;
  const bool root = ::geteuid() == 0;
  std::unique_ptr<Tmpfs> tmpfs;
  if (root) tmpfs = std::make_unique<Tmpfs>(dir.file("other"));
  if (!root || !tmpfs->mounted())
    GTEST_SKIP() << "a done directory on another file system needs a tmpfs mounted, which needs "
                 << (root ? "a mount the system refused: " + tmpfs->why() : "root");
  struct stat a, b;
  ASSERT_EQ(::stat(dir.path().c_str(), &a), 0);
  ASSERT_EQ(::stat(dir.file("other").c_str(), &b), 0);
  ASSERT_NE(a.st_dev, b.st_dev);
  ::mkdir(dir.file("same").c_str(), 0755);

  for (const char* target : {"same", "other"}) {
    SCOPED_TRACE(target);
    const std::string in = dir.file(std::string("in-") + target);
    std::map<std::string, std::string> news = writeNews(in);
    ::chmod((in + "/" + nameOf(0)).c_str(), 0600);
    kvtest::writeFile(in + "/nodash.nws", std::string("Bad\n1\nD\n"));  // skipped: stays
    struct stat before;
    ASSERT_EQ(::stat((in + "/" + nameOf(1)).c_str(), &before), 0);
    const std::string doneDir = dir.file(target);
    // A first run without --done-dir, as if killed before it moved them:
    // the next run finds them stored and moves them all the same.
    const std::string data = dir.file(std::string("data-") + target);
    ::mkdir(data.c_str(), 0755);
    const std::string base = "cd " + kvtest::shellQuote(in) + " && " +
                             run("-d " + kvtest::shellQuote(data));
    ASSERT_EQ(kvtest::runCommand(base + " 2>/dev/null").code, 2);
    kvtest::writeFile(in + "/3-9999.nws", std::string("Late\n1\nD\nlate\n"));
    news["3-9999.nws"] = "Late\n1\nD\nlate\n";
    const kvtest::RunResult r =
        kvtest::runCommand(base + " --done-dir " + kvtest::shellQuote(doneDir));
    EXPECT_EQ(r.code, 2) << r.err;  // the skipped file
    EXPECT_NE(r.err.find("nodash.nws refused"), std::string::npos) << r.err;
    EXPECT_EQ(filesOf(in), (std::map<std::string, std::string>{{"nodash.nws", "Bad\n1\nD\n"}}));
    std::map<std::string, std::string> moved = filesOf(doneDir);
    EXPECT_EQ(moved, news);  // no leftover under a hidden name either
    struct stat st;
    ASSERT_EQ(::stat((doneDir + "/" + nameOf(0)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((doneDir + "/" + nameOf(1)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // A rename keeps the file itself on one file system.
    if (std::string(target) == "same") {
      EXPECT_EQ(st.st_ino, before.st_ino);
    }
    std::multiset<std::string> titles = allTitles();
    titles.insert("Late");
    EXPECT_EQ(storedTitles(data), titles);
    // The done directory gets emptied by hand before the next night.
    for (const auto& [name, text] : moved) ::unlink((doneDir + "/" + name).c_str());
  }
}

TEST(KvintakeOnce, DoneDirThatCannotBeUsedIsRefusedBeforeAnything) {
  kvtest::TempDir dir;
  writeNews(dir.file("in"));
  const kvtest::RunResult r = kvtest::runCommand(
      "cd " + kvtest::shellQuote(dir.file("in")) + " && " + run("--done-dir ../missing"));
  EXPECT_EQ(r.code, 66);
  EXPECT_EQ(r.err,
            "kvintake: cannot use done directory ../missing: No such file or directory (make it, "
            "or name another)\n");
  EXPECT_FALSE(kvtest::fileExists(dir.file("in/NEWSTEXT.dbf")));
}

}  // namespace
