/*
 * Checks the log that TFLOGERROR appends to, database.err in the current directory, and the line
 * that TFERRLINE formats for it. A line is the message, " TFile Error ", the signed code and CR
 * LF. The tests that log first make a temporary directory, which has to exist before the first
 * call, since the log is named without a path. They then compare the log's whole content, so a
 * lost, repeated or misplaced line shows up. The last test needs no file and looks at the text and
 * the length in a caller's buffer.
 */
#include "db/tferrlog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// Goes through the bytes of the file, so the CR LF at the end of each line is compared as stored.
std::string logText() {
  auto b = kvtest::readFile("database.err");
  return std::string(b.begin(), b.end());
}

struct LineCase {
  const char* message;
  int16_t err;
  const char* expected;
};

TEST(TfErrLog, LinesAreFormattedAndAppendedInOrder) {
  const LineCase cases[] = {
      {"Conference database open failure", 703,
       "Conference database open failure TFile Error 703\r\n"},
      {"Adding conference index", 2603, "Adding conference index TFile Error 2603\r\n"},
      {"", 0, " TFile Error 0\r\n"},
      {"Neg", -1, "Neg TFile Error -1\r\n"},
  };
  kvtest::TempDir dir;
  std::string expected;
  for (const auto& c : cases) {
    TFLOGERROR(c.message, c.err);
    // The expected text grows with each case and is compared each time: a line must be in the file
    // when the call returns, behind the earlier ones.
    expected += c.expected;
    EXPECT_EQ(logText(), expected) << c.message;
  }
}

TEST(TfErrLog, EarlierContentIsKept) {
  kvtest::TempDir dir;
  kvtest::writeFile("database.err", std::string("old line\r\n"));
  TFLOGERROR("Record write failed", 806);
  EXPECT_EQ(logText(), "old line\r\nRecord write failed TFile Error 806\r\n");
}

TEST(TfErrLog, ALogFromDosIsAppendedToUnderItsOwnName) {
  kvtest::TempDir dir;
  kvtest::writeFile("DATABASE.ERR", std::string("old line\r\n"));
  TFLOGERROR("Record write failed", 806);
  auto b = kvtest::readFile("DATABASE.ERR");
  EXPECT_EQ(std::string(b.begin(), b.end()), "old line\r\nRecord write failed TFile Error 806\r\n");
  // A second log in small letters would split the history between two files.
  EXPECT_FALSE(kvtest::fileExists("database.err"));
}

TEST(TfErrLog, LongMessagesAreWrittenWhole) {
  kvtest::TempDir dir;
  // With its ending, the 200-character message is well past a 100-byte line buffer such as the one
  // used below.
  const std::string sixty(60, 'm');
  const std::string long200(200, 'x');
  TFLOGERROR(sixty.c_str(), 12345);
  TFLOGERROR(long200.c_str(), 1);
  EXPECT_EQ(logText(), sixty + " TFile Error 12345\r\n" + long200 + " TFile Error 1\r\n");
}

TEST(TfErrLog, UnwritableLogIsIgnored) {
  kvtest::TempDir dir;
  // A directory in the log's place cannot be opened for writing.
  ASSERT_EQ(::mkdir("database.err", 0755), 0);
  TFLOGERROR("Record write failed", 806);
  struct stat st {};
  ASSERT_EQ(::stat("database.err", &st), 0);
  // The failed open must neither stop the caller nor replace what stands in the log's place.
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(TfErrLog, LineTextFitsTheGivenBuffer) {
  char buf[100];
  int n = TFERRLINE(buf, sizeof buf, "Adding news index", 2604);
  // The length returned does not count the NUL.
  EXPECT_EQ(std::string(buf, n), "Adding news index TFile Error 2604\r\n");
  char small[8];
  n = TFERRLINE(small, sizeof small, "Adding news index", 2604);
  // Seven characters and a NUL fill the 8 bytes. The result is the length stored, not the 36
  // characters of the whole line as snprintf would give.
  EXPECT_EQ(n, 7);
  EXPECT_EQ(std::string(small), "Adding ");
}

}  // namespace
