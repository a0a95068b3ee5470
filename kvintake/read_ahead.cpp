// News files read ahead of their import on a few threads.
//
// Item k lives in slots_[k % W] (W = slots_.size()). A reader claims the
// next item only while it lies less than W items past the first one the
// import has not finished with, so the slot it fills holds nothing anyone
// still needs. The import frees a slot when it takes its bytes, and before
// passing over items it waits until the ones already claimed are ready, so
// that no reader is left writing into a slot that has been handed out
// again.
#include "kvintake/read_ahead.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "db/tfthread.h"

ReadAhead* ReadAhead::current = nullptr;

unsigned ReadAhead::threadsHere() {
  // Beyond four the kernel's own work on the directory stops gaining.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores, 4u);
}

ReadAhead::ReadAhead(std::size_t count, PathOf pathOf, unsigned threads, std::size_t window)
    : count_(count), pathOf_(std::move(pathOf)), slots_(std::max<std::size_t>(window, 1)) {
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.push_back(TFTHREAD([this] { work(); }));
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the others, or the import, read
    }
  }
}

ReadAhead::~ReadAhead() { stop(); }

void ReadAhead::stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  roomCv_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void ReadAhead::work() {
  // Named for top -H and the debuggers.
  ::pthread_setname_np(::pthread_self(), "intake-reads");
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    while (!stopping_ && next_ < count_ && next_ >= taken_ + slots_.size()) {
      ++readersWait_;
      roomCv_.wait(lock);
      --readersWait_;
    }
    if (stopping_ || next_ >= count_) return;
    const std::size_t k = next_++;
    Slot& slot = slots_[k % slots_.size()];
    lock.unlock();
    bool read = false;
    try {
      const std::string path = pathOf_(k);
      if (!path.empty()) {
        NEWSREADFILE(path.c_str(), slot.bytes);
        read = true;
      }
    } catch (...) {
      read = false;  // the import reads it itself
    }
    lock.lock();
    slot.item = k;
    slot.read = read;
    slot.ready = true;
    if (importWaits_) readyCv_.notify_one();
  }
}

ReadAhead::Taken ReadAhead::take(std::size_t k, NewsFile& file) {
  std::unique_lock<std::mutex> lock(mu_);
  if (k < taken_ || k >= count_) return Taken::NotRead;
  // Items claimed before k, and k itself, must be ready before their
  // slots are given up. Readers may claim more while this waits, so the
  // end is looked at anew each time.
  for (std::size_t j = taken_; j < std::min(k + 1, next_); ++j) {
    Slot& slot = slots_[j % slots_.size()];
    importWaits_ = true;
    readyCv_.wait(lock, [&] { return slot.ready && slot.item == j; });
    importWaits_ = false;
    if (j < k) slot.ready = false;
  }
  const bool passedOver = k > taken_;
  Taken taken = Taken::NotRead;
  if (k < next_) {
    Slot& slot = slots_[k % slots_.size()];
    slot.ready = false;
    if (slot.read) {
      std::swap(spare_, slot.bytes);
      taken = Taken::Opened;
    }
  } else {
    next_ = k + 1;  // no reader has it: the caller reads it
  }
  taken_ = k + 1;
  // Waking a thread costs more than reading a file: the readers sleeping
  // on a full window are woken once a quarter of it is free again.
  const std::size_t room = taken_ + slots_.size() - std::min(next_, taken_ + slots_.size());
  if (readersWait_ > 0 && (passedOver || room >= std::max<std::size_t>(1, slots_.size() / 4)))
    roomCv_.notify_all();
  lock.unlock();
  if (taken != Taken::Opened) return taken;
  // spare_ is the import's alone until the next take.
  return file.open(spare_) ? Taken::Opened : Taken::CannotOpen;
}
