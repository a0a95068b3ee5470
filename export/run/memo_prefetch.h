// The memo texts of an export's items, read a batch ahead on a second
// thread while the export writes the items of the batch before.
//
// Reading a text costs mostly waiting on memory: in a large table one
// conference's texts lie far apart in the memo file. Writing an item costs
// formatting and the bulletin's writes, and touches no table. The two
// overlap, and the database layer is still used by one thread at a time:
// the second thread reads only between take() calls, while the export's
// thread writes bulletins, and take() hands the texts over.
//
// On a machine of one processor, and for fewer than kAheadFrom batches, the
// texts are read in take() itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "db/tfthread.h"

class MemoPrefetch {
 public:
  struct Batch {
    std::vector<std::string> texts;
    std::vector<int16_t> results;  // as TFDMEMOTEXTS gives them
  };

  // blocks: the memo blocks of the items, in the order they are written;
  // dbf the open table they belong to. Ending, it waits for a batch still
  // being read, so that the table is the caller's alone afterwards.
  MemoPrefetch(int16_t dbf, std::vector<int32_t> blocks, std::size_t batch);

  // An export of two batches (1,025 to 2,048 items, in batches of 1,024)
  // was 2-3 % slower on two processors with the second thread than
  // without it; from three batches it gains.
  static constexpr std::size_t kAheadFrom = 3;
  // Whether batches are read ahead on the second thread.
  bool readsAhead() const { return reader_.has_value(); }

  std::size_t batches() const { return (blocks_.size() + batch_ - 1) / batch_; }
  // Items [k * batch, ...) of the blocks.
  std::size_t first(std::size_t k) const { return k * batch_; }

  // The texts of batch k (k = 0, 1, ... in turn), reading batch k+1 after
  // it on the second thread. The texts are the caller's until the next
  // call; the table must not be used until then or the end of the object.
  Batch& take(std::size_t k);

 private:
  void read(std::size_t k, Batch& into);

  const int16_t dbf_;
  const std::vector<int32_t> blocks_;
  const std::size_t batch_;
  Batch batch2_[2];             // batch k in batch2_[k % 2]
  std::exception_ptr failure_;  // of the batch read ahead, told by the next take()
  // Last: ends, waiting for its read, first. None: take() reads itself.
  std::optional<TfJobs> reader_;
};
