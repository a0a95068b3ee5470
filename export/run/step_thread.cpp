// A thread that runs the export's steps one at a time.
#include "export/run/step_thread.h"

#include <pthread.h>

#include <system_error>
#include <utility>

#include "db/tfthread.h"

StepThread::~StepThread() {
  if (!thread_.joinable()) return;
  // A step in flight finishes before the thread is told to stop.
  wait();
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

bool StepThread::ready() {
  if (!tried_) {
    // Set before the attempt, so a failed start is not tried again on later calls.
    tried_ = true;
    if (TFCPUS() > 1) {
      try {
        thread_ = TFTHREAD([this] { work(); });
      } catch (const std::system_error&) {
        // No thread to be had: the caller writes itself.
      }
    }
  }
  return thread_.joinable();
}

void StepThread::start(std::function<void()> step) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    step_ = std::move(step);
    // Set here and not by the thread, so that a wait() right after start() cannot return before
    // the step has run.
    busy_ = true;
  }
  cv_.notify_all();
}

void StepThread::wait() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return !busy_; });
}

void StepThread::work() {
  ::pthread_setname_np(::pthread_self(), name_);
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || busy_; });
    // A step already handed over still runs when stopping is asked for.
    if (stopping_ && !busy_) return;
    std::function<void()> step = std::move(step_);
    // The step runs without the lock; busy_ stays true meanwhile and keeps wait() blocked.
    lock.unlock();
    step();
    lock.lock();
    busy_ = false;
    cv_.notify_all();
  }
}
