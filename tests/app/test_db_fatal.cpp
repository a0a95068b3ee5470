#include "app/db_fatal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "db/tferr.h"
#include "db/tffatal.h"
#include "db/tfile.h"
#include "settings/conf_screen.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace kvconf;

// Keeps every frame that shows the fatal box: one line of text and one
// line of attributes (hex) per row, in a file, so that a test can look at
// what a process showed before it ended.
class BoxRecorder : public scr::HeadlessBackend {
 public:
  explicit BoxRecorder(std::string file) : file_(std::move(file)) {}
  void present(const scr::CellScreen& s) override {
    HeadlessBackend::present(s);
    std::string rows;
    bool box = false;
    for (int r = 0; r < s.rows(); ++r) {
      std::string text = s.rowText(r);
      box = box || text.find("*** Error ***") != std::string::npos;
      rows += text + "\n";
      char hex[4];
      for (int c = 0; c < s.cols(); ++c) {
        std::snprintf(hex, sizeof hex, "%02X", s.at(r, c).attr);
        rows += hex;
      }
      rows += "\n";
    }
    if (box) std::ofstream(file_, std::ios::app) << rows;
  }

 private:
  std::string file_;
};

struct Frame {
  std::vector<std::string> text, attrs;
  std::string at(int r, int c, int n) const { return text.at(r).substr(c, n); }
  int attr(int r, int c) const { return std::stoi(attrs.at(r).substr(c * 2, 2), nullptr, 16); }
};

// The first recorded frame with the box; empty when none was recorded.
Frame firstBoxFrame(const std::string& file) {
  Frame f;
  std::ifstream in(file);
  std::string line;
  for (int r = 0; r < 25 && std::getline(in, line); ++r) {
    f.text.push_back(line);
    std::getline(in, line);
    f.attrs.push_back(line);
  }
  return f;
}

std::string logText() {
  auto b = kvtest::readFile("database.err");
  return std::string(b.begin(), b.end());
}

void runScreenExpectingFatal(const std::string& frames) {
  EXPECT_EXIT(
      {
        BoxRecorder be(frames);
        scr::start(be);
        TFSETFATAL(DBFATAL);  // as the program installs it
        CONFCONFIG();
      },
      testing::ExitedWithCode(1), "");
}

TEST(DbFatal, DamagedTableShowsTheBoxLogsAndIsLeftAlone) {
  GTEST_FLAG_SET(death_test_style, "fast");
  kvtest::TempDir dir;
  addConfs({makeConf(1, "One")});
  auto dbf = kvtest::readFile("KORVELAN.dbf");
  ASSERT_FALSE(dbf.empty());
  dbf[0] = 0x30;
  kvtest::writeFile("KORVELAN.dbf", dbf);
  const auto ndx = kvtest::readFile("KORVELAN.ndx");

  runScreenExpectingFatal(dir.file("frames.txt"));

  EXPECT_EQ(kvtest::readFile("KORVELAN.dbf"), dbf);
  EXPECT_EQ(kvtest::readFile("KORVELAN.ndx"), ndx);
  EXPECT_EQ(logText(), "Conference database open failure TFile Error 703\r\n");
  // 5 by 40 centred on 25 by 80: rows 10-14, columns 20-59.
  Frame f = firstBoxFrame(dir.file("frames.txt"));
  ASSERT_EQ(f.text.size(), 25u);
  EXPECT_EQ(f.at(11, 22, 13), "*** Error ***");
  EXPECT_EQ(f.at(12, 22, 32), "Conference database open failure");
  EXPECT_EQ(f.at(13, 22, 14), " [TfErr = 703]");
  EXPECT_EQ(static_cast<uint8_t>(f.text[10][20]), 0xD5);  // box type 3
  EXPECT_EQ(static_cast<uint8_t>(f.text[14][59]), 0xBE);
  EXPECT_EQ(f.attr(10, 20), 0x04);
  EXPECT_EQ(f.attr(12, 22), 0x17);
  EXPECT_EQ(f.attr(12, 58), 0x40);
}

