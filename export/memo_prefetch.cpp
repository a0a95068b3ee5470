// Memo texts read a batch ahead of the export's writing.
#include "export/memo_prefetch.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "db/tfile.h"
#include "db/tfthread.h"

MemoPrefetch::MemoPrefetch(int16_t dbf, std::vector<int32_t> blocks, std::size_t batch)
    : dbf_(dbf), blocks_(std::move(blocks)), batch_(std::max<std::size_t>(batch, 1)) {
  // One processor or a single batch gains nothing from a thread; take() then reads each batch
  // itself.
  if (std::thread::hardware_concurrency() <= 1 || batches() < 2) return;
  try {
    thread_ = TFTHREAD([this] { work(); });
  } catch (const std::system_error&) {
    // No thread to be had: take() reads.
  }
}

MemoPrefetch::~MemoPrefetch() {
  if (!thread_.joinable()) return;
  {
    // The flag is set under the lock so the worker cannot miss it between its test and its wait.
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void MemoPrefetch::read(std::size_t k, Batch& into) {
  const std::size_t from = first(k);
  const std::size_t n = std::min(batch_, blocks_.size() - from);
  into.texts.resize(n);
  into.results.assign(n, -1);
  TFDMEMOTEXTS(dbf_, blocks_.data() + from, static_cast<int32_t>(n), into.texts.data(),
               into.results.data());
}

void MemoPrefetch::work() {
  // Named for top -H and the debuggers.
  ::pthread_setname_np(::pthread_self(), "export-texts");
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || wanted_ != 0; });
    if (stopping_) return;
    // wanted_ and ready_ hold a batch number plus one, so 0 means none.
    const std::size_t k = wanted_ - 1;
    wanted_ = 0;
    lock.unlock();
    try {
      // The read runs without the lock: batch k goes to one slot while the caller still uses k - 1
      // in the other.
      read(k, batch2_[k % 2]);
    } catch (...) {
      lock.lock();
      failure_ = std::current_exception();
      // A failed batch counts as ready too, or take() would wait for ever.
      ready_ = k + 1;
      cv_.notify_all();
      continue;
    }
    lock.lock();
    ready_ = k + 1;
    cv_.notify_all();
  }
}

// Batches must be taken in order from 0. The reference holds until the next take(), which lets the
// worker refill its slot: take(1) asks for batch 2, which shares slot 0 with batch 0.
MemoPrefetch::Batch& MemoPrefetch::take(std::size_t k) {
  Batch& mine = batch2_[k % 2];
  if (!thread_.joinable()) {
    read(k, mine);
    return mine;
  }
  std::unique_lock<std::mutex> lock(mu_);
  if (k == 0 && ready_ == 0 && wanted_ == 0) {
    // The first batch is read here: there is nothing to write meanwhile.
    lock.unlock();
    read(0, mine);
    lock.lock();
    ready_ = 1;
  }
  cv_.wait(lock, [&] { return ready_ > k; });
  // The worker's exception surfaces in the caller's thread, once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (k + 1 < batches()) {
    wanted_ = k + 2;  // batch k + 1
    cv_.notify_all();
  }
  return mine;
}
