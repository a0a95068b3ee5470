// BulletinWriter: one step at a time run on a thread of its own, the
// export's thread waiting for the step before it hands over the next.
//
// The bulletin files' writes (into the system's cache, and the start of
// the disk's work on them) cost about as much as formatting the items;
// run on a second thread one flush behind, the two overlap. A step owns
// the files it writes until wait() returns; nothing else is shared.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class BulletinWriter {
 public:
  BulletinWriter() = default;
  ~BulletinWriter();  // waits for the step in flight and ends the thread
  BulletinWriter(const BulletinWriter&) = delete;
  BulletinWriter& operator=(const BulletinWriter&) = delete;

  // True when a second thread is worth having here and could be started.
  bool ready();
  // Runs step on the thread. The step before must have been waited for.
  void start(std::function<void()> step);
  // Waits until the step handed over last has run.
  void wait();

 private:
  void work();

  std::mutex mu_;
  std::condition_variable cv_;
  std::function<void()> step_;
  bool busy_ = false;
  bool stopping_ = false;
  bool tried_ = false;
  std::thread thread_;
};
