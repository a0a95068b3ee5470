// The loops of os/file.h against what the system really does: short reads
// at the end, interrupted calls, a full device, caps, owned descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "os/file.h"

namespace {

namespace fs = std::filesystem;

// Each instance owns a fresh directory. mkdtemp rewrites the X's in place, so the template has to
// be a writable array and not a pointer to a literal. A test declares its TempDir before its
// descriptors, so they close first and the tree is removed last.
struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/kv-os-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
};

// F_GETFD fails on a number that is not open. A later open may reuse a closed number, so ask
// before anything else is opened.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(OsFile, ReadsAndWritesWholeAtAPositionShortOnlyAtTheEnd) {
  TempDir dir;
  const std::string name = (dir.path / "f").string();
  os::Fd fd = os::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_TRUE(fd) << std::strerror(errno);
  EXPECT_EQ(os::writeAt(fd.get(), 0, "0123456789", 10), 10);
  // The file now ends at 22. Bytes 10 to 19 were never written and read back as zeros.
  EXPECT_EQ(os::writeAt(fd.get(), 20, "xy", 2), 2);  // leaves a hole

  struct Case {
    int64_t at;
    size_t count;
    // The wanted bytes, whose length is also the wanted return value. Entries with NULs pass their
    // length, as a bare literal would stop at the first one.
    std::string want;
  } cases[] = {
      {0, 4, "0123"},
      {8, 4, std::string("89\0\0", 4)},
      {18, 10, std::string("\0\0xy", 4)},  // short: the end of the file
      {22, 5, ""},
      {100, 1, ""},
  };
  for (const Case &c : cases) {
    char buf[16] = {};
    const ssize_t got = os::readAt(fd.get(), c.at, buf, c.count);
    // A position at or past the end gives 0, not -1. Asking for 10 bytes at 18 gives 22 - 18 = 4.
    ASSERT_EQ(got, static_cast<ssize_t>(c.want.size())) << c.at;
    EXPECT_EQ(std::string(buf, static_cast<size_t>(got)), c.want) << c.at;
  }
  struct ::stat st {};
  ASSERT_EQ(os::stat(fd.get(), st), 0);
  EXPECT_EQ(st.st_size, 22);
  ASSERT_TRUE(os::truncate(fd.get(), 5));
  // Truncating does not move the file offset, and readToEnd takes no position, so the start is set
  // explicitly.
  ASSERT_EQ(os::seek(fd.get(), 0, SEEK_SET), 0);
  std::string all;
  ASSERT_TRUE(os::readToEnd(fd.get(), all, 100));
  EXPECT_EQ(all, "01234");
}

TEST(OsFile, ReadToEndStopsAtTheCap) {
  TempDir dir;
  const std::string name = (dir.path / "f").string();
  {
    os::Fd fd = os::open(name.c_str(), O_WRONLY | O_CREAT, 0600);
    std::string bytes(200000, 'a');
    ASSERT_EQ(os::writeAll(fd.get(), bytes.data(), bytes.size()), 200000);
  }
  // A cap equal to the size still counts as whole; one byte less does not. At 199999 the call
  // fails but keeps the first 199999 bytes.
  for (size_t cap : {size_t{200000}, size_t{199999}, size_t{0}}) {
    os::Fd fd = os::open(name.c_str(), O_RDONLY);
    // The old content must be replaced, not appended to: with cap 0 the string has to end up
    // empty.
    std::string out = "old";
    const bool whole = os::readToEnd(fd.get(), out, cap);
    EXPECT_EQ(whole, cap >= 200000) << cap;
    if (!whole) {
      EXPECT_EQ(errno, EFBIG) << cap;
    }
    EXPECT_EQ(out.size(), std::min(cap, size_t{200000})) << cap;
  }
}

TEST(OsFile, AFullDeviceIsAFailureNamedNoSpace) {
  // On Linux this device opens normally and fails each write with ENOSPC, so no real disk has to
  // be filled.
  os::Fd fd = os::open("/dev/full", O_WRONLY);
  ASSERT_TRUE(fd);
  errno = 0;
  EXPECT_EQ(os::writeAll(fd.get(), "abc", 3), -1);
  EXPECT_EQ(errno, ENOSPC);
}

