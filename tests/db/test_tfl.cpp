// Plain files, file names, stored numbers and date values.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tflfind.h"
#include "db/tfsys.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

TEST(Tfl, FixFileName) {
  // The name is cut at its first dot, wherever that is: "A.B.C" keeps "A", and a dot in a
  // directory name cuts off the rest of the path. An empty extension still leaves the dot.
  struct Case {
    const char* base;
    const char* ext;
    std::string want;
  } cases[] = {
      {"NEWSTEXT", "dbf", "NEWSTEXT.dbf"},
      {"NEWSTEXT.XYZ", "dbf", "NEWSTEXT.dbf"},
      {"A.B.C", "ndx", "A.ndx"},
      {"dir.d/NAME", "dbt", "dir.dbt"},
      {"", "dbf", ".dbf"},
      {"KORVELAN", "", "KORVELAN."},
  };
  for (const Case& c : cases) EXPECT_EQ(TFLFIXF(c.base, c.ext), c.want) << c.base;

  // A long base name is cut so that the whole name has at most 63 characters.
  const std::string longBase(100, 'n');
  // The extension is kept whole and the base gives way: 59 characters and ".dbf" make 63.
  std::string got = TFLFIXF(longBase.c_str(), "dbf");
  EXPECT_EQ(got.size(), 63u);
  EXPECT_EQ(got, std::string(59, 'n') + ".dbf");
}

