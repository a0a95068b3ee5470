#include "db/tfthread.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <csignal>

#include "support/cpu_mask.h"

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
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  EXPECT_EQ(TFCPUS(), static_cast<unsigned>(CPU_COUNT(&mine)));
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    kvtest::CpuMask held(n);
    if (!held.ok()) continue;
    EXPECT_EQ(TFCPUS(), static_cast<unsigned>(n));
  }
}

}  // namespace
