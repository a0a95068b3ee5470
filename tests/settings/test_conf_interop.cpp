/*
 * Enters three conferences through the headless form and compares the resulting table with what a
 * separate Python reader prints, so the table is not judged by the code that wrote it. Keys and
 * expected lines are built in the same loop, which ties the order of the cases to the order of the
 * printed records. The reader starts only after CONFCONFIG has returned.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "settings/conf_screen.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace kvconf;

std::string readerOutput(const std::string& table) {
  const std::string cmd = std::string("/usr/bin/python3 -s ") + KV_SOURCE_DIR +
                          "/tests/settings/conf_dbfread.py " + table + " 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  int rc = ::pclose(p);
  // A nonzero status joins the text, so a failing reader cannot match even if its lines are right.
  if (rc != 0) out += "exit status " + std::to_string(rc);
  return out;
}

struct Typed {
  const char* nr;
  const char* name;
  const char* sysop;
  const char* path;
  const char* format;
  const char* ansi;
  const char* ascii;
  const char* stored;  // the line the reader prints
};

TEST(ConfInterop, TableWrittenByTheScreenReadsFieldForField) {
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("news", 0755), 0);
  ASSERT_EQ(::mkdir("news/Sale", 0755), 0);
  const Typed confs[] = {
      {"7", "general news", "o'neil bbs", "news/", "2", "BULL7", "bull7a",
       "   7|General News|O'Neil Bbs|news|BULL7|bull7a|   1|2"},
      {"1234", "for sale: a-z", "the host", "news/Sale", "3", "S.1", "s_2",
       "1234|For Sale: A-Z|The Host|news/Sale|S.1|s_2|   1|3"},
      {"42", "x", "y", ".", "1", "A", "B", "  42|X|Y|.|A|B|   1|1"},
  };
  HeadlessRun run;
  std::string expected;
  for (const auto& c : confs) {
    for (const char* t : {c.nr, c.name, c.sysop, c.path, c.format, c.ansi, c.ascii}) {
      run.text(t);
      run.keys({key::Tab});
    }
    // F2 stores the typed conference and opens a blank one.
    run.keys({key::F2});
    expected += std::string(c.stored) + "\n";
  }
  run.keys({key::Esc});
  run.run(CONFCONFIG);
  EXPECT_EQ(readerOutput("KORVELAN.dbf"), expected);
}

}  // namespace