TEST(Tfl, ReadAndWriteAtPositionsAndHere) {
  kvtest::TempDir dir;
  int fd = TFLCREATE("f.bin");
  ASSERT_GE(fd, 0);
  // Position -1 means here, where the last transfer ended; from 0 up it is an offset in the file.
  EXPECT_EQ(TFLWRITE(fd, -1, "abcdef", 6), 6);
  EXPECT_EQ(TFLWRITE(fd, -1, "gh", 2), 2) << "continues where the last write ended";
  // Overwrites in the middle, and the next write goes on behind it: "abcdefgh" becomes "abXYefgh"
  // and then "abXYZfgh".
  EXPECT_EQ(TFLWRITE(fd, 2, "XY", 2), 2);
  EXPECT_EQ(TFLWRITE(fd, -1, "Z", 1), 1);
  // A seek returns the new position, here the length of the file.
  EXPECT_EQ(TFLSEEK(fd, 0, SEEK_END), 8);
  EXPECT_EQ(TFLWRITE(fd, -1, "!", 1), 1);
  char buf[16] = {};
  EXPECT_EQ(TFLREAD(fd, 0, buf, 3), 3);
  EXPECT_EQ(TFLREAD(fd, -1, buf + 3, 10), 6) << "a short read at the end of the file";
  EXPECT_STREQ(buf, "abXYZfgh!");
  // At the end of the file a read gives 0 and not the -1 of an error.
  EXPECT_EQ(TFLREAD(fd, -1, buf, 4), 0);
  EXPECT_EQ(TFLSEEK(fd, 4, SEEK_SET), 4);
  // Two back from 4, which leads to the "XY" written earlier.
  EXPECT_EQ(TFLSEEK(fd, -2, SEEK_CUR), 2);
  EXPECT_EQ(TFLREAD(fd, -1, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "XY");
  EXPECT_EQ(TFLCLOSE(fd), 0);
  EXPECT_EQ(kvtest::readFile("f.bin").size(), 9u);

  // TFLCREATE empties an existing file.
  fd = TFLCREATE("f.bin");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(TFLCLOSE(fd), 0);
  EXPECT_EQ(kvtest::readFile("f.bin").size(), 0u);
}

TEST(Tfl, OneSystemCallPerTransfer) {
  kvtest::TempDir dir;
  int fd = TFLCREATE("f.bin");
  ASSERT_GE(fd, 0);
  char buf[512] = {};
  // With -1 in the list, moving on from the last position must also do without a separate seek.
  for (int32_t pos : {0, 4096, -1, 100, -1}) {
    uint64_t before = TfSysCalls;
    ASSERT_EQ(TFLWRITE(fd, pos, buf, 512), 512);
    EXPECT_EQ(TfSysCalls - before, 1u) << "write at " << pos;
    before = TfSysCalls;
    // A write at -1 is checked with a read at 0, since reading on from here would start behind the
    // block just written, the first time at the end of the file.
    ASSERT_EQ(TFLREAD(fd, pos == -1 ? 0 : pos, buf, 512), 512);
    EXPECT_EQ(TfSysCalls - before, 1u) << "read at " << pos;
  }
  TFLCLOSE(fd);
}

TEST(Tfl, Errors) {
  kvtest::TempDir dir;
  char buf[4];
  int fd = TFLCREATE("f.bin");
  ASSERT_GE(fd, 0);
  // The number of a handle no longer open. None of the steps below opens a file successfully, so
  // the system does not give the number out again meanwhile.
  const int closed = fd;
  ASSERT_EQ(TFLCLOSE(fd), 0);
  // A bad position is reported before the bad handle: -5 on a closed handle gives the seek code, 0
  // the read code. The positions avoid -1 for reads and writes, where it means here.
  struct Step {
    const char* what;
    std::function<int32_t()> call;
    int16_t code;
  } steps[] = {
      {"create in a missing directory", [] { return TFLCREATE("no/such/dir/f"); }, TFE_LCREATE},
      {"open a missing file", [] { return TFLOPEN("missing.bin"); }, TFE_LOPEN},
      {"close a closed handle", [&] { return TFLCLOSE(closed); }, TFE_LCLOSE},
      {"read at a negative position", [&] { return TFLREAD(closed, -5, buf, 4); }, TFE_LREAD_SEEK},
      {"read a closed handle", [&] { return TFLREAD(closed, 0, buf, 4); }, TFE_LREAD},
      {"write at a negative position", [&] { return TFLWRITE(closed, -7, buf, 4); }, TFE_LWRITE_SEEK},
      {"write a closed handle", [&] { return TFLWRITE(closed, 0, buf, 4); }, TFE_LWRITE},
      {"seek before the start", [&] { return TFLSEEK(closed, -1, SEEK_SET); }, TFE_LSEEK},
      {"seek with a bad origin", [&] { return TFLSEEK(closed, 0, 99); }, TFE_LSEEK},
  };
  for (const Step& s : steps) {
    TfErr = 0;
    EXPECT_EQ(s.call(), -1) << s.what;
    EXPECT_EQ(TfErr, s.code) << s.what;
  }
  TfErr = 0;
  // A missing file is reported by the result alone; TfErr stays as it was.
  EXPECT_EQ(TFLERASE("missing.bin"), -1);
  EXPECT_EQ(TfErr, 0) << "erasing sets no reason";
  EXPECT_EQ(TFLERASE("f.bin"), 0);
  EXPECT_FALSE(kvtest::fileExists("f.bin"));
}

TEST(Tfl, OpenFindsANameInAnotherCase) {
  kvtest::TempDir dir;
  kvtest::writeFile("NEWSTEXT.DBF", std::string("upper"));
  // Two names that differ just in case, which needs a file system that tells them apart. Asked for
  // "Exact.DBF", which is neither, the layer takes "EXACT.dbf", because 'E' sorts before 'e'.
  kvtest::writeFile("exact.dbf", std::string("exact"));
  kvtest::writeFile("EXACT.dbf", std::string("EXACT"));
  ASSERT_EQ(mkdir("sub", 0755), 0);
  kvtest::writeFile("sub/Mixed.Ndx", std::string("sub"));
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"NEWSTEXT.dbf", "upper"}, {"newstext.dbf", "upper"}, {"exact.dbf", "exact"},
      {"EXACT.dbf", "EXACT"},    {"Exact.DBF", "EXACT"},    {"sub/MIXED.ndx", "sub"},
  };
  for (const Case& c : cases) {
    int fd = TFLOPEN(c.name);
    ASSERT_GE(fd, 0) << c.name;
    char buf[8] = {};
    // Asks for up to 7 of the 8 bytes, so the text keeps its closing NUL.
    EXPECT_EQ(TFLREAD(fd, 0, buf, 7), int32_t(c.content.size())) << c.name;
    EXPECT_EQ(std::string(buf), c.content) << c.name;
    TFLCLOSE(fd);
  }
  EXPECT_EQ(TFLOPEN("NEWSTEXT.dbt"), -1);
  EXPECT_EQ(TFLOPEN("SUB/mixed.ndx"), -1) << "only the file name's case is free";

  // The name every reader of the directory takes: the exact one, else the
  // first in byte order of those that match.
  const struct {
    const char* asked;
    const char* found;
  } names[] = {{"exact.dbf", "exact.dbf"}, {"Exact.DBF", "EXACT.dbf"}, {"newstext.DBF", "NEWSTEXT.DBF"},
               {"sub/mixed.NDX", "sub/Mixed.Ndx"}, {"NEWSTEXT.dbt", ""}, {"", ""}};
  for (const auto& n : names) EXPECT_EQ(TFLFINDNAME(n.asked), n.found) << n.asked;
}

