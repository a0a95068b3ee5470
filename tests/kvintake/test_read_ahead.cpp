#include "kvintake/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/cpu_mask.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

// Item k's file: its number on the first line, then enough lines that some
// files outgrow a first buffer of 64 KiB. Every 11th item has no path,
// every 13th names a file that is not there.
bool hasPath(std::size_t k) { return k % 11 != 3; }
bool exists(std::size_t k) { return k % 13 != 5; }
std::string nameOf(std::size_t k) { return std::to_string(k) + "-1.nws"; }
std::string contentOf(std::size_t k) {
  std::string s = "item " + std::to_string(k) + "\n";
  const std::size_t lines = k % 17 == 0 ? 2000 : k % 4;
  for (std::size_t i = 0; i < lines; ++i) s += std::string(40, static_cast<char>('a' + k % 26)) + "\n";
  return s;
}

std::string piecesOf(NewsFile& f) {
  std::string all, p;
  while (f.piece(p)) all += p + "\n";
  return all;
}

struct Case {
  const char* what;
  unsigned threads;
  std::size_t window;
  std::size_t count;
  std::vector<std::size_t> takes;  // items asked for, in this order
};

std::vector<std::size_t> every(std::size_t count, std::size_t step = 1) {
  std::vector<std::size_t> v;
  for (std::size_t k = 0; k < count; k += step) v.push_back(k);
  return v;
}

// Before each take the test waits until a reader has claimed the item
// (when the window lets one), so what each take gives is certain: the
// bytes or the open error of an item with a path, NotRead otherwise.
TEST(ReadAhead, EachItemReadOnceInTurnWhateverTheThreadsAndWindow) {
  kvtest::TempDir dir;
  constexpr std::size_t kFiles = 300;
  for (std::size_t k = 0; k < kFiles; ++k)
    if (exists(k)) kvtest::writeFile(nameOf(k), contentOf(k));

  const Case cases[] = {
      {"no threads: the caller reads all", 0, 128, 40, every(40)},
      {"one thread, window of one", 1, 1, 60, every(60)},
      {"four threads, small window", 4, 3, kFiles, every(kFiles)},
      {"four threads, items passed over", 4, 8, kFiles, every(kFiles, 3)},
      {"passed over beyond the window", 2, 4, 100, {0, 1, 9, 10, 40, 41, 42}},
      {"asked twice, backwards, past the end", 2, 8, 30, {0, 4, 4, 2, 5, 30, 31}},
      {"more threads than items", 8, 128, 5, every(5)},
      {"stopped halfway with the window full", 3, 16, kFiles, every(100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::atomic<int>> asked(c.count);  // pathOf calls: the item was claimed
    ReadAhead ahead(
        c.count,
        [&](std::size_t k) {
          ++asked[k];
          return hasPath(k) ? nameOf(k) : std::string();
        },
        c.threads, c.window);

    NewsFile file;
    std::size_t next = 0;  // the first item not yet given up
    for (const std::size_t k : c.takes) {
      const bool claimable = c.threads > 0 && k >= next && k < c.count && k < next + c.window;
      if (claimable) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (asked[k].load() == 0 && std::chrono::steady_clock::now() < deadline)
          std::this_thread::yield();
        ASSERT_GT(asked[k].load(), 0) << "item " << k << " never claimed";
      }
      errno = 0;
      const ReadAhead::Taken got = ahead.take(k, file);
      if (k >= next) next = k + 1;
      if (!claimable || !hasPath(k)) {
        EXPECT_EQ(got, ReadAhead::Taken::NotRead) << "item " << k;
      } else if (!exists(k)) {
        EXPECT_EQ(got, ReadAhead::Taken::CannotOpen) << "item " << k;
        EXPECT_EQ(errno, ENOENT) << "item " << k;
      } else {
        ASSERT_EQ(got, ReadAhead::Taken::Opened) << "item " << k;
        EXPECT_EQ(piecesOf(file), contentOf(k)) << "item " << k;
      }
    }
    ahead.stop();
    for (std::size_t k = 0; k < c.count; ++k) EXPECT_LE(asked[k].load(), 1) << "item " << k;
  }
}

// No reader on one processor; on two, two.
TEST(ReadAhead, ReadersFollowTheProcessorsTheProcessMayUse) {
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    kvtest::CpuMask held(n);
    if (!held.ok()) continue;
    EXPECT_EQ(ReadAhead::threadsHere(), n == 1 ? 0u : 2u);
  }
}

}  // namespace
