// TFICHECK: the invariants I1-I5 of db/tfnode.h over the whole tree of an
// open index, as the handle sees it. Nodes held by the levels are taken in
// their in-memory form (their changes may not be written yet); the rest come
// from the block cache or the file.
#include <cstring>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfslot.h"

namespace {

struct Pair {
  char key[TF_MAXKEY];
  int32_t recno;
};

class TreeCheck {
 public:
  explicit TreeCheck(TfSlot& s) : s_(s), reached_(static_cast<size_t>(s.freeBlock)) {}

  int16_t run() { return node(s_.root, 0, nullptr, nullptr); }

 private:
  // As the layer orders pairs.
  std::strong_ordering cmp(const Pair& a, const Pair& b) const {
    const std::strong_ordering c = tfKeyCmp(s_, a.key, b.key);
    if (c != 0) return c;
    return a.recno <=> b.recno;
  }

  Pair pairOf(const uint8_t* e) const {
    Pair p{};
    std::memcpy(p.key, tfKey(e), static_cast<size_t>(s_.keyLen));
    p.recno = tfRecno(e);
    return p;
  }

  // The node of block in memory form, from a level or read.
  bool load(int32_t block, uint8_t* out) {
    for (const TfLevel& l : s_.level) {
      if (l.loaded && l.block == block) {
        std::memcpy(out, l.node.get(), TF_BLOCK);
        return true;
      }
    }
    if (!tfReadBlocks(s_, block, out)) return false;
    tfNodeLoaded(s_, out);  // too many entries is told as I1 below
    return true;
  }

  // Checks the subtree of block at depth; every pair in it must lie above
  // *low and not above *high (either may be absent).
  int16_t node(int32_t block, int depth, const Pair* low, const Pair* high) {
    if (depth >= TF_LEVELS || block < 1 || block >= s_.freeBlock) return TFE_ICHECK_BLOCKS;
    if (reached_[static_cast<size_t>(block)]) return TFE_ICHECK_BLOCKS;
    reached_[static_cast<size_t>(block)] = 1;
    uint8_t n[TF_BLOCK];
    if (!load(block, n)) return TFE_ICHECK_READ;
    const int count = tfCount(n);
    if (count > s_.maxEntries) return TFE_ICHECK_COUNT;
    if (count == 0) return depth > 0 ? TFE_ICHECK_COUNT : 0;
    const bool inner = tfInner(n);
    const int es = s_.entrySize;
    if (!inner) {
      for (int i = 1; i <= count; ++i) {
        const uint8_t* e = tfEntry(n, es, i);
        if (tfChild(e) != 0) return TFE_ICHECK_KIND;
        const Pair p = pairOf(e);
        if (seenLeafEntry_ && cmp(p, last_) <= 0) return TFE_ICHECK_ORDER;
        if ((low && cmp(p, *low) <= 0) || (high && cmp(p, *high) > 0)) return TFE_ICHECK_CARRIED;
        last_ = p;
        seenLeafEntry_ = true;
      }
      return 0;
    }
    std::vector<Pair> carried(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
      const uint8_t* e = tfEntry(n, es, i);
      if (tfChild(e) == 0) return TFE_ICHECK_KIND;
      carried[static_cast<size_t>(i - 1)] = pairOf(e);
    }
    // The carried pairs of the entries that are compared go up in turn.
    for (int i = 2; i < count; ++i)
      if (cmp(carried[size_t(i - 1)], carried[size_t(i - 2)]) <= 0) return TFE_ICHECK_CARRIED;
    for (int i = 1; i <= count; ++i) {
      const Pair* below = i > 1 ? &carried[size_t(i - 2)] : low;
      const Pair* above = i < count ? &carried[size_t(i - 1)] : high;
      if (const int16_t err = node(tfChild(tfEntry(n, es, i)), depth + 1, below, above)) return err;
    }
    return 0;
  }

  TfSlot& s_;
  std::vector<char> reached_;
  Pair last_{};  // the leaf entry before, once there is one
  bool seenLeafEntry_ = false;
};

}  // namespace

int16_t TFICHECK(int16_t hdl) {
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
  if (!s) {
    TfErr = TFE_ICHECK_HANDLE;
    return -1;
  }
  if (s->freeBlock < 2 || s->freeBlock > TF_LASTBLOCK + 1) {
    TfErr = TFE_ICHECK_BLOCKS;
    return -1;
  }
  const int16_t err = TreeCheck(*s).run();
  if (err == 0) return 0;
  TfErr = err;
  return -1;
}
