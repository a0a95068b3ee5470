// The processors a process may run on, and the process's set of workers.
//
// The set is made on first use and never taken down: its threads wait idle
// between groups until the process ends, whatever path it ends by (exit from
// a fatal routine included), so no exit waits on a worker. A child made by
// fork has none of its parent's threads: it forgets them and starts its own.
#include "db/tfthread.h"

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <system_error>

unsigned TFCPUS() {
  // The affinity mask, not the machine's processors: taskset and a
  // container's cpuset narrow it, and a board held to one processor then
  // starts no worker.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
  }
  // A machine of more processors than the set holds.
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1u;
}

unsigned TFWORKERS(unsigned most) {
  const unsigned cpus = TFCPUS();
  if (cpus <= 1) return 0;
  return most < cpus ? most : cpus;
}

struct TfWorker {
  std::mutex mu;
  std::condition_variable cv;
  std::function<void()> job;
  bool busy = false;
  const char* name = nullptr;  // of the group that holds it
  std::thread thread;

  void work() {
    const char* named = nullptr;
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      cv.wait(lock, [this] { return busy; });
      std::function<void()> step = std::move(job);
      const char* want = name;
      lock.unlock();
      if (want != named && want != nullptr) {
        ::pthread_setname_np(::pthread_self(), want);
        named = want;
      }
      step();
      lock.lock();
      busy = false;
      cv.notify_all();
    }
  }
};

namespace {

struct WorkerSet {
  std::mutex mu;
  std::vector<TfWorker*> idle;
  std::vector<TfWorker*> forgotten;  // a forked child's, without threads

  WorkerSet() {
    // Taken across a fork so that the child's copy is not left locked; the
    // child then drops the workers it has no threads for (their objects,
    // which hold threads the child cannot join, are left as they are).
    ::pthread_atfork([] { set().mu.lock(); }, [] { set().mu.unlock(); },
                     [] {
                       WorkerSet& c = set();
                       c.forgotten.insert(c.forgotten.end(), c.idle.begin(), c.idle.end());
                       c.idle.clear();
                       c.mu.unlock();
                     });
  }
  static WorkerSet& set() {
    static WorkerSet* const s = new WorkerSet;  // never destroyed: see above
    return *s;
  }
};

}  // namespace

TfJobs::TfJobs(const char* name, unsigned workers) : name_(name) {
  WorkerSet& s = WorkerSet::set();
  std::lock_guard<std::mutex> lock(s.mu);
  while (held_.size() < workers) {
    TfWorker* w = nullptr;
    if (!s.idle.empty()) {
      w = s.idle.back();
      s.idle.pop_back();
    } else {
      w = new TfWorker;  // kept for the rest of the process
      try {
        w->thread = TFTHREAD([w] { w->work(); });
      } catch (const std::system_error&) {
        delete w;
        break;  // no more threads to be had: the group makes do with fewer
      }
    }
    {
      std::lock_guard<std::mutex> own(w->mu);
      w->name = name_;
    }
    held_.push_back(w);
  }
}

TfJobs::~TfJobs() {
  wait();
  WorkerSet& s = WorkerSet::set();
  std::lock_guard<std::mutex> lock(s.mu);
  for (TfWorker* w : held_) s.idle.push_back(w);
}

void TfJobs::run(unsigned w, std::function<void()> job) {
  TfWorker& worker = *held_.at(w);
  {
    std::unique_lock<std::mutex> lock(worker.mu);
    worker.cv.wait(lock, [&worker] { return !worker.busy; });
    worker.job = std::move(job);
    worker.busy = true;
  }
  worker.cv.notify_all();
}

void TfJobs::wait() {
  for (TfWorker* w : held_) {
    std::unique_lock<std::mutex> lock(w->mu);
    w->cv.wait(lock, [w] { return !w->busy; });
  }
}
