#include "settings/options.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

using kvtest::Bytes;

namespace {

// The default record as the options layout describes it, built by hand.
Bytes expectedDefaults() {
  Bytes b(119, 0);
  b[70] = 'A';
  const uint8_t common[10] = {0x04, 0x0F, 0x8E, 0x02, 0x1E, 0x05, 0x07, 0x07, 0x07, 0x07};
  const uint8_t paper[10] = {0x04, 0x0F, 0x8E, 0x02, 0xA0, 0x70, 0xF1, 0x07, 0x07, 0x07};
  for (int i = 0; i < 10; ++i) {
    b[75 + i] = common[i];
    b[85 + i] = paper[i];
    b[95 + i] = common[i];
  }
  b[105] = 'N';
  return b;
}

Bytes memoryImage() {
  const auto* p = reinterpret_cast<const uint8_t*>(&BoardOptions);
  return Bytes(p, p + sizeof BoardOptions);
}

// A recognisable pattern with NULs at the ends of the three texts.
Bytes pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(0x21 + i % 90);
  if (n > 39) b[39] = 0;
  if (n > 69) b[69] = 0;
  if (n > 118) b[118] = 0;
  return b;
}

void scribble() { std::memset(&BoardOptions, 0x5A, sizeof BoardOptions); }

}  // namespace

TEST(Options, FirstRunWritesDefaultsByteForByte) {
  kvtest::TempDir dir;
  scribble();
  READOPTIONS();
  EXPECT_EQ(kvtest::readFile("KORVELAN.OPT"), expectedDefaults());
  EXPECT_EQ(memoryImage(), expectedDefaults());
}

TEST(Options, AttributeBytesSurviveWriteAndRead) {
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  const uint8_t values[] = {0x0A, 0x0D, 0x1A, 0x00, 0xFF, 0x80};
  for (uint8_t v : values) {
    BoardOptions.Simple_Clr[CLR_TEXT] = v;
    BoardOptions.Paper_Clr[CLR_PAPER_EDGES] = v;
    BoardOptions.Header_Clr[CLR_SEPARATOR] = v;
    EXPECT_TRUE(WRITEOPTIONS());
    Bytes disk = kvtest::readFile("KORVELAN.OPT");
    ASSERT_EQ(disk.size(), 119u);
    EXPECT_EQ(disk, memoryImage());
    scribble();
    READOPTIONS();
    EXPECT_EQ(BoardOptions.Simple_Clr[CLR_TEXT], v);
    EXPECT_EQ(BoardOptions.Paper_Clr[CLR_PAPER_EDGES], v);
    EXPECT_EQ(BoardOptions.Header_Clr[CLR_SEPARATOR], v);
    EXPECT_EQ(memoryImage(), disk);
  }
}

TEST(Options, NumbersAreLittleEndianAtTheirOffsets) {
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  BoardOptions.Date_Fmt = 0x0304;
  BoardOptions.Time_Fmt = 0x0506;
  EXPECT_TRUE(WRITEOPTIONS());
  Bytes disk = kvtest::readFile("KORVELAN.OPT");
  ASSERT_EQ(disk.size(), 119u);
  EXPECT_EQ(disk[71], 0x04);
  EXPECT_EQ(disk[72], 0x03);
  EXPECT_EQ(disk[73], 0x06);
  EXPECT_EQ(disk[74], 0x05);
}

TEST(Options, LongestSysopNameKeepsItsNulInByte69) {
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  std::string name(29, 'q');
  std::memcpy(BoardOptions.Sysop_Name, name.c_str(), 30);
  EXPECT_TRUE(WRITEOPTIONS());
  Bytes disk = kvtest::readFile("KORVELAN.OPT");
  ASSERT_EQ(disk.size(), 119u);
  EXPECT_EQ(disk[68], 'q');
  EXPECT_EQ(disk[69], 0);
  EXPECT_EQ(disk[70], 'A');
}

