// A thread that runs the bulletin files' writes one step at a time.
#include "export/bulletin_writer.h"

#include <pthread.h>

#include <system_error>
#include <utility>

#include "db/tfthread.h"

BulletinWriter::~BulletinWriter() {
  if (!thread_.joinable()) return;
  wait();
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

bool BulletinWriter::ready() {
  if (!tried_) {
    tried_ = true;
    if (std::thread::hardware_concurrency() > 1) {
      try {
        thread_ = TFTHREAD([this] { work(); });
      } catch (const std::system_error&) {
        // No thread to be had: the caller writes itself.
      }
    }
  }
  return thread_.joinable();
}

void BulletinWriter::start(std::function<void()> step) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    step_ = std::move(step);
    busy_ = true;
  }
  cv_.notify_all();
}

void BulletinWriter::wait() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return !busy_; });
}

void BulletinWriter::work() {
  // Named for top -H and the debuggers.
  ::pthread_setname_np(::pthread_self(), "export-writes");
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || busy_; });
    if (stopping_ && !busy_) return;
    std::function<void()> step = std::move(step_);
    lock.unlock();
    step();
    lock.lock();
    busy_ = false;
    cv_.notify_all();
  }
}