// It has to be a real handler, even an empty one: SIGUSR1's default action ends the process, and
// an ignored signal would not interrupt a blocked call.
void ignoreSignal(int) {}

TEST(OsFile, InterruptedReadsAndWritesGoOn) {
  // A handler without SA_RESTART makes a blocked call fail with EINTR.
  struct sigaction sa {
  }, old{};
  sa.sa_handler = ignoreSignal;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  os::Fd readEnd(p[0]), writeEnd(p[1]);
  // Taken here because inside the lambda pthread_self would name the poker thread, not the one
  // blocked in the read.
  const pthread_t reader = ::pthread_self();
  std::atomic<bool> done{false};
  std::thread poker([&] {
    // Interrupt the blocked read several times before the bytes come.
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ::pthread_kill(reader, SIGUSR1);
    }
    EXPECT_EQ(os::writeAll(writeEnd.get(), "hello", 5), 5);
    // Signals go on after the bytes are written, until the reader reports that it is back.
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!done) ::pthread_kill(reader, SIGUSR1);
    }
  });
  char buf[5];
  const ssize_t got = os::readAll(readEnd.get(), buf, 5);
  // Must come before the join, or the poker's loop never ends.
  done = true;
  // The old handler goes back only after the join; a signal sent later could otherwise meet the
  // default action and end the process.
  poker.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  // Checked only now because a failing ASSERT returns from the test, and destroying a thread that
  // was not joined terminates the program.
  ASSERT_EQ(got, 5) << std::strerror(errno);
  EXPECT_EQ(std::string(buf, 5), "hello");
}

TEST(OsFile, ReadSomeTakesWhatAPipeHoldsInOneCall) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  os::Fd readEnd(p[0]), writeEnd(p[1]);
  ASSERT_EQ(os::writeAll(writeEnd.get(), "abc", 3), 3);
  char buf[10];
  // The counter is shared by the whole process, so tests compare differences and never absolute
  // values.
  const uint64_t calls = os::Calls;
  // readAll would wait here for bytes that never come.
  ASSERT_EQ(os::readSome(readEnd.get(), buf, sizeof buf), 3);
  EXPECT_EQ(os::Calls - calls, 1u);
  EXPECT_EQ(std::string(buf, 3), "abc");
  // With the last write end closed, the empty pipe reports its end as 0 instead of blocking.
  ASSERT_EQ(writeEnd.close(), 0);
  EXPECT_EQ(os::readSome(readEnd.get(), buf, sizeof buf), 0);
  EXPECT_EQ(os::readSome(-1, buf, sizeof buf), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(OsFile, NamesOfADirectoryAreMadeMovedAndRemovedAndCounted) {
  TempDir tmp;
  os::Fd dir = os::open(tmp.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_TRUE(dir);
  const int d = dir.get();
  const uint64_t calls = os::Calls;
  ASSERT_TRUE(os::mkdirAt(d, "sub", 0700));
  { os::Fd f = os::openAt(d, "a", O_WRONLY | O_CREAT | O_EXCL, 0600); }
  ASSERT_TRUE(os::linkAt(d, "a", d, "sub/b"));
  struct ::stat st {};
  ASSERT_EQ(os::statAt(d, "sub/b", st), 0);
  // Two names, "a" and "sub/b", now lead to the same file.
  EXPECT_EQ(st.st_nlink, 2u);
  ASSERT_TRUE(os::renameAt(d, "a", d, "c"));
  ASSERT_TRUE(os::unlinkAt(d, "c"));
  ASSERT_TRUE(os::unlinkAt(d, "sub/b"));
  // The directory has to be empty by now, which is why "sub/b" goes first.
  ASSERT_TRUE(os::unlinkAt(d, "sub", AT_REMOVEDIR));
  // mkdir, open, close, link, stat, rename and three unlinks: 9.
  EXPECT_EQ(os::Calls - calls, 9u);  // the open and close of "a" too
  EXPECT_FALSE(fs::exists(tmp.path / "sub"));

  // Failures keep the system's reason; a link is looked at itself when asked.
  ASSERT_EQ(::symlinkat("nowhere", d, "link"), 0);
  struct Case {
    const char *what;
    std::function<bool()> call;
    int error;  // 0: succeeds
  } cases[] = {
      {"stat through a dangling link", [&] { return os::statAt(d, "link", st) == 0; }, ENOENT},
      {"the link itself", [&] { return os::statAt(d, "link", st, AT_SYMLINK_NOFOLLOW) == 0; }, 0},
      {"rename of nothing", [&] { return os::renameAt(d, "none", d, "x"); }, ENOENT},
      {"link over a name", [&] { return os::linkAt(d, "link", d, "link"); }, EEXIST},
      {"unlink of nothing", [&] { return os::unlinkAt(d, "none"); }, ENOENT},
      {"mkdir over a name", [&] { return os::mkdirAt(d, "link", 0700); }, EEXIST},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so a success must also leave errno at 0.
    errno = 0;
    EXPECT_EQ(c.call(), c.error == 0);
    EXPECT_EQ(errno, c.error);
  }
}

TEST(OsFile, AnFdClosesWhatItOwnsOnce) {
  os::Fd a = os::open("/dev/null", O_RDONLY);
  ASSERT_TRUE(a);
  const int raw = a.get();
  // Only O_RDONLY was passed, so the close-on-exec flag has to come from os::open itself.
  EXPECT_TRUE(::fcntl(raw, F_GETFD) & FD_CLOEXEC);
  os::Fd b = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), raw);
  b = os::Fd();  // the move-assigned-over descriptor is closed
  EXPECT_FALSE(isOpen(raw));
  EXPECT_EQ(b.close(), 0);  // nothing left to close

  os::Fd c = os::open("/dev/null", O_RDONLY);
  // After release c owns nothing, so moving it into a temporary that dies must not close the
  // descriptor. The test then closes it by hand.
  const int kept = c.release();
  { os::Fd gone = std::move(c); }
  EXPECT_TRUE(isOpen(kept));
  EXPECT_EQ(os::close(kept), 0);
}