// The rule fed a directory's entries by a caller: whatever order they come
// in, the same entry is taken as TFLFINDNAME would take.
TEST(Tfl, NameMatchTakesTheFirstEntryInByteOrder) {
  // An entry must match in its whole length: "news.dbf." and "xnews.dbf" do not count. The match
  // itself gives an exact name no preference, so "a.b" finds "A.B"; the lookup of "exact.dbf"
  // above does put the exact name first.
  const struct {
    const char* base;
    std::vector<const char*> entries;
    const char* found;
  } cases[] = {
      {"newstext.dbf", {"x.nws", "NEWSTEXT.DBF", "newstext.dbt", "NewsText.dbf"}, "NEWSTEXT.DBF"},
      {"NEWSTEXT.DBF", {"newstext.dbf"}, "newstext.dbf"},
      {"news.dbf", {"news.dbf.", "news.db", "xnews.dbf", "NEWS.DBT"}, ""},
      {"a.b", {"A.B", "a.b", "A.b"}, "A.B"},
      {"", {"a"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> order = c.entries;
    // The second turn feeds the same entries backwards and must find the same one.
    for (int turn = 0; turn < 2; ++turn) {
      // A new object for each turn, because it carries its best entry from one see() to the next.
      TfNameMatch match(c.base);
      for (const char* e : order) match.see(e);
      EXPECT_EQ(match.found(), c.found) << c.base << " turn " << turn;
      std::reverse(order.begin(), order.end());
    }
  }
}

TEST(Tfl, StoredNumbers) {
  const int32_t values[] = {0, 1, 255, 256, 0x12345678, -1, INT32_MIN, INT32_MAX};
  for (int32_t v : values) {
    unsigned char p[4];
    TFLNG2IEEE(v, p);
    // Unsigned, so that shifting a negative value brings in zeros. The lowest byte comes first:
    // 0x12345678 is stored as 78 56 34 12.
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], (u >> (8 * i)) & 0xFF) << v;
    EXPECT_EQ(TFIEEE2LNG(p), v);
  }
}

TEST(Tfl, DateValues) {
  // The values are Julian day numbers: 2451545 is January 1, 2000, and 2299161 is October 15,
  // 1582, the first day of the Gregorian calendar. The two days around the end of February 2000
  // check the leap day of a century year.
  struct Case {
    int32_t value;
    std::string text;
  } cases[] = {
      {2451545, "01/01/2000"}, {2440588, "01/01/1970"}, {2451604, "02/29/2000"},
      {2451605, "03/01/2000"}, {2299161, "10/15/1582"}, {2488069, "12/31/2099"},
      {2447499, "12/03/1988"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TFDATE2CHR(c.value), c.text) << c.value;
    EXPECT_EQ(TFCHR2DATE(c.text.c_str()), c.value) << c.text;
  }
  // Every day of a few centuries goes there and back.
  for (int32_t v = 2299161; v < 2299161 + 200000; v += 7) {
    std::string t = TFDATE2CHR(v);
    ASSERT_EQ(TFCHR2DATE(t.c_str()), v) << t;
  }
  // 0 is the value for no date. It turns into blanks between the slashes, and blank or unreadable
  // text turns back into 0.
  EXPECT_EQ(std::string(TFDATE2CHR(0)), "  /  /     ");
  for (const char* blank : {"  /  /  ", "  /  /    ", "", "garbage"}) EXPECT_EQ(TFCHR2DATE(blank), 0) << blank;
  EXPECT_EQ(TFCHR2DATE(nullptr), 0);
  // A two-digit year is the year itself.
  EXPECT_EQ(std::string(TFDATE2CHR(TFCHR2DATE("3/12/91"))), "03/12/0091");
}
