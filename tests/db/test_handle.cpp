// The wrapped interface: owners close their handle once, on every way out,
// and a walk or find result says whether the walk ended or failed.
#include <gtest/gtest.h>

#include <utility>

#include "db/tferr.h"
#include "db/tfhandle.h"
#include "db/tfile.h"
#include "db_test_util.h"
#include "support/temp_dir.h"

namespace {

bool tableOpen(int16_t h) { return TFDRECCOUNT(h) >= 0; }
bool indexOpen(int16_t h) { return TFIFLUSH(h) == 0; }

TEST(Handle, OwnersCloseOnceAndMovesHandOver) {
  kvtest::TempDir dir;
  TvarT f = dbtest::field("Name", 'C', 10);
  ASSERT_EQ(TFDCREATE("OWNED", 1, &f), 0);
  ASSERT_EQ(TFICREATE("OWNED", 8, 'C', 0, "Name"), 0);
  int16_t t = -1, i = -1;
  {
    TfTable table(TFDOPEN("OWNED"));
    TfIndex index(TFIOPEN("OWNED"));
    t = table.get();
    i = index.get();
    ASSERT_TRUE(table.isOpen() && index.isOpen());
    TfTable moved(std::move(table));
    EXPECT_FALSE(table.isOpen());
    EXPECT_EQ(moved.get(), t);
    TfIndex assigned;
    assigned = std::move(index);
    EXPECT_EQ(assigned.get(), i);
    EXPECT_TRUE(tableOpen(t) && indexOpen(i)) << "a move closes nothing";
  }
  EXPECT_FALSE(tableOpen(t));
  EXPECT_FALSE(indexOpen(i));
  // A handle closed by its owner's close() is not closed again later, when
  // its slot may hold another file.
  TfTable first(TFDOPEN("OWNED"));
  const int16_t slot = first.get();
  EXPECT_EQ(first.close(), 0);
  EXPECT_EQ(first.close(), 0);
  TfTable second(TFDOPEN("OWNED"));
  EXPECT_EQ(second.get(), slot) << "the slot is used again";
  { TfTable gone = std::move(first); }
  EXPECT_TRUE(tableOpen(second.get()));
}

TEST(Handle, WalkResultSaysEndedOrFailed) {
  const struct {
    int32_t result;
    int16_t err;
    TfWalk walk;
  } cases[] = {
      {7, 0, TfWalk::Entry},
      {0, 0, TfWalk::End},
      {0, TFE_IFIRST_EMPTY, TfWalk::End},
      {-1, TFE_IFIND_NONE, TfWalk::End},
      {-1, TFE_IFIND_EMPTY, TfWalk::End},
      {-1, 0, TfWalk::End},
      {-1, TFE_NODE_READ, TfWalk::Failed},
      {-1, TFE_INEXT_HANDLE, TfWalk::Failed},
  };
  for (const auto& c : cases) {
    TfErr = c.err;
    EXPECT_EQ(TFIWALK(c.result), c.walk) << c.result << " " << c.err;
  }
}

}  // namespace
