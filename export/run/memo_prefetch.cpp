// Memo texts read a batch ahead of the export's writing.
#include "export/run/memo_prefetch.h"

#include <algorithm>
#include <utility>

#include "db/tfile.h"

MemoPrefetch::MemoPrefetch(int16_t dbf, std::vector<int32_t> blocks, std::size_t batch)
    : dbf_(dbf), blocks_(std::move(blocks)), batch_(std::max<std::size_t>(batch, 1)) {
  if (batches() < kAheadFrom || TFWORKERS(1) == 0) return;
  reader_.emplace("export-texts", 1);
  if (reader_->workers() == 0) reader_.reset();  // no thread to be had
}

void MemoPrefetch::read(std::size_t k, Batch& into) {
  const std::size_t from = first(k);
  const std::size_t n = std::min(batch_, blocks_.size() - from);
  into.texts.resize(n);
  into.results.assign(n, -1);
  TFDMEMOTEXTS(dbf_, blocks_.data() + from, static_cast<int32_t>(n), into.texts.data(),
               into.results.data());
}

MemoPrefetch::Batch& MemoPrefetch::take(std::size_t k) {
  Batch& mine = batch2_[k % 2];
  if (!reader_ || k == 0) {
    // The first batch is read here: there is nothing to write meanwhile.
    read(k, mine);
  } else {
    reader_->wait();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  if (reader_ && k + 1 < batches()) {
    reader_->run(0, [this, k] {
      try {
        read(k + 1, batch2_[(k + 1) % 2]);
      } catch (...) {
        failure_ = std::current_exception();
      }
    });
  }
  return mine;
}
