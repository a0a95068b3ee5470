// TFTHREAD: the programs' own worker threads (the import's read-ahead, the
// export's texts read ahead), started with every signal blocked in them;
// TFCPUS: how many processors they may share.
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
#include <thread>
#include <utility>

// The processors this process may run on (its affinity mask: taskset and
// a container's cpuset count), at least 1. Every worker count comes from
// it; on one processor no worker is started.
unsigned TFCPUS();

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
