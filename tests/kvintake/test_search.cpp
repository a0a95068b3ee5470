/*
 * Checks the mask matcher and the directory search against real files. A search test makes files
 * by bare name in a temporary directory, runs the search through a helper and compares the names
 * with a list in byte order. The entries handed to the callback stay in one shared vector, so a
 * test can look at sizes and attributes afterwards, but only until the next search clears it.
 */
#include "kvintake/search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

TEST(MaskMatch, Cases) {
  // Letter case is ignored, a star may stand for no characters, and a question mark takes exactly
  // one: "?-?.nws" refuses "17-5.nws" because the 7 stands where the dash must be. An empty mask
  // matches only an empty name.
  const struct {
    const char* mask;
    const char* name;
    bool want;
  } cases[] = {
      {"*.nws", "7-5.nws", true},   {"*.nws", "7-5.NWS", true},  {"*.nws", "7-5.Nws", true},
      {"*.nws", ".nws", true},      {"*.nws", "7-5.nwsx", false}, {"*.nws", "7-5.nw", false},
      {"*.nws", "nws", false},      {"*.nws", "a.b.nws", true},  {"*.nws", "x.nws.bak", false},
      {"?-?.nws", "7-5.nws", true}, {"?-?.nws", "17-5.nws", false}, {"*", "", true},
      {"", "", true},               {"", "a", false},             {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},     {"*.*", "a.b", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MASKMATCH(c.mask, c.name), c.want) << c.mask << " / " << c.name;
  }
}

std::vector<FindEntry> found;
void collect(const FindEntry& e) { found.push_back(e); }

std::vector<std::string> namesFound(const char* mask, uint8_t attrib) {
  found.clear();
  SEARCHENGINE(mask, attrib, collect);
  std::vector<std::string> names;
  for (const FindEntry& e : found) names.push_back(e.name);
  return names;
}

TEST(SearchEngine, OrdinaryFilesInByteOrderWithSizes) {
  kvtest::TempDir dir;
  kvtest::writeFile("b-1.nws", std::string("abc"));
  kvtest::writeFile("B-2.NWS", std::string("12345"));
  kvtest::writeFile("a-10.nws", std::string(""));
  kvtest::writeFile("a-9.Nws", std::string("x"));
  kvtest::writeFile("other.txt", std::string("no"));
  kvtest::writeFile(".hidden-1.nws", std::string("h"));
  ASSERT_EQ(::mkdir("d-1.nws", 0755), 0);

  // Capitals sort before small letters, and digits compare as characters, not as numbers: "a-10"
  // comes before "a-9" because '1' is less than '9'.
  const std::vector<std::string> want = {"B-2.NWS", "a-10.nws", "a-9.Nws", "b-1.nws"};
  EXPECT_EQ(namesFound("*.nws", FA_ARCH), want);
  // Stops the test here on a wrong count, since the indexes below would run past the end.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].size(), 5);
  EXPECT_EQ(found[3].size(), 3);
  for (const FindEntry& e : found) EXPECT_EQ(e.attrib, FA_ARCH);

  // The directory flag adds directories to the ordinary files; it does not replace them.
  const std::vector<std::string> withDirs = {"B-2.NWS", "a-10.nws", "a-9.Nws", "b-1.nws",
                                             "d-1.nws"};
  EXPECT_EQ(namesFound("*.nws", FA_ARCH | FA_DIREC), withDirs);
  const std::vector<std::string> withHidden = {".hidden-1.nws", "B-2.NWS", "a-10.nws",
                                               "a-9.Nws", "b-1.nws"};
  EXPECT_EQ(namesFound("*.nws", FA_ARCH | FA_HIDDEN), withHidden);
}

TEST(SearchEngine, EmptyDirectoryYieldsNothing) {
  kvtest::TempDir dir;
  EXPECT_TRUE(namesFound("*.nws", FA_ARCH).empty());
}

