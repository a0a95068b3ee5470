// News files read ahead of their import on a few threads.
//
// Item k lives in slots_[k % W] (W = slots_.size()). A reader claims items
// only while they lie less than W items past the first one the import has
// not finished with (taken_), so the slot it fills holds nothing anyone
// still needs. It claims a few items at a time, so the readers meet on the
// mutex once per few files, and the import takes a ready file without it.
//
// A slot's `done` names the item whose bytes it holds: stored by the reader
// last, read by the import first, so the bytes are the reader's until then
// and the import's after. The import stores taken_ once it is done with a
// slot; a reader reads taken_ before it claims the item W further on.
// Either side sleeps holding the mutex from its last look to its wait, and
// the other side, after changing what the sleeper waits for, looks at the
// sleeper's flag and wakes it under the mutex (all sequentially
// consistent), so no wake-up is lost. Before passing over items the import
// waits until the ones already claimed are ready, so that no reader is
// left writing into a slot that has been handed out again.
#include "kvintake/read_ahead.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "db/tfthread.h"
#include "kvintake/news_pick.h"

// Beyond four the kernel's own work on the directory stops gaining.
unsigned ReadAhead::threadsHere() { return TFWORKERS(4); }

ReadAhead::ReadAhead(std::size_t count, PathOf pathOf, unsigned threads, std::size_t window,
                     bool followLinks)
    : count_(count),
      pathOf_(std::move(pathOf)),
      followLinks_(followLinks),
      slots_(std::max<std::size_t>(window, 1)) {
  if (threads == 0) return;
  // With fewer workers to be had, the others, or the import, read.
  readers_.emplace("intake-reads", threads);
  for (unsigned i = 0; i < readers_->workers(); ++i) readers_->run(i, [this] { work(); });
}

ReadAhead::~ReadAhead() { stop(); }

namespace {
// Items a reader claims at a time.
constexpr std::size_t kClaim = 8;
}  // namespace

void ReadAhead::stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  roomCv_.notify_all();
  readers_.reset();  // waits for them
}

void ReadAhead::work() {
  const std::size_t w = slots_.size();
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    while (!stopping_ && next_ < count_ && next_ >= taken_ + w) {
      ++readersWait_;
      if (!stopping_ && next_ >= taken_ + w) roomCv_.wait(lock);
      --readersWait_;
    }
    if (stopping_ || next_ >= count_) return;
    const std::size_t first = next_;
    const std::size_t end = std::min({first + kClaim, count_, taken_ + w});
    next_ = end;
    lock.unlock();
    for (std::size_t k = first; k < end; ++k) {
      Slot& slot = slots_[k % w];
      bool read = false;
      // Once stopping, the rest of the claim is handed over unread.
      if (!stopping_) {
        try {
          const std::string path = pathOf_(k);
          if (!path.empty()) {
            NEWSREADFILE(path.c_str(), slot.bytes, followLinks_);
            read = true;
          }
        } catch (...) {
          read = false;  // the import reads it itself
        }
      }
      slot.read = read;
      slot.done = k + 1;
      if (importWaits_) {
        std::lock_guard<std::mutex> woken(mu_);
        readyCv_.notify_one();
      }
    }
    lock.lock();
  }
}

void ReadAhead::waitReady(const Slot& slot, std::size_t k) {
  if (slot.done == k + 1) return;
  std::unique_lock<std::mutex> lock(mu_);
  importWaits_ = true;
  readyCv_.wait(lock, [&] { return slot.done == k + 1; });
  importWaits_ = false;
}

void ReadAhead::roomMade(bool passedOver) {
  if (readersWait_ == 0) return;
  // Waking a thread costs more than reading a file: the readers sleeping
  // on a full window are woken once a quarter of it is free again.
  const std::size_t w = slots_.size();
  const std::size_t t = taken_;
  const std::size_t room = t + w - std::min<std::size_t>(next_, t + w);
  if (!passedOver && room < std::max<std::size_t>(1, w / 4)) return;
  { std::lock_guard<std::mutex> lock(mu_); }
  roomCv_.notify_all();
}

ReadAhead::Taken ReadAhead::take(std::size_t k, NewsFile& file) {
  // taken_ is stored by the import alone.
  if (k != taken_.load(std::memory_order_relaxed) || k >= next_) return takeOutOfTurn(k, file);
  Slot& slot = slots_[k % slots_.size()];
  waitReady(slot, k);
  const bool read = slot.read;
  if (read) std::swap(spare_, slot.bytes);
  taken_ = k + 1;
  roomMade(false);
  if (!read) return Taken::NotRead;
  // spare_ is the import's alone until the next take.
  return file.open(spare_) ? Taken::Opened : Taken::CannotOpen;
}

ReadAhead::Taken ReadAhead::takeOutOfTurn(std::size_t k, NewsFile& file) {
  std::unique_lock<std::mutex> lock(mu_);
  const std::size_t first = taken_;
  if (k < first || k >= count_) return Taken::NotRead;
  // Items claimed before k, and k itself, must be ready before their
  // slots are given up. Readers may claim more while this waits, so the
  // end is looked at anew each time.
  for (std::size_t j = first; j < std::min<std::size_t>(k + 1, next_); ++j) {
    const Slot& slot = slots_[j % slots_.size()];
    importWaits_ = true;
    readyCv_.wait(lock, [&] { return slot.done == j + 1; });
    importWaits_ = false;
  }
  bool read = false;
  if (k < next_) {
    Slot& slot = slots_[k % slots_.size()];
    read = slot.read;
    if (read) std::swap(spare_, slot.bytes);
  } else {
    next_ = k + 1;  // no reader has it: the caller reads it
  }
  taken_ = k + 1;
  lock.unlock();
  roomMade(k > first);
  if (!read) return Taken::NotRead;
  return file.open(spare_) ? Taken::Opened : Taken::CannotOpen;
}
