// TFCPUS: the processors this process may run on.
#include "db/tfthread.h"

#include <sched.h>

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
