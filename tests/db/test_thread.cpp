#include "db/tfthread.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <csignal>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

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

// One processor gives no worker to any path; two give each what it can
// use, up to two.
TEST(Thread, NoWorkerOnOneProcessor) {
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    kvtest::CpuMask held(n);
    if (!held.ok()) continue;
    EXPECT_EQ(TFWORKERS(1), n == 1 ? 0u : 1u);
    EXPECT_EQ(TFWORKERS(4), n == 1 ? 0u : 2u);
  }
}

// A group's jobs run on its worker in the order handed over, never on the
// caller's thread; the workers are started once and a later group (the
// next export, the next batch) is given the same threads again, while two
// groups at the same time never share one.
TEST(Thread, WorkersAreStartedOnceAndReused) {
  std::mutex mu;
  std::vector<int> order;
  std::vector<std::thread::id> ranOn;
  auto job = [&](int i) {
    return [&, i] {
      std::lock_guard<std::mutex> lock(mu);
      order.push_back(i);
      ranOn.push_back(std::this_thread::get_id());
    };
  };
  std::set<std::thread::id> first;
  {
    TfJobs jobs("test-jobs", 2);
    ASSERT_EQ(jobs.workers(), 2u);
    for (int i = 0; i < 3; ++i) jobs.run(0, job(i));
    jobs.run(1, job(3));
    jobs.wait();
    ASSERT_EQ(ranOn.size(), 4u);
    std::thread::id worker0;
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == 0) worker0 = ranOn[i];
    std::vector<int> onFirst;
    for (size_t i = 0; i < order.size(); ++i)
      if (ranOn[i] == worker0) onFirst.push_back(order[i]);
    EXPECT_EQ(onFirst, (std::vector<int>{0, 1, 2})) << "in turn, on one worker";
    first = {ranOn.begin(), ranOn.end()};
    EXPECT_EQ(first.size(), 2u) << "worker 1 is another thread";
    EXPECT_EQ(first.count(std::this_thread::get_id()), 0u);
  }
  ranOn.clear();
  {
    TfJobs again("test-jobs", 1);
    TfJobs beside("test-jobs", 1);
    ASSERT_EQ(again.workers(), 1u);
    ASSERT_EQ(beside.workers(), 1u);
    again.run(0, job(4));
    beside.run(0, job(5));
    again.wait();
    beside.wait();
  }
  ASSERT_EQ(ranOn.size(), 2u);
  EXPECT_NE(ranOn[0], ranOn[1]);
  EXPECT_EQ(first.count(ranOn[0]) + first.count(ranOn[1]), 2u) << "no thread started anew";
}

}  // namespace
