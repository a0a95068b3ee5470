// korvelan --export killed at its file changes, from the first to the last,
// over a conference whose four outputs (ANSI and ASCII bulletins, page and
// feed) already stand: once any program has started after the kill, the
// four are all the old ones or all the new ones, and the next export leaves
// nothing else beside them.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "settings/web_option.h"
#include "tests/export/export_fixture.h"
#include "tests/support/crash_run.h"
#include "tests/support/program_run.h"

namespace kvexport {
namespace {

const char* const kOutputs[] = {"NEWS.ANS", "NEWS.ASC", "NEWS.HTML", "NEWS.XML"};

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

using Set = std::map<std::string, kvtest::Bytes>;

Set outputs() {
  Set s;
  for (const char* n : kOutputs) s[n] = kvtest::readFile(std::string("out/") + n);
  return s;
}

void putOutputs(const Set& s) {
  for (const std::string& e : entries("out")) ::unlink(("out/" + e).c_str());
  for (const auto& [name, bytes] : s) kvtest::writeFile("out/" + name, bytes);
}

class KilledExport : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
    ASSERT_EQ(::mkdir("two", 0777), 0);
    Conference c = conference(1, "out");
    c.ansi = "NEWS.ANS";
    c.ascii = "NEWS.ASC";
    addConference(c);
    addConference(conference(2, "two"));
    addItems(numbered(1, 1, 3));
    addItems(numbered(2, 1, 1));
    BoardOptions.Codes = 'A';
    EXPECT_TRUE(WRITEOPTIONS());
    ASSERT_TRUE(WRITEWEBOPTION(true));
  }
};

TEST_F(KilledExport, AnyProgramAfterTheKillLeavesTheWholeOldSetOrTheWholeNewOne) {
  const std::string bin = std::string(KV_BIN_DIR);
  const std::vector<std::string> exportOne = {bin + "/korvelan", "--export", "1"};
  ASSERT_EQ(kvtest::runKilled(exportOne, 0).code, 0);
  const Set before = outputs();
  addItems({{1, 4, "Item 4", {"The newest"}}});
  const kvtest::DirFiles data = kvtest::saveDir();

  long total = 0;
  ASSERT_EQ(kvtest::runKilled(exportOne, 0, &total).code, 0);
  const Set after = outputs();
  ASSERT_GT(total, 10);
  for (const char* n : kOutputs) ASSERT_NE(after.at(n), before.at(n)) << n;

  // What may start next: a check, an import, the export of another conference.
  ASSERT_EQ(::mkdir("none", 0777), 0);
  const std::vector<std::vector<std::string>> next = {
      {bin + "/kvcheck"},
      {bin + "/kvintake", "--from", "none"},
      {bin + "/korvelan", "--export", "2"},
  };
  size_t k = 0;
  int oldSets = 0, newSets = 0;
  for (const long at : kvtest::killPoints(total, 12, 40)) {
    SCOPED_TRACE("killed before change " + std::to_string(at) + " of " + std::to_string(total));
    kvtest::restoreDir(data);
    putOutputs(before);
    const kvtest::CrashRun killed = kvtest::runKilled(exportOne, at);
    if (!killed.killed) {
      EXPECT_EQ(killed.code, 0);
    }
    const auto& program = next[k++ % next.size()];
    const kvtest::CrashRun r = kvtest::runKilled(program, -1);
    EXPECT_FALSE(r.killed) << program[0];
    const Set now = outputs();
    if (now == before) {
      ++oldSets;
    } else {
      ++newSets;
      for (const char* n : {"NEWS.ANS", "NEWS.ASC", "NEWS.HTML"}) EXPECT_EQ(now.at(n), after.at(n)) << n;
      const kvtest::Bytes& feed = now.at("NEWS.XML");
      EXPECT_NE(std::string(feed.begin(), feed.end()).find("<title>Item 4</title>"),
                std::string::npos);
    }
    // The next export of the conference removes whatever the killed one left.
    const kvtest::RunResult again = kvtest::runCommand(bin + "/korvelan --export 1");
    ASSERT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_EQ(entries("out"), std::vector<std::string>(std::begin(kOutputs), std::end(kOutputs)));
  }
  EXPECT_GT(oldSets, 0);
  EXPECT_GT(newSets, 0);
}

}  // namespace
}  // namespace kvexport
