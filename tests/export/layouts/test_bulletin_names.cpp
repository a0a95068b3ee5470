/*
 * Checks how a directory, two file names and a dialect letter become the paths of the coloured and
 * the plain bulletin. A single table holds the inputs and the expected paths, and one test runs
 * through it.
 */
#include "export/layouts/bulletin_names.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* path;
  const char* ansi;
  const char* ascii;
  char codes;
  const char* colour;
  const char* plain;
};

// Trailing blanks are dropped and exactly one slash joins the parts. A blank name gives an empty
// path, not the bare directory. Dialect W sets the plain name's extension to .BBS, and a dot in
// the directory, as in my.dir, is left alone.
const NameCase kCases[] = {
    {"/srv/bbs/news", "NEWSA", "NEWS", 'A', "/srv/bbs/news/NEWSA", "/srv/bbs/news/NEWS"},
    {"/srv/bbs/news/", "NEWSA", "NEWS", 'A', "/srv/bbs/news/NEWSA", "/srv/bbs/news/NEWS"},
    {"/srv/bbs/news/   ", "NEWSA   ", "NEWS    ", 'A', "/srv/bbs/news/NEWSA",
     "/srv/bbs/news/NEWS"},
    {"news", "Ansi", "plain", 'P', "news/Ansi", "news/plain"},
    {"news", "ANSI", "NEWS.TXT", 'W', "news/ANSI", "news/NEWS.BBS"},
    {"news", "ANSI", "NEWS", 'W', "news/ANSI", "news/NEWS.BBS"},
    {"my.dir", "ANSI", "NEWS", 'W', "my.dir/ANSI", "my.dir/NEWS.BBS"},
    {"/", "A", "B", 'A', "/A", "/B"},
    {"", "A", "B", 'A', "A", "B"},
    {"    ", "A", "B.TXT", 'W', "A", "B.BBS"},
    {"news", "", "NEWS", 'P', "", "news/NEWS"},
    {"news", "        ", "NEWS.TXT", 'W', "", "news/NEWS.BBS"},
    {"news", "NEWSA", "   ", 'W', "news/NEWSA", ""},
    {"news/", "", "", 'A', "", ""},
};

TEST(BulletinNames, PathJoinAndExtension) {
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(std::string(c.path) + "|" + c.ascii + "|" + c.codes);
    BulletinNames n = BULLETINNAMES(c.path, c.ansi, c.ascii, c.codes);
    EXPECT_EQ(n.colour, c.colour);
    EXPECT_EQ(n.plain, c.plain);
  }
}

}  // namespace
