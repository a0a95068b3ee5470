// StepThread: one step at a time run on a thread of its own, the export's
// thread waiting for the step before it hands over the next.
//
// The export overlaps the reading of the next batch of memo texts
// (export/run/memo_prefetch.h) with its formatting this way. A step owns what
// it touches until wait() returns; nothing else is shared.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StepThread {
 public:
  // name: the thread's name, for top -H and the debuggers.
  explicit StepThread(const char* name) : name_(name) {}
  ~StepThread();  // waits for the step in flight and ends the thread
  StepThread(const StepThread&) = delete;
  StepThread& operator=(const StepThread&) = delete;

  // True when a second thread is worth having here and could be started.
  bool ready();
  // Runs step on the thread. The step before must have been waited for.
  void start(std::function<void()> step);
  // Waits until the step handed over last has run.
  void wait();

 private:
  void work();

  const char* const name_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::function<void()> step_;
  bool busy_ = false;
  bool stopping_ = false;
  bool tried_ = false;
  std::thread thread_;
};