TEST(DbFatal, TableOfAnotherLayoutIsFatalAndLeftAlone) {
  GTEST_FLAG_SET(death_test_style, "fast");
  kvtest::TempDir dir;
  std::vector<TvarT> defs(ConfFields, ConfFields + CONF_NFIELDS);
  defs[1].flen = 60;
  ASSERT_EQ(TFDCREATE(CONF_TABLE, CONF_NFIELDS, defs.data()), 0);
  ASSERT_EQ(TFICREATE(CONF_TABLE, CONF_KEYLEN, 'C', 0, CONF_KEYEXPR), 0);
  const auto dbf = kvtest::readFile("KORVELAN.dbf");
  const auto ndx = kvtest::readFile("KORVELAN.ndx");
  runScreenExpectingFatal(dir.file("frames.txt"));
  EXPECT_EQ(kvtest::readFile("KORVELAN.dbf"), dbf);
  EXPECT_EQ(kvtest::readFile("KORVELAN.ndx"), ndx);
  EXPECT_EQ(logText().rfind("Conference database open failure TFile Error ", 0), 0u) << logText();
}

TEST(DbFatal, EachFatalErrorAppendsItsLineInOrder) {
  GTEST_FLAG_SET(death_test_style, "fast");
  kvtest::TempDir dir;
  addConfs({makeConf(1, "One")});
  const auto good = kvtest::readFile("KORVELAN.dbf");
  auto bad = good;
  bad[0] = 0x30;
  kvtest::writeFile("KORVELAN.dbf", bad);
  runScreenExpectingFatal(dir.file("frames.txt"));
  // Second run: the table is fine again, the index is missing.
  kvtest::writeFile("KORVELAN.dbf", good);
  ASSERT_EQ(::unlink("KORVELAN.ndx"), 0);
  runScreenExpectingFatal(dir.file("frames.txt"));
  EXPECT_EQ(logText(),
            "Conference database open failure TFile Error 703\r\n"
            "Conference index open failure TFile Error 2501\r\n");
  EXPECT_EQ(kvtest::readFile("KORVELAN.dbf"), good);
  EXPECT_FALSE(kvtest::fileExists("KORVELAN.ndx"));
}

TEST(DbFatal, WhatTheScreenStoredBeforeAFatalErrorStays) {
  GTEST_FLAG_SET(death_test_style, "fast");
  kvtest::TempDir dir;
  EXPECT_EXIT(
      {
        HeadlessRun run;
        for (const char* n : {"1", "2"}) {
          run.text(n);
          run.keys({key::F2});
        }
        run.text("3");
        run.keys({key::F10});
        run.step([](scr::HeadlessBackend&) {
          TfErr = 806;
          DBFATAL("Record write failed");
        });
        run.run(CONFCONFIG);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(logText(), "Record write failed TFile Error 806\r\n");
  EXPECT_EQ(storedKeys(), (std::vector<std::string>{"   1", "   2", "   3"}));
}

TEST(DbFatal, ClosesEveryOpenTableAndIndexBeforeEnding) {
  GTEST_FLAG_SET(death_test_style, "fast");
  kvtest::TempDir dir;
  // Enough keys that the index splits while its nodes are only in memory.
  constexpr int kCount = 300;
  EXPECT_EXIT(
      {
        ConfFiles f = OPENCONFCREATE();
        for (int n = kCount; n >= 1; --n) {
          ConfRec r = makeConf(n, "C");
          int32_t recno = TFDNEWREC(f.dbf);
          TFIPUTKEY(f.ndx, r.Conf_Nr, recno);
          TFDWRITE(f.dbf, recno, &r, TF_LIVE);
        }
        TfErr = 2603;
        DBFATAL("Adding conference index");
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(logText(), "Adding conference index TFile Error 2603\r\n");
  auto confs = storedConfs();
  ASSERT_EQ(confs.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    char k[5];
    CONFKEY(i + 1, k);
    EXPECT_EQ(confs[static_cast<size_t>(i)].key, k);
    EXPECT_STREQ(confs[static_cast<size_t>(i)].rec.Conf_Nr, k);
  }
}

// The text saved before the program ends is written to a file of its own,
// which sets errno on the way (an existing name taken, say): the line on
// standard error still names the system's reason of the failure itself.
TEST(DbFatal, SavingTheTypedTextKeepsTheFailuresOwnSystemReason) {
  GTEST_FLAG_SET(death_test_style, "fast");
  kvtest::TempDir dir;
  EXPECT_EXIT(
      {
        TFFATALBEFORE([] { errno = EEXIST; });
        TFSETFATAL(DBFATAL);
        TfErr = TFE_LWRITE;
        errno = ENOSPC;
        TFFATALIN(nullptr, "Error storing changes");
      },
      testing::ExitedWithCode(1), "No space left on device");
}

}  // namespace
