#include "kvintake/news_dir_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "db/tfdirlock.h"

// Through the database layer's directory locks: when the news directory is
// the data directory, the data lock then shares this one instead of
// waiting on it.
NewsDirLock::NewsDirLock(const std::string& dir, int waitMs) {
  if (waitMs < 0) {
    fd_ = TFDIRLOCK(dir, true);
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while ((fd_ = TFDIRLOCK(dir, false)) < 0 && errno == EWOULDBLOCK &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (fd_ < 0 && errno == EWOULDBLOCK) busy_ = true;
}

NewsDirLock::~NewsDirLock() { TFDIRUNLOCK(fd_); }
