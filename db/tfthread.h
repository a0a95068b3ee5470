// The programs' own worker threads (the import's read-ahead, the export's
// texts read ahead), one mechanism for both:
//   TFWORKERS  how many workers a path is given: none on one processor
//              (the affinity mask's count, TFCPUS), else what it can use up
//              to the processors there are
//   TfJobs     a path's jobs run on workers of the process's own set, which
//              are started when first needed and then kept for the rest of
//              the process: a later import, export or batch reuses them
//   TFTHREAD   how each worker is started: with every signal blocked
//
// A signal the process gets is handled by any thread that does not block
// it. Korvelan's terminal handlers (stop, continue) hand the terminal back
// and take it again, and the screen holds them off while it writes; run on
// a worker they would write to the terminal under the screen's feet. So
// only the main thread takes signals. The mask is set before the thread
// starts (it inherits it), leaving no moment unguarded, and the caller's
// own mask is put back at once.
#pragma once

#include <pthread.h>

#include <csignal>
#include <cstddef>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

// The processors this process may run on (its affinity mask: taskset and
// a container's cpuset count), at least 1.
unsigned TFCPUS();

// The workers worth giving a path that can keep `most` of them busy: none
// on one processor, else at most one a processor.
unsigned TFWORKERS(unsigned most);

template <class F, class... Args>
std::thread TFTHREAD(F&& f, Args&&... args) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  struct Restore {
    sigset_t mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{before};
  return std::thread(std::forward<F>(f), std::forward<Args>(args)...);
}

struct TfWorker;

// Jobs of one path run on workers of the process's set, held by the group
// from its start to its end. The workers are the group's alone meanwhile:
// a job runs on the worker it is handed to, after that worker's job before.
class TfJobs {
 public:
  // name: what the workers are called while they work here (top -H, the
  // debuggers). Holds `workers` of them, starting those the set lacks;
  // fewer when no more threads can be had.
  TfJobs(const char* name, unsigned workers);
  // Waits for every job, then gives the workers back to the set.
  ~TfJobs();
  TfJobs(const TfJobs&) = delete;
  TfJobs& operator=(const TfJobs&) = delete;

  unsigned workers() const { return static_cast<unsigned>(held_.size()); }
  // Runs job on worker `w` (0 .. workers()-1), once its job before has run.
  // A job must not throw.
  void run(unsigned w, std::function<void()> job);
  // Waits until every job handed over has run.
  void wait();

 private:
  const char* const name_;
  std::vector<TfWorker*> held_;
};
