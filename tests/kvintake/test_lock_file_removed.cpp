// KORVELAN.LCK removed by hand while a kvintake holds it (a common habit
// with stale-looking lock files): a second kvintake still waits for the
// first and, when the first does not end in time, says the files are busy;
// both imports then stand whole and the data is sound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "stored_items.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

void writeNews(const std::string& dir, int conf, int count) {
  ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
  for (int i = 1; i <= count; ++i)
    kvtest::writeFile(dir + "/" + std::to_string(conf) + "-" + std::to_string(i) + ".nws",
                      "Item " + std::to_string(i) + "\n10:00\nJan 1\ntext\n");
}

// kvintake over `from`, stopped (SIGSTOP) at its first file change, when it
// holds the lock; returns its pid.
pid_t startStopped(const std::string& from) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A group of its own: stop signals other tests send to theirs never reach it.
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("LD_PRELOAD", (std::string(KV_TEST_BIN_DIR) + "/libkv_killafter.so").c_str(), 1);
    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    ::setenv("KV_KILL_AFTER", "1", 1);
    ::setenv("KV_KILL_SIGNAL", "STOP", 1);
    const std::string bin = std::string(KV_BIN_DIR) + "/kvintake";
    ::execl(bin.c_str(), bin.c_str(), "--from", from.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

}  // namespace

TEST(LockFileRemoved, SecondImportWaitsForTheFirstAndBothStandWhole) {
  kvtest::TempDir dir;
  writeNews("a", 1, 40);
  writeNews("b", 2, 40);
  const std::string kvintake = std::string(KV_BIN_DIR) + "/kvintake";

  const pid_t first = startStopped("a");
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  ASSERT_EQ(WSTOPSIG(status), SIGSTOP);
  ASSERT_EQ(::unlink("KORVELAN.LCK"), 0);

  // The first holds the files all along: the second gives up, touching nothing.
  const kvtest::RunResult busy = kvtest::runCommand(kvintake + " --from b");
  EXPECT_EQ(busy.code, 3) << busy.err;
  EXPECT_NE(busy.err.find("in use by another program"), std::string::npos) << busy.err;

  ASSERT_EQ(::kill(first, SIGCONT), 0);
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const kvtest::RunResult second = kvtest::runCommand(kvintake + " --from b");
  EXPECT_EQ(second.code, 0) << second.err;

  const kvtest::RunResult check = kvtest::runCommand(std::string(KV_BIN_DIR) + "/kvcheck");
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  const kvtest::Stored s = kvtest::readBack();
  EXPECT_EQ(s.items.size(), 80u);
  EXPECT_EQ(s.keys, kvtest::keysOf(s));
  EXPECT_TRUE(kvtest::fileExists("KORVELAN.LCK"));  // made again, never removed by a program
}
