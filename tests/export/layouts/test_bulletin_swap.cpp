// Bulletins are replaced whole: a reader finds the old file or the new one,
// a failed export leaves the old ones, and no temporary file stays behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "export/layouts/bulletin_swap.h"
#include "export/run/export_news.h"
#include "tests/export/export_fixture.h"
#include "tests/export/file_size_limit.h"
#include "tests/export/simple_expect.h"

namespace kvexport {
namespace {

std::vector<std::string> entries(const char* dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir)) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<Item> bigItems(int count) {
  std::vector<Item> items;
  for (int s = 1; s <= count; ++s)
    items.push_back({1, s, "Item " + std::to_string(s),
                     {std::string(300, static_cast<char>('a' + s % 26)), "end"}});
  return items;
}

std::vector<ExpectItem> newestFirst(const std::vector<Item>& items) {
  std::vector<ExpectItem> want;
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    want.push_back({it->title, it->time, it->date, it->lines});
  return want;
}

class BulletinSwapExport : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
  }
};

// Exports that fail part-way (the disk fills at different points, in the
// colour file or the plain one) leave both old bulletins byte for byte.
TEST_F(BulletinSwapExport, FailedExportLeavesTheOldBulletins) {
  addConference({});
  addItems(bigItems(150));
  // Once whole, so that the items are included and the tables need no write.
  ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
  const size_t largest = std::max(fileText("out/NEWS").size(), fileText("out/NEWSA").size());
  for (rlim_t cap : {rlim_t{1000}, rlim_t{largest / 2}, rlim_t{largest - 1}}) {
    SCOPED_TRACE(cap);
    kvtest::writeFile("out/NEWS", std::string("old plain"));
    kvtest::writeFile("out/NEWSA", std::string("old colour"));
    ExportOutcome outcome;
    {
      FileSizeLimit limit(cap);
      ASSERT_TRUE(limit.ok());
      outcome = EXPORTCONF(1, ExportChoice::All);
    }
    EXPECT_EQ(outcome.end, ExportEnd::Failed);
    EXPECT_TRUE(outcome.failedFile == "out/NEWS" || outcome.failedFile == "out/NEWSA")
        << outcome.failedFile;
    EXPECT_EQ(outcome.message.rfind("Cannot write out/NEWS", 0), 0u) << outcome.message;
    EXPECT_TRUE(outcome.files.empty());
    EXPECT_EQ(fileText("out/NEWS"), "old plain");
    EXPECT_EQ(fileText("out/NEWSA"), "old colour");
    EXPECT_EQ(entries("out"), (std::vector<std::string>{"NEWS", "NEWSA"}));
  }
}

// A finished export leaves exactly its bulletins, whatever stood there: old
// files of both names, or none, or the deleted name of a one-file dialect.
TEST_F(BulletinSwapExport, FinishedExportLeavesOnlyItsBulletins) {
  struct Case {
    char codes;
    bool old;
    std::vector<std::string> files;  // as the outcome names them
    std::vector<std::string> left;   // in the directory afterwards
  };
  const Case cases[] = {
      {'A', true, {"out/NEWSA", "out/NEWS"}, {"NEWS", "NEWSA"}},
      {'A', false, {"out/NEWSA", "out/NEWS"}, {"NEWS", "NEWSA"}},
      {'P', true, {"out/NEWS"}, {"NEWS"}},
      {'W', true, {"out/NEWS.BBS"}, {"NEWS", "NEWS.BBS"}},  // NEWS is no name of W
  };
  addConference({});
  addItems(bigItems(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.codes) + (c.old ? " over old files" : ""));
    for (const std::string& n : entries("out")) std::remove(("out/" + n).c_str());
    if (c.old) {
      kvtest::writeFile("out/NEWS", std::string("old plain"));
      kvtest::writeFile("out/NEWSA", std::string("old colour"));
    }
    BoardOptions.Codes = c.codes;
    const ExportOutcome outcome = EXPORTCONF(1, ExportChoice::All);
    EXPECT_EQ(outcome.end, ExportEnd::Written);
    EXPECT_EQ(outcome.items, 3);
    EXPECT_EQ(outcome.files, c.files);
    EXPECT_EQ(entries("out"), c.left);
    ExpectBoard board;
    board.codes = c.codes;
    EXPECT_EQ(fileText(c.files[0]), expectColour(board, newestFirst(bigItems(3))));
  }
}

// A bulletin name that is a directory cannot be replaced: nothing is written
// and nothing removed, including the other bulletin.
TEST_F(BulletinSwapExport, DirectoryInTheWayIsNotReplaced) {
  for (const char* name : {"out/NEWS", "out/NEWSA"}) {
    SCOPED_TRACE(name);
    for (const std::string& n : entries("out")) ::remove(("out/" + n).c_str());
    std::remove("KORVELAN.dbf");
    std::remove("KORVELAN.ndx");
    std::remove("NEWSTEXT.dbf");
    std::remove("NEWSTEXT.dbt");
    std::remove("NEWSTEXT.ndx");
    addConference({});
    addItems(bigItems(2));
    ASSERT_EQ(::mkdir(name, 0777), 0);
    const std::string other = std::string(name) == "out/NEWS" ? "out/NEWSA" : "out/NEWS";
    kvtest::writeFile(other, std::string("old"));
    const ExportOutcome outcome = EXPORTCONF(1, ExportChoice::All);
    EXPECT_EQ(outcome.end, ExportEnd::Failed);
    EXPECT_EQ(outcome.message,
              std::string("Cannot replace ") + name + ": is a directory, not a file");
    EXPECT_EQ(fileText(other), "old");
    EXPECT_EQ(entries("out").size(), 2u);
  }
}

