// Bulletin directories that others may write to, and bulletin names that
// are not plain files: the export writes only the files it made, never
// through a name someone else planted, and two names of one file are
// refused before anything is written.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/export/export_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/tmux_session.h"
#include "settings/web_option.h"

namespace kvexport {
namespace {

std::string q(const std::string& s) { return kvtest::shellQuote(s); }

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool isLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

const char* const kOutputs[] = {"NEWS.ANS", "NEWS.ASC", "NEWS.HTML", "NEWS.XML"};

// Conference 1 writes its four outputs into pub/, a directory every local
// user may write to, as boards often set them up; each holds "old <name>".
class SharedBulletinDir : public ExportBoard {
 protected:
  std::string pub, secret;

  void SetUp() override {
    ExportBoard::SetUp();
    pub = dir.file("pub");
    ASSERT_EQ(::mkdir(pub.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(pub.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // others may pass through to pub/
    Conference c = conference(1, pub);
    c.ansi = "NEWS.ANS";
    c.ascii = "NEWS.ASC";
    addConference(c);
    addItems(numbered(1, 1, 3));
    BoardOptions.Codes = 'A';
    EXPECT_TRUE(WRITEOPTIONS());
    ASSERT_TRUE(WRITEWEBOPTION(true));
    for (const char* n : kOutputs) kvtest::writeFile(pub + "/" + n, "old " + std::string(n));
    // A file only root may read or write: what the other user is after.
    secret = dir.file("secret");
    kvtest::writeFile(secret, std::string("root's own\n"));
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  }

  kvtest::RunResult exportAs(const std::string& env) {
    return kvtest::runCommand(env + " " + q(kvtest::binPath("korvelan")) + " -d " +
                              q(dir.path()) + " --export 1");
  }
};

// The other user swaps a temporary file of the export for a link to the
// secret file, right after the export made it, or right before the export
// renames it into place: each output in turn, each moment. The export, run
// as root, never writes or reads through the link, puts no link in place
// of a bulletin and says which file it could not write.
TEST_F(SharedBulletinDir, TemporaryFileSwappedByAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the export as root against another user";
  const std::string lib = std::string(KV_TEST_BIN_DIR) + "/libkv_swaptemp.so";
  // Run as nobody: may write to pub/, may not touch the secret file.
  const std::string attacker =
      "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c 'rm -f \"$0\" && ln -s " +
      secret + " \"$0\"'";
  for (const char* moment : {"create", "rename"}) {
    for (const char* name : kOutputs) {
      SCOPED_TRACE(std::string(moment) + " " + name);
      const kvtest::RunResult r = exportAs(
          "LD_PRELOAD=" + q(lib) + " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0" +
          " KV_SWAP_AT=" + moment + " KV_SWAP_NAME=" + q(std::string(name) + ".") +
          " KV_SWAP_CMD=" + q(attacker));
      EXPECT_EQ(r.code, 2) << r.out << r.err;
      EXPECT_NE(r.err.find("cannot write " + pub + "/" + name +
                           ": its temporary file was replaced"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(fileText(secret), "root's own\n");
      for (const char* n : kOutputs) {
        EXPECT_FALSE(isLink(pub + "/" + n)) << n;
        EXPECT_EQ(fileText(pub + "/" + n).find("root's own"), std::string::npos) << n;
      }
      // The planted link is the other user's to clear; nothing of the export's stays.
      for (const std::string& e : entries(pub)) {
        if (e[0] != '.') continue;
        EXPECT_TRUE(isLink(pub + "/" + e)) << e;
        ::unlink((pub + "/" + e).c_str());
      }
    }
  }
  // Left alone, the same export replaces all four.
  const kvtest::RunResult r = exportAs("");
  EXPECT_EQ(r.code, 0) << r.err;
  for (const char* n : kOutputs)
    EXPECT_EQ(fileText(pub + "/" + n).rfind("old ", 0), std::string::npos) << n;
  EXPECT_EQ(entries(pub), std::vector<std::string>(std::begin(kOutputs), std::end(kOutputs)));
}

// Two outputs that are one file: links to one target, or one name for both
// bulletins. Refused before anything is written, the target untouched.
TEST_F(SharedBulletinDir, TwoOutputsOfOneFileAreRefused) {
  kvtest::writeFile(dir.file("target"), std::string("target"));
  ::unlink((pub + "/NEWS.ANS").c_str());
  ::unlink((pub + "/NEWS.HTML").c_str());
  ASSERT_EQ(::symlink(dir.file("target").c_str(), (pub + "/NEWS.ANS").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("target").c_str(), (pub + "/NEWS.HTML").c_str()), 0);
  const auto before = kvtest::treeSnapshot(pub);
  kvtest::RunResult r = exportAs("");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("cannot write " + pub + "/NEWS.HTML: it is the same file as " + pub +
                       "/NEWS.ANS"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(fileText(dir.file("target")), "target");
  EXPECT_EQ(kvtest::treeSnapshot(pub), before);
  EXPECT_TRUE(isLink(pub + "/NEWS.ANS"));

  // The ANSI and ASCII names alike (a table written by another tool; the
  // conference screen refuses it).
  ConfFiles files = OPENCONFCREATE();
  ConfRec rec{};
  ASSERT_EQ(TFDREAD(files.dbf, 1, &rec), 0);
  std::strcpy(rec.ANSI_Nm, "NEWS.ASC");
  ASSERT_EQ(TFDWRITE(files.dbf, 1, &rec, TF_LIVE), 0);
  CLOSECONF(files);
  ASSERT_TRUE(WRITEWEBOPTION(false));
  r = exportAs("");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("cannot write " + pub + "/NEWS.ASC: it is the same file as"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(fileText(pub + "/NEWS.ASC"), "old NEWS.ASC");
  EXPECT_EQ(kvtest::treeSnapshot(pub), before);
}

// Names in the way that are no plain files: a fifo, a device, a link to
// either, a dangling link. The export never opens them; each is replaced
// by its new bulletin (the link itself, not what it leads to).
TEST_F(SharedBulletinDir, FifosDevicesAndLinksAtTheNamesAreReplaced) {
  ::unlink((pub + "/NEWS.ANS").c_str());
  ::unlink((pub + "/NEWS.ASC").c_str());
  ::unlink((pub + "/NEWS.HTML").c_str());
  ::unlink((pub + "/NEWS.XML").c_str());
  ASSERT_EQ(::mkfifo((pub + "/NEWS.ANS").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
  ASSERT_EQ(::symlink(dir.file("fifo").c_str(), (pub + "/NEWS.ASC").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (pub + "/NEWS.HTML").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("nothing").c_str(), (pub + "/NEWS.XML").c_str()), 0);
  const kvtest::RunResult r = exportAs("");
  EXPECT_EQ(r.code, 0) << r.err;
  for (const char* n : kOutputs) {
    struct stat st;
    ASSERT_EQ(::lstat((pub + "/" + n).c_str(), &st), 0) << n;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << n;
    EXPECT_GT(st.st_size, 0) << n;
  }
  EXPECT_FALSE(kvtest::fileExists(dir.file("nothing")));
}

}  // namespace
}  // namespace kvexport
