// Positions of the open plain files and the system-call counter.
#include "db/tfsys.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {
// Indexed by fd and built on first call, so it is ready even during another file's static
// initialisation.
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
  // Grows with room to spare: fd 20 on an empty table makes 36 entries, the new ones -1 for not
  // known.
  if (static_cast<std::size_t>(fd) >= pos.size()) pos.resize(fd + 16, -1);
  pos[fd] = at;
}

// The system reuses fd numbers, so a position left behind would pass to the next file given this
// one.
void TFLPOSFORGET(int fd) {
  auto& pos = positions();
  if (fd >= 0 && static_cast<std::size_t>(fd) < pos.size()) pos[fd] = -1;
}

namespace {
std::vector<std::string>& names() {
  static std::vector<std::string> n;
  return n;
}
}  // namespace

void TFLNAMESET(int fd, const char* name) {
  if (fd < 0) return;
  auto& n = names();
  if (static_cast<std::size_t>(fd) >= n.size()) n.resize(static_cast<std::size_t>(fd) + 16);
  n[static_cast<std::size_t>(fd)] = name ? name : "";
}

// The pointer is into the table: a later TFLNAMESET can invalidate it, so copy the text to keep
// it.
const char* TFLNAMEGET(int fd) {
  auto& n = names();
  if (fd < 0 || static_cast<std::size_t>(fd) >= n.size()) return "";
  return n[static_cast<std::size_t>(fd)].c_str();
}
