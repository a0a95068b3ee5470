#include "db/tfthread.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <csignal>
#include <vector>

namespace {

// Workers take no signal, the terminal's above all; the thread that starts
// them keeps its own mask.
TEST(Thread, WorkersBlockEverySignalAndTheStarterKeepsItsMask) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &none, &before), 0);
  sigset_t inWorker;
  sigemptyset(&inWorker);
  TFTHREAD([&inWorker] { pthread_sigmask(SIG_SETMASK, nullptr, &inWorker); }).join();
  for (const int sig : {SIGTSTP, SIGCONT, SIGINT, SIGTERM, SIGWINCH, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(sig);
    EXPECT_EQ(sigismember(&inWorker, sig), 1);
  }
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, &after), 0);
  EXPECT_EQ(sigismember(&after, SIGTSTP), 0);
  EXPECT_EQ(sigismember(&after, SIGINT), 0);
}

// The processors count as the affinity mask has them, as taskset or a
// container's cpuset leave them, not as the machine has them.
TEST(Thread, ProcessorsAreThoseOfTheAffinityMask) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(TFCPUS(), static_cast<unsigned>(CPU_COUNT(&before)));
  std::vector<int> mine;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &before)) mine.push_back(c);
  for (std::size_t n = 1; n <= 2 && n <= mine.size(); ++n) {
    SCOPED_TRACE(n);
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    for (std::size_t i = 0; i < n; ++i) CPU_SET(mine[i], &narrow);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
    EXPECT_EQ(TFCPUS(), n);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