// A reader opening the bulletins over and over while exports run finds
// every time a whole bulletin, the one before or the one after.
TEST_F(BulletinSwapExport, ReaderNeverSeesAMissingOrPartialBulletin) {
  addConference({});
  std::vector<Item> items = bigItems(150);  // well beyond one write
  addItems(items);
  ExpectBoard board;
  std::vector<std::string> plains, colours;  // the bulletins each stage gives
  plains.push_back(expectPlain(board, newestFirst(items)));
  colours.push_back(expectColour(board, newestFirst(items)));
  ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::vector<std::string> bad;
  std::vector<std::string> seenPlain, seenColour;
  std::thread reader([&] {
    while (!done.load()) {
      const std::string p = fileText("out/NEWS");
      const std::string c = fileText("out/NEWSA");
      ++reads;
      if (p.empty() || c.empty()) bad.push_back("missing");
      else {
        seenPlain.push_back(p);
        seenColour.push_back(c);
      }
    }
  });
  for (int round = 1; round <= 12; ++round) {
    items.push_back({1, 150 + round, "Added " + std::to_string(round), {"more"}});
    addItems({items.back()});
    plains.push_back(expectPlain(board, newestFirst(items)));
    colours.push_back(expectColour(board, newestFirst(items)));
    ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
  }
  while (reads.load() < 50) std::this_thread::yield();
  done = true;
  reader.join();
  EXPECT_TRUE(bad.empty()) << bad.size() << " reads found no bulletin";
  auto whole = [](const std::vector<std::string>& all, const std::string& s) {
    return std::find(all.begin(), all.end(), s) != all.end();
  };
  size_t partial = 0;
  for (const std::string& p : seenPlain) partial += whole(plains, p) ? 0 : 1;
  for (const std::string& c : seenColour) partial += whole(colours, c) ? 0 : 1;
  EXPECT_EQ(partial, 0u) << "of " << seenPlain.size() << " reads";
  EXPECT_EQ(fileText("out/NEWS"), plains.back());
}

// Two written names of one file, one name in two spellings or two links to
// one target, are refused before a temporary file is made.
TEST(BulletinSwap, TwoNamesOfOneFileAreRefused) {
  kvtest::TempDir dir;
  kvtest::writeFile("B", std::string("old"));
  ASSERT_EQ(::symlink("B", "L1"), 0);
  ASSERT_EQ(::symlink("B", "L2"), 0);
  const std::vector<std::vector<std::string>> cases = {
      {"B", "./B"}, {"L1", "L2"}, {"B", "L1"}, {"B", "B"}};
  for (const auto& names : cases) {
    SCOPED_TRACE(names[0] + " " + names[1]);
    BulletinSwap swap;
    EXPECT_FALSE(swap.prepare(names, names));
    EXPECT_TRUE(swap.cannotReplace());
    EXPECT_EQ(swap.failedName(), names[1]);
    EXPECT_EQ(swap.sameAs(), names[0]);
    EXPECT_EQ(entries("."), (std::vector<std::string>{"B", "L1", "L2"}));
  }
  // Deleted under one name and written under the other, the file is kept.
  BulletinSwap swap;
  ASSERT_TRUE(swap.prepare({"L1", "B"}, {"B"}));
  ASSERT_GE(swap.writeFd("B"), 0);
  EXPECT_EQ(swap.writeFd("L1"), -1);
  ASSERT_EQ(::write(swap.writeFd("B"), "new", 3), 3);
  ASSERT_TRUE(swap.commit());
  EXPECT_EQ(fileText("B"), "new");
  EXPECT_EQ(entries("."), (std::vector<std::string>{"B", "L2"}));
}

// A swap given up removes its temporary files and leaves the old file.
TEST(BulletinSwap, DiscardLeavesTheOldFile) {
  kvtest::TempDir dir;
  kvtest::writeFile("B", std::string("old"));
  {
    BulletinSwap swap;
    ASSERT_TRUE(swap.prepare({"B"}, {"B"}));
    ASSERT_EQ(::write(swap.writeFd("B"), "half", 4), 4);
  }  // not committed
  EXPECT_EQ(fileText("B"), "old");
  EXPECT_EQ(entries("."), std::vector<std::string>{"B"});
  BulletinSwap swap;
  EXPECT_FALSE(swap.prepare({"none/B"}, {"none/B"}));
  EXPECT_EQ(swap.failedName(), "none/B");
  EXPECT_FALSE(swap.cannotReplace());
}

}  // namespace
}  // namespace kvexport
