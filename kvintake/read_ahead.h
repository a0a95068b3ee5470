// Reading news files ahead of their import. Opening and reading a small
// file is almost all kernel work, the same for every file, and files do not
// wait on each other: a few threads read the files of a run in their order,
// a bounded window ahead of the import, which takes each file's bytes in
// turn. The import itself stays on one thread and in name order, so what it
// stores and prints is the same as reading each file when its turn comes.
//
// Items are numbered 0..count-1 in import order; pathOf(k) names the file
// of item k, or is empty for an item that is not to be read. The window
// holds at most `window` files' bytes at a time. A link is read only with
// followLinks (--follow-links), as the import itself reads it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/tfthread.h"
#include "kvintake/news_file.h"

class ReadAhead {
 public:
  using PathOf = std::function<std::string(std::size_t)>;

  // Runs of fewer files are read faster by the import alone: on two
  // processors the readers cost up to 15 % below a few hundred files and
  // gain from about a thousand.
  static constexpr std::size_t kFrom = 1000;

  static constexpr std::size_t kWindow = 128;

  ReadAhead(std::size_t count, PathOf pathOf, unsigned threads, std::size_t window = kWindow,
            bool followLinks = false);
  ~ReadAhead();  // stops the threads and waits for them
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  enum class Taken {
    Opened,      // file holds the bytes of item k
    CannotOpen,  // as NewsFile::open failing: errno tells why
    NotRead,     // not read ahead (no path, or asked out of order): the
                 // caller reads it itself
  };
  // Hands the bytes of item k to file, as NewsFile::open does, waiting for
  // them when a thread is still reading. Items are taken in rising order;
  // those passed over are dropped.
  Taken take(std::size_t k, NewsFile& file);

  // Stops the threads and waits for them (before the program ends in the
  // middle of a run: see StoppedByDie in die.h).
  void stop();

  // The number of threads worth starting on this machine.
  static unsigned threadsHere();

 private:
  // A line of its own, so a reader filling one slot does not take the
  // import's next slot away from its cache.
  struct alignas(64) Slot {
    std::atomic<std::size_t> done{0};  // item + 1 once its bytes are there
    bool read = false;                 // the item had a path and was read
    NewsBytes bytes;
  };

  void work();
  // take() for an item that is not the next one, or not claimed yet.
  Taken takeOutOfTurn(std::size_t k, NewsFile& file);
  void waitReady(const Slot& slot, std::size_t k);
  void roomMade(bool passedOver);

  const std::size_t count_;
  const PathOf pathOf_;
  const bool followLinks_;
  std::vector<Slot> slots_;  // item k lives in slots_[k % size]
  NewsBytes spare_;          // exchanged with a slot's bytes, then the file's

  // The import's next item and the readers' next claim are atomics, so the
  // import takes a ready file without the mutex; the mutex guards the
  // claims and the sleeping on either side.
  std::mutex mu_;
  std::condition_variable readyCv_;  // the import waits for a slot's bytes
  std::condition_variable roomCv_;   // the readers wait for room
  // What the readers write apart from what the import writes.
  alignas(64) std::atomic<std::size_t> next_{0};  // the next item a reader claims
  std::atomic<int> readersWait_{0};
  alignas(64) std::atomic<std::size_t> taken_{0};  // items before this one are done with
  std::atomic<bool> importWaits_{false};
  alignas(64) std::atomic<bool> stopping_{false};
  std::optional<TfJobs> readers_;  // each runs work() until the run ends
};
