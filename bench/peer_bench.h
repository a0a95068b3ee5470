// What the benchmarks against a peer share: the processors a run may use,
// children whose reads are counted, and a report of our time over the
// peer's from the medians of the same run.
//
// Every benchmark of such a program takes the argument cpus (1 or 2): its
// iterations run on the first that many processors of those the program
// was started with (as `taskset` holds a process), and so do the children
// it starts, which size their threads by the same mask. The repetitions of
// all benchmarks take turns in random order, so that ours and the peer's
// meet the same load of the machine; the figures are the medians.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace peer {

// The mask the program was started with; read once, before any change.
inline const cpu_set_t& startMask() {
  static const cpu_set_t mask = [] {
    cpu_set_t m;
    CPU_ZERO(&m);
    if (::sched_getaffinity(0, sizeof m, &m) != 0) std::abort();
    return m;
  }();
  return mask;
}

// Holds the process to the first n processors of the start mask; false
// when it holds fewer.
inline bool useCpus(int n) {
  cpu_set_t want;
  CPU_ZERO(&want);
  int taken = 0;
  for (int c = 0; c < CPU_SETSIZE && taken < n; ++c)
    if (CPU_ISSET(c, &startMask())) {
      CPU_SET(c, &want);
      ++taken;
    }
  return taken == n && ::sched_setaffinity(0, sizeof want, &want) == 0;
}

// Sets the benchmark's processors from its cpus argument; skips it when
// the program was given too few.
inline bool holdCpus(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (useCpus(n)) return true;
  state.SkipWithError(("fewer than " + std::to_string(n) + " processors given").c_str());
  return false;
}

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A finished child: how it ended, what it read through system calls
// (/proc/PID/io rchar and syscr, every read and pread of its life) and the
// wall time from fork to its end.
struct Child {
  bool ok = false;
  uint64_t readBytes = 0;
  uint64_t readCalls = 0;
  double seconds = 0;
};

// Reaps pid once its counters are taken (they are there until it is reaped).
inline Child reap(pid_t pid, Clock::time_point t0) {
  Child c;
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) return c;
  c.seconds = secondsSince(t0);
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  uint64_t value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") c.readBytes = value;
    if (name == "syscr:") c.readCalls = value;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return c;
}

// Runs a program (its output to /dev/null when quiet).
inline Child runProgram(const std::vector<std::string>& argv, bool quiet = true) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (quiet) {
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 1);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return reap(pid, t0);
}

// Runs work in a child of this process; it fails when work returns false.
inline Child runForked(const std::function<bool()>& work) {
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work() ? 0 : 1);
  return reap(pid, t0);
}

// The console report, and the medians kept for the ratios.
class Report : public benchmark::ConsoleReporter {
 public:
  struct Pair {
    std::string ours, peer;  // function names of the two benchmarks
    std::string counter;     // a counter of ours shown beside the ratio, or empty
  };
  explicit Report(std::vector<Pair> pairs) : ConsoleReporter(OO_Tabular), pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred)
        continue;
      Median& m = medians_[r.run_name.function_name][r.run_name.args];
      m.seconds = r.real_accumulated_time / static_cast<double>(r.iterations);
      for (const auto& [name, counter] : r.counters) m.counters[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Ours over the peer's median for every argument set both ran with.
  void printRatios() const {
    std::printf("\nRatios of the medians of this run (ours / peer):\n");
    for (const Pair& p : pairs_) {
      const auto ours = medians_.find(p.ours), peer = medians_.find(p.peer);
      if (ours == medians_.end() || peer == medians_.end()) continue;
      for (const auto& [args, mine] : ours->second) {
        const auto theirs = peer->second.find(args);
        if (theirs == peer->second.end() || theirs->second.seconds <= 0) continue;
        std::printf("  %-28s / %-28s %-18s %8.2f ms / %8.2f ms = %5.2f", p.ours.c_str(),
                    p.peer.c_str(), args.c_str(), mine.seconds * 1e3,
                    theirs->second.seconds * 1e3, mine.seconds / theirs->second.seconds);
        const auto c = mine.counters.find(p.counter);
        if (!p.counter.empty() && c != mine.counters.end())
          std::printf("   %s %.0f", p.counter.c_str(), c->second);
        std::printf("\n");
      }
    }
  }

 private:
  struct Median {
    double seconds = 0;
    std::map<std::string, double> counters;
  };
  std::vector<Pair> pairs_;
  std::map<std::string, std::map<std::string, Median>> medians_;
};

// The program's main: repetitions interleaved and their medians unless
// the command line says otherwise, then the ratios.
inline int main(int argc, char** argv, std::vector<Report::Pair> pairs, int repetitions) {
  (void)startMask();
  std::vector<std::string> given(argv, argv + argc);
  auto has = [&](const char* flag) {
    for (const std::string& a : given)
      if (a.rfind(flag, 0) == 0) return true;
    return false;
  };
  if (!has("--benchmark_repetitions"))
    given.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
  if (!has("--benchmark_enable_random_interleaving"))
    given.push_back("--benchmark_enable_random_interleaving=true");
  if (!has("--benchmark_color")) given.push_back("--benchmark_color=false");
  if (!has("--benchmark_display_aggregates_only"))
    given.push_back("--benchmark_display_aggregates_only=true");
  std::vector<char*> args;
  for (std::string& a : given) args.push_back(a.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  Report report(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&report);
  report.printRatios();
  benchmark::Shutdown();
  return 0;
}

}  // namespace peer
