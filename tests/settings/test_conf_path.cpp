/*
 * Checks how NEWSPATHEXISTS trims a typed path in place, reports whether it can be entered as a
 * directory, and puts the process back where the HomeDir was made. Paths are relative to the
 * temporary directory, so a call that failed to return home would upset the cases after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "settings/path_check.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

std::string cwd() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

struct PathCase {
  const char* typed;
  bool exists;
  const char* stored;
};

TEST(NewsPathCheck, StripsAndChecksAndReturnsHome) {
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("news", 0755), 0);
  ASSERT_EQ(::mkdir("news/conf7", 0755), 0);
  kvtest::writeFile("plain", std::string("x"));
  const std::string abs = dir.path() + "/news";
  // Trailing blanks go first, then a single slash: "news/   " becomes "news", but "news//" keeps
  // one slash. The lone "/" stays whole, and a plain file counts as missing.
  const PathCase cases[] = {
      {"news", true, "news"},
      {"news/", true, "news"},
      {"news/   ", true, "news"},
      {"news//", true, "news/"},
      {"news/conf7/", true, "news/conf7"},
      {"missing", false, "missing"},
      {"missing/", false, "missing"},
      {"plain", false, "plain"},
      {"", false, ""},
      {"   ", false, ""},
      {"/", true, "/"},
      {"..", true, ".."},
  };
  const std::string home = cwd();
  HomeDir remembered;
  for (const auto& c : cases) {
    char text[65];
    std::snprintf(text, sizeof text, "%s", c.typed);
    EXPECT_EQ(NEWSPATHEXISTS(text, remembered), c.exists) << '"' << c.typed << '"';
    EXPECT_STREQ(text, c.stored) << '"' << c.typed << '"';
    EXPECT_EQ(cwd(), home) << '"' << c.typed << '"';
  }
  char text[65];
  std::snprintf(text, sizeof text, "%s/", abs.c_str());
  EXPECT_TRUE(NEWSPATHEXISTS(text, remembered));
  EXPECT_EQ(std::string(text), abs);
  EXPECT_EQ(cwd(), home);
}

TEST(NewsPathCheck, ReturnsToTheRememberedDirectoryNotTheCurrentOne) {
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("a", 0755), 0);
  ASSERT_EQ(::mkdir("b", 0755), 0);
  const std::string home = cwd();
  HomeDir remembered;
  // HomeDir was made before this chdir, so "../a" is looked up from b while the return goes to the
  // parent.
  ASSERT_EQ(::chdir("b"), 0);
  char text[65] = "../a";
  EXPECT_TRUE(NEWSPATHEXISTS(text, remembered));
  EXPECT_EQ(cwd(), home);
}

TEST(NewsPathCheck, DirectoryWithoutSearchPermissionDoesNotExist) {
  kvtest::TempDir dir;
  // Root passes permission checks, so the locked directory would open for it.
  kvtest::Unprivileged user;
  if (!user.ok()) GTEST_SKIP() << "cannot leave the root identity";
  ASSERT_EQ(::mkdir("locked", 0600), 0);
  const std::string home = cwd();
  HomeDir remembered;
  char text[65] = "locked";
  EXPECT_FALSE(NEWSPATHEXISTS(text, remembered));
  EXPECT_EQ(cwd(), home);
  ::chmod("locked", 0755);
}

}  // namespace
