#include "tests/support/unprivileged.h"

#include <unistd.h>

namespace kvtest {

namespace {
constexpr uid_t kNobody = 65534;
}

Unprivileged::Unprivileged() {
  if (::geteuid() != 0) {
    ok_ = true;
    return;
  }
  if (::chown(".", kNobody, kNobody) != 0) return;
  if (::setegid(kNobody) != 0) return;
  if (::seteuid(kNobody) != 0) {
    (void)::setegid(0);
    return;
  }
  switched_ = true;
  ok_ = true;
}

Unprivileged::~Unprivileged() {
  if (!switched_) return;
  (void)::seteuid(0);
  (void)::setegid(0);
}

}  // namespace kvtest
