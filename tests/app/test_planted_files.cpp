// Data files that are not files: a fifo, or a link to a device, planted
// under each name of the data directory. No program waits on it or reads it
// endlessly; each that needs the file ends with exit code 1 naming it, and
// nothing of the board is written.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/export/export_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/tmux_session.h"
#include "settings/web_option.h"

namespace kvexport {
namespace {

std::string q(const std::string& s) { return kvtest::shellQuote(s); }

const char* const kDataFiles[] = {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx", "KORVELAN.dbf",
                                  "KORVELAN.ndx", "KORVELAN.OPT", "KORVELAN.WEB", "KORVELAN.UTF", "KORVELAN.SAU", "KORVELAN.LIM",
                                  "KORVELAN.JNL"};

class PlantedDataFile : public ExportBoard {
 protected:
  std::string news;  // a news file to import, outside the data directory

  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
    addConference({});
    addItems(numbered(1, 1, 3));
    BoardOptions.Codes = 'A';
    EXPECT_TRUE(WRITEOPTIONS());
    ASSERT_TRUE(WRITEWEBOPTION(true));
    news = dir.file("incoming");
    ASSERT_EQ(::mkdir(news.c_str(), 0777), 0);
    kvtest::writeFile(news + "/1-9.nws", std::string("Ninth\r\n10:00\r\nJan 1\r\nText\r\n"));
  }

  // The board's regular files, by name (the planted one is never opened).
  std::map<std::string, kvtest::Bytes> board() {
    std::map<std::string, kvtest::Bytes> files;
    DIR* d = ::opendir(dir.path().c_str());
    while (dirent* e = d ? ::readdir(d) : nullptr) {
      const std::string name = e->d_name;
      struct stat st;
      if (::lstat(dir.file(name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          name != "database.err" && name != "KORVELAN.LCK")
        files[name] = kvtest::readFile(dir.file(name));
    }
    if (d) ::closedir(d);
    return files;
  }
};

TEST_F(PlantedDataFile, NoProgramWaitsOnItAndEachThatNeedsItSaysSo) {
  const std::string bin = kvtest::binPath("korvelan");
  const std::string data = q(dir.path());
  // The harness ends a run that hangs; 124 or a kill then fails the test.
  const std::string bound = "timeout -s KILL 60 ";
  const std::vector<std::string> programs = {
      bound + q(kvtest::binPath("kvcheck")) + " -d " + data,
      bound + q(kvtest::binPath("kvcheck")) + " --repair -d " + data,
      bound + q(kvtest::binPath("kvintake")) + " -d " + data + " --from " + q(news),
      bound + q(bin) + " -d " + data + " --export all",
  };
  for (const char* file : kDataFiles) {
    for (const char* kind : {"fifo", "device"}) {
      const std::string path = dir.file(file);
      struct stat was;
      const bool existed = ::lstat(path.c_str(), &was) == 0;
      const kvtest::Bytes saved = existed ? kvtest::readFile(path) : kvtest::Bytes{};
      ::unlink(path.c_str());
      if (std::string(kind) == "fifo") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
      } else {
        ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
      }
      for (const std::string& p : programs) {
        SCOPED_TRACE(std::string(file) + " " + kind + ": " + p);
        const auto before = board();
        const kvtest::RunResult r = kvtest::runCommand(p);
        ASSERT_NE(r.code, -1) << "killed: it hung";
        ASSERT_NE(r.code, 124) << "it hung";
        if (r.code != 0) {
          // The limits file is read per conference: that conference is not
          // exported (exit code 2), as for any unreadable limits file.
          EXPECT_EQ(r.code, std::string(file) == "KORVELAN.LIM" ? 2 : 1) << r.out << r.err;
          EXPECT_NE((r.out + r.err).find(file), std::string::npos) << r.out << r.err;
          const auto after = board();
          for (const auto& [n, b] : after)
            EXPECT_TRUE(before.count(n) && before.at(n) == b) << n << " written";
          for (const auto& [n, b] : before) EXPECT_TRUE(after.count(n)) << n << " removed";
        }
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);  // left where it was planted
        EXPECT_FALSE(S_ISREG(st.st_mode));
      }
      ::unlink(path.c_str());
      if (existed) kvtest::writeFile(path, saved);
    }
  }
}

}  // namespace
}  // namespace kvexport