TEST(OsFile, FailuresKeepTheSystemsReason) {
  errno = 0;
  os::Fd missing = os::open("/nonexistent/dir/file", O_RDONLY);
  EXPECT_FALSE(missing);
  EXPECT_EQ(errno, ENOENT);
  os::Fd dir = os::open("/tmp", O_RDONLY | O_DIRECTORY);
  ASSERT_TRUE(dir);
  char c;
  // Linux lets a directory be opened for reading but refuses to read bytes from it.
  EXPECT_EQ(os::readAll(dir.get(), &c, 1), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(os::syncDir(dir.get()));
  EXPECT_FALSE(os::dataSync(-1));
  EXPECT_EQ(errno, EBADF);
}

TEST(OsFile, CallsAndSyncsAreCounted) {
  const uint64_t calls = os::Calls, syncs = os::Syncs;
  os::Fd fd = os::open("/dev/null", O_WRONLY);
  EXPECT_EQ(os::writeAll(fd.get(), "x", 1), 1);
  // The switch is global, so it is set back at once for later tests. With it on, even descriptor
  // -1 succeeds, where the test above gets EBADF.
  os::SyncOff = true;
  EXPECT_TRUE(os::dataSync(-1));  // a no-op that succeeds
  os::SyncOff = false;
  EXPECT_EQ(os::Calls - calls,
            2u);  // open and write; the skipped sync made none
  // A skipped sync still counts as a sync, though not as a call.
  EXPECT_EQ(os::Syncs - syncs, 1u);
}

}  // namespace

namespace {

// The import's readers and the export's text thread call os/ beside the
// main thread: no call may go uncounted (and ThreadSanitizer sees a race
// on a counter raised without care).
TEST(OsCounters, CallsFromEveryThreadAreCounted) {
  constexpr int kThreads = 4, kEach = 5000;
  os::Fd fd = os::open("/dev/null", O_RDONLY);
  ASSERT_TRUE(fd);
  // Read after the open and before the threads start, so the difference is exactly 4 * 5000 =
  // 20000 stats once they are joined.
  const uint64_t calls = os::Calls;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      struct ::stat st {};
      for (int i = 0; i < kEach; ++i) os::stat(fd.get(), st);
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(os::Calls - calls, uint64_t{kThreads} * kEach);
}

}  // namespace
