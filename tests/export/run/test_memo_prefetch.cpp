#include "export/run/memo_prefetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "news/news_table.h"
#include "support/cpu_mask.h"
#include "tests/export/export_fixture.h"

namespace kvexport {
namespace {

class MemoPrefetchTest : public ExportBoard {
 protected:
  // The memo blocks of a table of `count` items, shuffled, with some
  // items without text (block 0) and a block past the end of the file.
  std::vector<int32_t> blocksOf(int count) {
    addItems(numbered(1, 1, count));
    std::vector<int32_t> blocks;
    EXPECT_EQ(OPENNEWSREAD(news, nullptr), 0);
    for (int32_t r = 1; r <= TFDRECCOUNT(news.dbf); ++r) {
      NewsRecT rec;
      if (TFDREAD(news.dbf, r, &rec) != 0) continue;
      const int32_t memo = rec.Memo;  // a copy: the member is unaligned
      blocks.push_back(memo);
    }
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
    for (size_t i = 0; i < blocks.size(); i += 97) blocks[i] = 0;
    blocks.push_back(1 << 20);
    return blocks;
  }
};

// Each batch holds the texts TFDMEMOTEXT gives one by one, whatever the
// batch size and however many batches are taken before the end.
TEST_F(MemoPrefetchTest, BatchesHoldTheTextsReadOneByOne) {
  const std::vector<int32_t> blocks = blocksOf(2500);
  std::vector<std::string> want(blocks.size());
  std::vector<int16_t> wantResult(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i)
    wantResult[i] = TFDMEMOTEXT(news.dbf, blocks[i], want[i]);
  ASSERT_EQ(want[1], "Text of " + want[1].substr(8));

  const struct {
    size_t batch;
    size_t taken;  // batches taken before the object ends; all when larger
  } cases[] = {{1024, 99}, {1300, 99}, {7, 99}, {1, 40}, {5000, 99}, {300, 1}, {300, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.batch);
    SCOPED_TRACE(c.taken);
    MemoPrefetch texts(news.dbf, blocks, c.batch);
    ASSERT_EQ(texts.batches(), (blocks.size() + c.batch - 1) / c.batch);
    for (size_t k = 0; k < texts.batches() && k < c.taken; ++k) {
      MemoPrefetch::Batch& b = texts.take(k);
      const size_t from = texts.first(k);
      ASSERT_EQ(b.texts.size(), std::min(c.batch, blocks.size() - from));
      for (size_t j = 0; j < b.texts.size(); ++j) {
        ASSERT_EQ(b.results[j], wantResult[from + j]) << "item " << from + j;
        if (b.results[j] == 0) {
          ASSERT_EQ(b.texts[j], want[from + j]) << "item " << from + j;
        }
        b.texts[j] = "spent";  // the export swaps the texts out
      }
    }
  }
  EXPECT_EQ(CLOSENEWSTEXT(news), 0);
}

// The second thread reads only from kAheadFrom batches on, and never on one
// processor.
TEST_F(MemoPrefetchTest, ReadsAheadFromEnoughBatchesOnMoreThanOneProcessor) {
  const std::vector<int32_t> blocks = blocksOf(30);
  const size_t from = MemoPrefetch::kAheadFrom;
  for (int cpus : {1, 2}) {
    SCOPED_TRACE(cpus);
    kvtest::CpuMask held(cpus);
    if (!held.ok()) continue;
    for (const size_t batches : {from - 1, from, from + 5}) {
      SCOPED_TRACE(batches);
      const size_t batch = (blocks.size() + batches - 1) / batches;
      MemoPrefetch texts(news.dbf, blocks, batch);
      ASSERT_EQ(texts.batches(), batches);
      EXPECT_EQ(texts.readsAhead(), cpus > 1 && batches >= from);
    }
  }
  EXPECT_EQ(CLOSENEWSTEXT(news), 0);
}

}  // namespace
}  // namespace kvexport
