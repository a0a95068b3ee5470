/*
 * Checks where FINDHELPFILE looks for a help file, and in which order, on real files and
 * directories. The relative names work because the temporary directory is also the current one.
 */
#include "app/help_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

TEST(HelpSetup, SearchOrderCurrentDirectoryPathThenDataDirectory) {
  kvtest::TempDir dir;
  for (const char* d : {"p1", "p2", "data", "empty"}) ASSERT_EQ(mkdir(d, 0755), 0);
  ASSERT_EQ(mkdir("p1/KORVELAN.HLP", 0755), 0);  // a directory is no help file
  kvtest::writeFile("p2/KORVELAN.HLP", "*I\n");
  kvtest::writeFile("data/KORVELAN.HLP", "*I\n");
  kvtest::writeFile("sub.HLP", "*I\n");
  // Only p2 ends in a slash: the result must neither double it nor lack one after a directory
  // without it, such as data.
  const std::string p1 = dir.file("p1"), p2 = dir.file("p2") + "/";
  const std::string data = dir.file("data"), empty = dir.file("empty");

  struct Case {
    std::string name;
    std::string path;
    bool nullPath;
    std::string dataDir;
    std::string want;
  };
  // Empty PATH elements are passed over, and a name with a slash is tried only as given, even when
  // PATH or the data directory has the file.
  const Case cases[] = {
      {"KORVELAN.HLP", p1 + ":" + p2, false, data, p2 + "KORVELAN.HLP"},
      {"KORVELAN.HLP", "::" + empty + ":" + p1, false, data, data + "/KORVELAN.HLP"},
      {"KORVELAN.HLP", "", true, data, data + "/KORVELAN.HLP"},
      {"KORVELAN.HLP", empty, false, "", ""},
      {"KORVELAN.HLP", empty, false, empty, ""},
      {"sub.HLP", p2, false, data, "sub.HLP"},
      {"./sub.HLP", p2, false, data, "./sub.HLP"},
      {"p2/KORVELAN.HLP", "", false, "", "p2/KORVELAN.HLP"},
      {"p1/KORVELAN.HLP", p2, false, data, ""},
      {"missing/KORVELAN.HLP", p2, false, data, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " PATH=" + c.path);
    EXPECT_EQ(FINDHELPFILE(c.name, c.nullPath ? nullptr : c.path.c_str(), c.dataDir), c.want);
  }
}