TEST(SearchEngine, ManyFilesEachOnceInOrder) {
  // Names in a scrambled creation order.
  kvtest::TempDir dir;
  std::vector<std::string> want;
  // 7919 leaves 119 modulo 2600, which shares no factor with 2600, so the first number takes each
  // value from 0 to 2599 once and no name repeats: 0-0, 119-1, 238-2 and so on.
  for (int i = 0; i < 2600; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%d-%d.nws", (i * 7919) % 2600, i % 13);
    kvtest::writeFile(name, std::string("t"));
    want.push_back(name);
  }
  kvtest::writeFile("zz.txt", std::string("not matched"));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(namesFound("*.nws", FA_ARCH), want);
}

TEST(SearchEngine, NamesAlikeInTheirFirstBytesAndEightBitNamesInByteOrder) {
  kvtest::TempDir dir;
  std::vector<std::string> want = {
      "longname-1.nws", "longname-10.nws", "longname-2.nws", "longnamf-1.nws", "abcdefg.nws",
      "abcdefgh.nws",   "abcdefg-.nws",    "a.nws",          "ab.nws",         "\x80-1.nws",
      "\xe9-1.nws",     "\x7f-1.nws",      "Z-1.nws",        "z-1.nws",        "1-1.nws"};
  // Created last to first, so the directory's order is not the answer.
  for (auto it = want.rbegin(); it != want.rend(); ++it) kvtest::writeFile(*it, std::string("t"));
  // std::string compares bytes as unsigned, so the names starting with \x80 and \xe9 go last,
  // after \x7f.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(namesFound("*.nws", FA_ARCH), want);
}

// Makes a matching file that sorts after every name handed out so far.
void collectAndAdd(const FindEntry& e) {
  found.push_back(e);
  kvtest::writeFile("z" + e.name, std::string("new"));
}

TEST(SearchEngine, TheDirectoryIsReadOnceSoFilesMadeMeanwhileWait) {
  kvtest::TempDir dir;
  kvtest::writeFile("1-1.nws", std::string("a"));
  kvtest::writeFile("1-2.nws", std::string("b"));
  found.clear();
  // The callback's new files match the mask too, so a search that picked them up would hand out
  // more than the two entries.
  SEARCHENGINE("*.nws", FA_ARCH, collectAndAdd);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "1-1.nws");
  EXPECT_EQ(found[1].name, "1-2.nws");
  // The next search sees them.
  const std::vector<std::string> next = {"1-1.nws", "1-2.nws", "z1-1.nws", "z1-2.nws"};
  EXPECT_EQ(namesFound("*.nws", FA_ARCH), next);
}

TEST(SearchEngine, LinksAreTakenForWhatTheyLeadTo) {
  kvtest::TempDir dir;
  kvtest::writeFile("target.txt", std::string("1234567"));
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  ASSERT_EQ(::symlink("target.txt", "1-1.nws"), 0);
  ASSERT_EQ(::symlink("sub", "1-2.nws"), 0);
  ASSERT_EQ(::symlink("absent", "1-3.nws"), 0);
  ASSERT_EQ(::mkfifo("1-4.nws", 0644), 0);
  // A dangling link is handed out for the import to meet; a pipe never is.
  EXPECT_EQ(namesFound("*.nws", FA_ARCH), (std::vector<std::string>{"1-1.nws", "1-3.nws"}));
  // Seven bytes is the size of target.txt; the link's own length would be 10, that of the name it
  // holds.
  EXPECT_EQ(found[0].size(), 7);
  EXPECT_EQ(found[1].size(), 0);
  for (const FindEntry& e : found) EXPECT_EQ(e.attrib, FA_ARCH);
  EXPECT_EQ(namesFound("*.nws", FA_ARCH | FA_DIREC),
            (std::vector<std::string>{"1-1.nws", "1-2.nws", "1-3.nws"}));
  // Index 1 is now 1-2.nws, the link to the directory, which the search without the directory flag
  // left out.
  EXPECT_EQ(found[1].attrib, FA_DIREC);
}

}  // namespace