TEST(Options, ShortOrLongFileFillsTheLeadingBytesAndIsLeftAlone) {
  const size_t sizes[] = {0, 1, 39, 70, 74, 118, 119, 120, 4096};
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    kvtest::TempDir dir;
    Bytes file = pattern(n);
    kvtest::writeFile("KORVELAN.OPT", file);
    scribble();
    READOPTIONS();
    Bytes want(119, 0);
    for (size_t i = 0; i < std::min<size_t>(n, 119); ++i) want[i] = file[i];
    // A text cut off by the end of a short file still ends in a NUL.
    want[39] = 0;
    want[69] = 0;
    want[118] = 0;
    EXPECT_EQ(memoryImage(), want);
    EXPECT_EQ(kvtest::readFile("KORVELAN.OPT"), file);
  }
}

TEST(Options, TextsWithoutNulAreCutAtTheirLastByte) {
  kvtest::TempDir dir;
  kvtest::writeFile("KORVELAN.OPT", Bytes(119, 'X'));
  READOPTIONS();
  EXPECT_EQ(std::strlen(BoardOptions.Bbs_Name), 39u);
  EXPECT_EQ(std::strlen(BoardOptions.Sysop_Name), 29u);
  EXPECT_EQ(std::strlen(BoardOptions.More_Code), 12u);
  EXPECT_EQ(BoardOptions.Codes, 'X');
}

TEST(Options, FileNamedInOtherCaseIsUsed) {
  kvtest::TempDir dir;
  Bytes file = pattern(119);
  kvtest::writeFile("korvelan.opt", file);
  READOPTIONS();
  EXPECT_EQ(memoryImage(), file);
  BoardOptions.Codes = 'W';
  EXPECT_TRUE(WRITEOPTIONS());
  EXPECT_FALSE(kvtest::fileExists("KORVELAN.OPT"));
  EXPECT_EQ(kvtest::readFile("korvelan.opt")[70], 'W');
}

