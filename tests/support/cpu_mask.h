// The calling thread held to the first n processors of its affinity mask
// while the object lives, as `taskset` holds a process; put back after.
#pragma once
#include <sched.h>

namespace kvtest {

class CpuMask {
 public:
  explicit CpuMask(int n) {
    CPU_ZERO(&before_);
    if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    int kept = 0;
    for (int c = 0; c < CPU_SETSIZE && kept < n; ++c)
      if (CPU_ISSET(c, &before_)) {
        CPU_SET(c, &narrow);
        ++kept;
      }
    ok_ = kept == n && sched_setaffinity(0, sizeof narrow, &narrow) == 0;
  }
  ~CpuMask() {
    if (ok_) sched_setaffinity(0, sizeof before_, &before_);
  }
  CpuMask(const CpuMask&) = delete;
  CpuMask& operator=(const CpuMask&) = delete;

  // False when the process has fewer than n processors (or the mask could
  // not be set): the caller skips.
  bool ok() const { return ok_; }

 private:
  cpu_set_t before_;
  bool ok_ = false;
};

}  // namespace kvtest
