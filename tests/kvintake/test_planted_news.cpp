// News files that are not what they seem: links (to a file only root may
// read, to a device, to a fifo, to another news file), fifos and
// directories under *.nws names, in runs small and large enough for the
// read-ahead. Nothing is opened that the import would pass over, no run
// waits on a fifo, each entry passed over is named (exit code 2), and a
// huge file is read only as far as what the item keeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "kvintake/news_file.h"
#include "kvintake/read_ahead.h"
#include "stored_items.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

std::string q(const std::string& s) { return "'" + s + "'"; }

std::string kvintake(const std::string& args) {
  // The harness ends a run that hangs; its exit code then fails the test.
  return "timeout -s KILL 60 " + std::string(KV_BIN_DIR) + "/kvintake " + args;
}

std::set<std::string> titles() {
  std::set<std::string> t;
  for (const kvtest::Item& i : kvtest::readBack().items) {
    std::string title = i.title;
    while (!title.empty() && title.back() == ' ') title.pop_back();
    t.insert(title);
  }
  return t;
}

struct Planted {
  const char* name;
  const char* skipped;         // the reason named without --follow-links
  const char* skippedFollowing;  // with it; nullptr: taken then
};

}  // namespace

TEST(PlantedNews, LinksFifosAndDirectoriesAreNamedAndNeverRead) {
  kvtest::TempDir dir;
  const std::string in = dir.file("in");
  ASSERT_EQ(::mkdir(in.c_str(), 0777), 0);
  kvtest::writeFile(dir.file("secret"), std::string("root:$6$hash:19000\nx\ny\n"));
  ASSERT_EQ(::chmod(dir.file("secret").c_str(), 0600), 0);
  kvtest::writeFile(dir.file("other.txt"), std::string("Linked\n10:00\nJan 1\ntext\n"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);

  kvtest::writeFile(in + "/1-1.nws", std::string("Plain\n10:00\nJan 1\ntext\n"));
  ASSERT_EQ(::symlink(dir.file("secret").c_str(), (in + "/1-2.nws").c_str()), 0);
  ASSERT_EQ(::mkfifo((in + "/1-3.nws").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("/dev/zero", (in + "/1-4.nws").c_str()), 0);
  ASSERT_EQ(::mkdir((in + "/1-5.nws").c_str(), 0777), 0);
  ASSERT_EQ(::symlink(dir.file("other.txt").c_str(), (in + "/1-6.nws").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("fifo").c_str(), (in + "/1-7.nws").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("nothing").c_str(), (in + "/1-8.nws").c_str()), 0);
  const std::string link = "a symbolic link (--follow-links takes links to regular files)";
  const Planted planted[] = {
      {"1-2.nws", link.c_str(), nullptr},
      {"1-3.nws", "a fifo", "a fifo"},
      {"1-4.nws", link.c_str(), "a link to a device"},
      {"1-5.nws", "a directory", "a directory"},
      {"1-6.nws", link.c_str(), nullptr},
      {"1-7.nws", link.c_str(), "a link to a fifo"},
      {"1-8.nws", link.c_str(), "No such file or directory"},
  };
  // The link to the secret file is taken with --follow-links only by root
  // reading a file of root's: it is a regular file. The news directory's
  // owner decides what is linked there; without the option nothing is.
  // With more files the read-ahead runs.
  for (const int more : {0, static_cast<int>(ReadAhead::kFrom)}) {
    for (int k = 1; k <= more; ++k)
      kvtest::writeFile(in + "/2-" + std::to_string(k) + ".nws",
                        "More " + std::to_string(k) + "\n10:00\nJan 1\ntext\n");
    for (const bool follow : {false, true}) {
      SCOPED_TRACE(std::to_string(more) + (follow ? " following links" : ""));
      const std::string data = dir.file(follow ? "data-f" : "data") + std::to_string(more);
      ASSERT_EQ(::mkdir(data.c_str(), 0777), 0);
      const kvtest::RunResult r = kvtest::runCommand(
          kvintake("-d " + q(data) + " --from " + q(in) + (follow ? " --follow-links" : "")));
      ASSERT_EQ(r.code, 2) << r.err;
      std::string want;
      for (const Planted& p : planted) {
        const char* why = follow ? p.skippedFollowing : p.skipped;
        if (why) want += std::string("kvintake: ") + p.name + " skipped: " + why + "\n";
      }
      EXPECT_EQ(r.err, want);
      ASSERT_EQ(::chdir(data.c_str()), 0);
      std::set<std::string> expected = {"Plain"};
      if (follow) expected.insert({"root:$6$hash:19000", "Linked"});
      for (int k = 1; k <= more; ++k) expected.insert("More " + std::to_string(k));
      EXPECT_EQ(titles(), expected);
      if (!follow) {
        EXPECT_EQ(titles().count("root:$6$hash:19000"), 0u);
      }
      ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    }
  }
}

// The reader itself: a fifo, a device and a link are refused on the file
// opened, whatever the directory said of them before.
TEST(PlantedNews, ReaderRefusesWhatIsNoRegularFile) {
  kvtest::TempDir dir;
  ASSERT_EQ(::mkfifo("fifo.nws", 0666), 0);
  ASSERT_EQ(::symlink("/dev/zero", "zero.nws"), 0);
  kvtest::writeFile("real", std::string("x"));
  ASSERT_EQ(::symlink("real", "link.nws"), 0);
  NewsBytes bytes;
  EXPECT_FALSE(NEWSREADFILE("fifo.nws", bytes));
  EXPECT_EQ(bytes.error, NEWS_NOT_REGULAR);
  EXPECT_FALSE(NEWSREADFILE("zero.nws", bytes, true));
  EXPECT_EQ(bytes.error, NEWS_NOT_REGULAR);
  EXPECT_FALSE(NEWSREADFILE("link.nws", bytes));
  EXPECT_EQ(bytes.error, ELOOP);
  EXPECT_TRUE(NEWSREADFILE("link.nws", bytes, true));
  EXPECT_EQ(bytes.len, 1u);
}

// A 100 MB news file is read up to NEWS_READ_LIMIT and stores the same item
// as its first part alone; a UTF-8 character cut by the limit does not make
// the file CP437.
TEST(PlantedNews, HugeFileIsReadOnlyAsFarAsTheItemKeeps) {
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("big", 0777), 0);
  ASSERT_EQ(::mkdir("small", 0777), 0);
  std::string head = "Big \xC3\xA9t\xC3\xA9\r\n10:00\r\nJan 1\r\n";
  std::string line = std::string(60, 'x') + " \xC3\xA9\r\n";  // a two-byte character in each
  std::string body;
  while (body.size() < 3 * NEWS_READ_LIMIT) body += line;
  const size_t lines = (NEWS_READ_LIMIT - head.size()) / line.size() - 1;
  kvtest::writeFile("small/1-1.nws", head + body.substr(0, lines * line.size()));
  kvtest::writeFile("big/1-1.nws", head + body);
  ASSERT_EQ(::truncate("big/1-1.nws", 100 << 20), 0);  // the rest: 100 MB of NULs
  NewsBytes bytes;
  ASSERT_TRUE(NEWSREADFILE("big/1-1.nws", bytes));
  EXPECT_EQ(bytes.len, NEWS_READ_LIMIT);
  EXPECT_TRUE(bytes.cut);
  for (const char* from : {"big", "small"}) {
    const std::string data = std::string("data-") + from;
    ASSERT_EQ(::mkdir(data.c_str(), 0777), 0);
    const kvtest::RunResult r = kvtest::runCommand(kvintake("-d " + data + " --from " + from));
    EXPECT_EQ(r.code, 0) << r.err;
  }
  ASSERT_EQ(::chdir("data-big"), 0);
  const kvtest::Stored big = kvtest::readBack();
  ASSERT_EQ(::chdir("../data-small"), 0);
  const kvtest::Stored small = kvtest::readBack();
  ASSERT_EQ(big.items.size(), 1u);
  ASSERT_EQ(small.items.size(), 1u);
  EXPECT_EQ(big.items[0].title, small.items[0].title);
  EXPECT_EQ(big.items[0].text, small.items[0].text);
  EXPECT_NE(big.items[0].title.find("Big \x82t\x82"), std::string::npos);  // read as UTF-8
  EXPECT_GE(big.items[0].text.size(), 30000u);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
}