TEST(Options, FileThatIsNoFileEndsTheProgramNamingIt) {
  kvtest::TempDir dir;
  // A directory in the file's place, as a fifo or a device would be: the
  // program ends before it reads or writes a byte, naming the file.
  ASSERT_EQ(mkdir("KORVELAN.OPT", 0755), 0);
  scribble();
  EXPECT_EXIT(READOPTIONS(), ::testing::ExitedWithCode(1), "KORVELAN.OPT: a directory");
  struct stat st;
  ASSERT_EQ(stat("KORVELAN.OPT", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Writing into it fails and says so; memory keeps the values.
  BoardOptions.Codes = 'P';
  EXPECT_FALSE(WRITEOPTIONS());
  EXPECT_EQ(BoardOptions.Codes, 'P');
}

int leakCheckOff = 0;
// Asked by the leak sanitizer at exit, where it runs.
extern "C" int __lsan_is_turned_off() { return leakCheckOff; }

// A settings file that is there but cannot be read ends the program naming
// it, and is left as it is: the defaults would put bulletins out without
// the board's name, and a later save would store them over it.
TEST(Options, FileWithoutReadPermissionEndsTheProgramNamingIt) {
  kvtest::TempDir dir;
  Bytes file = pattern(119);
  kvtest::writeFile("KORVELAN.OPT", file);
  ASSERT_EQ(chmod("KORVELAN.OPT", 0200), 0);
  EXPECT_EXIT(
      {
        kvtest::Unprivileged user;
        if (!user.ok()) std::exit(7);
        leakCheckOff = 1;  // it cannot read the memory of a process that left root
        READOPTIONS();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "KORVELAN.OPT: Permission denied");
  ASSERT_EQ(chmod("KORVELAN.OPT", 0600), 0);
  EXPECT_EQ(kvtest::readFile("KORVELAN.OPT"), file);
}

TEST(Options, UnwritableDirectoryKeepsValuesInMemory) {
  kvtest::TempDir dir;
  kvtest::Unprivileged user;
  if (!user.ok()) GTEST_SKIP() << "cannot leave the root identity";
  ASSERT_EQ(chmod(".", 0500), 0);
  scribble();
  READOPTIONS();
  EXPECT_EQ(memoryImage(), expectedDefaults());
  EXPECT_FALSE(kvtest::fileExists("KORVELAN.OPT"));
  ASSERT_EQ(chmod(".", 0700), 0);
}

TEST(Options, FailedWriteKeepsTheStoredSettings) {
  kvtest::TempDir dir;
  Bytes file = pattern(119);
  kvtest::writeFile("KORVELAN.OPT", file);
  READOPTIONS();
  BoardOptions.Codes = 'W';
  // A file size limit makes the write stop half-way, as a full disk would.
  struct rlimit was;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = was;
  small.rlim_cur = 50;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_FALSE(WRITEOPTIONS());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(kvtest::readFile("KORVELAN.OPT"), file);
  EXPECT_EQ(BoardOptions.Codes, 'W');
  // Nothing is left beside it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  // Without the limit the next write goes through.
  EXPECT_TRUE(WRITEOPTIONS());
  EXPECT_EQ(kvtest::readFile("KORVELAN.OPT")[70], 'W');
}

TEST(Options, RewriteKeepsTheFilePermissions) {
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  ASSERT_EQ(chmod("KORVELAN.OPT", 0640), 0);
  BoardOptions.Codes = 'P';
  EXPECT_TRUE(WRITEOPTIONS());
  struct stat st;
  ASSERT_EQ(stat("KORVELAN.OPT", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(kvtest::readFile("KORVELAN.OPT")[70], 'P');
}

TEST(Options, SymbolicLinkKeepsPointingAtTheSettings) {
  kvtest::TempDir dir;
  ASSERT_EQ(mkdir("shared", 0755), 0);
  Bytes file = pattern(119);
  kvtest::writeFile("shared/board.opt", file);
  ASSERT_EQ(symlink("shared/board.opt", "KORVELAN.OPT"), 0);
  READOPTIONS();
  BoardOptions.Codes = 'W';
  EXPECT_TRUE(WRITEOPTIONS());
  struct stat st;
  ASSERT_EQ(lstat("KORVELAN.OPT", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  Bytes stored = kvtest::readFile("shared/board.opt");
  ASSERT_EQ(stored.size(), 119u);
  EXPECT_EQ(stored[70], 'W');
}

TEST(Options, WriteProtectedFileIsNotReplaced) {
  kvtest::TempDir dir;
  kvtest::Unprivileged user;
  if (!user.ok()) GTEST_SKIP() << "cannot leave the root identity";
  Bytes file = pattern(119);
  kvtest::writeFile("KORVELAN.OPT", file);
  ASSERT_EQ(chmod("KORVELAN.OPT", 0444), 0);
  READOPTIONS();
  BoardOptions.Codes = 'W';
  EXPECT_FALSE(WRITEOPTIONS());
  EXPECT_EQ(kvtest::readFile("KORVELAN.OPT"), file);
  EXPECT_EQ(BoardOptions.Codes, 'W');
  EXPECT_EQ(OPTIONSNOTSTORED(), "Settings not stored: KORVELAN.OPT: Permission denied");
}

TEST(Options, ReadOnlyDirectoryStillRewritesAWritableFile) {
  kvtest::TempDir dir;
  kvtest::Unprivileged user;
  if (!user.ok()) GTEST_SKIP() << "cannot leave the root identity";
  DEFAULTOPTIONS();
  ASSERT_EQ(chmod(".", 0500), 0);
  BoardOptions.Codes = 'P';
  EXPECT_TRUE(WRITEOPTIONS());
  ASSERT_EQ(chmod(".", 0700), 0);
  Bytes disk = kvtest::readFile("KORVELAN.OPT");
  ASSERT_EQ(disk.size(), 119u);
  EXPECT_EQ(disk, memoryImage());
}
