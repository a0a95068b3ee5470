// Positions of the open plain files and the system-call counter.
#include "db/tfsys.h"

#include <cstddef>
#include <vector>

uint64_t TfSysCalls = 0;

namespace {
std::vector<int64_t>& positions() {
  static std::vector<int64_t> pos;
  return pos;
}
}  // namespace

int64_t TFLPOSGET(int fd) {
  auto& pos = positions();
  if (fd < 0 || static_cast<std::size_t>(fd) >= pos.size()) return -1;
  return pos[fd];
}

void TFLPOSSET(int fd, int64_t at) {
  if (fd < 0) return;
  auto& pos = positions();
  if (static_cast<std::size_t>(fd) >= pos.size()) pos.resize(fd + 16, -1);
  pos[fd] = at;
}

void TFLPOSFORGET(int fd) {
  auto& pos = positions();
  if (fd >= 0 && static_cast<std::size_t>(fd) < pos.size()) pos[fd] = -1;
}
