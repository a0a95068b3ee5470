// Adding a key to an index (TFIPUTKEY): down to the leaf that takes the
// pair, then back up, splitting full nodes and growing a new root when the
// old one splits. File layout and invariants: db/tfnode.h.
#include <memory>
#include <new>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfnpath.h"
#include "db/tfpager.h"
#include "db/tfslot.h"

namespace {

// What a level tells the level above it after the addition.
enum class Added {
  Settled,          // nothing more to change above
  LargestChanged,   // the node's largest pair changed: its parent entry becomes `left`
  Split,            // the node split: its parent entry becomes `left`, and `right` goes in after it
  Failed,
};

struct Addition {
  int16_t hdl;
  TfIndexState& s;
  char key[TF_ENTRY_MAX];
  int32_t recno;
  uint8_t left[TF_ENTRY_MAX];   // names this (or the split's left) node with its largest pair
  uint8_t right[TF_ENTRY_MAX];  // names the split's new right node with its largest pair
  bool wentRight = false;       // the new pair ended in the right node of a split
  bool allFull = true;          // every node on the path is full
  bool modified = false;        // a cached node has been changed by this call
  int leafLevel = 0;
};

// After the old root of level 0 split into itself and `rightNode` (written
// at block newBlock), a new root above the two halves, written with the new
// node in one transfer; every level moves one down. `at` is the walk
// position in the half that holds the new pair.
Added growRoot(Addition& p, std::unique_ptr<uint8_t[]> rightNode, int32_t newBlock, int16_t at) {
  TfIndexState& s = p.s;
  TfLevel& l = s.level[0];
  const int es = s.entrySize;
  const int32_t rootBlock = newBlock + 1;
  std::unique_ptr<uint8_t[]> root(new (std::nothrow) uint8_t[TF_BLOCK]());
  if (!root) {
    TfErr = TFE_IPUT_ROOTMEM;
    return Added::Failed;
  }
  std::memcpy(tfEntry(root.get(), es, 1), p.left, es);
  std::memcpy(tfEntry(root.get(), es, 2), p.right, es);
  tfSetCount(root.get(), 2);

  // The deepest level falls off the bottom: its change goes out first.
  TfLevel& bottom = s.level[TF_LEVELS - 1];
  if (bottom.loaded && bottom.changed && !tfHand(s, bottom)) {
    TfErr = TFE_NODE_WRITE;
    return Added::Failed;
  }
  tfDropLevel(bottom);
  // Levels that still hold the two blocks (abandoned nodes) let go of them
  // before the new nodes take their pages.
  tfDropBelow(s, newBlock, 0);
  tfDropBelow(s, rootBlock, 0);

  uint8_t two[2 * TF_BLOCK];
  std::memcpy(two, rightNode.get(), TF_BLOCK);
  std::memcpy(two + TF_BLOCK, root.get(), TF_BLOCK);
  if (!tfWriteBlocks(s, newBlock, two, 2)) {
    TfErr = TFE_IPUT_WRITENEW;
    return Added::Failed;
  }
  s.freeBlock = newBlock + 2;
  // The old node is written now whichever half took the new pair: the new
  // root on disk names its block, and a cache dropped later must not leave
  // the root over the old, unsplit node (its upper entries twice).
  if (!tfHand(s, l)) {
    TfErr = TFE_IPUT_WRITEOLD;
    return Added::Failed;
  }
  s.root = rootBlock;

  const int32_t rootEntry = tfPager().pin(s.fd, rootBlock);
  const int32_t rightEntry = p.wentRight ? tfPager().pin(s.fd, newBlock) : -1;
  if (rootEntry < 0 || (p.wentRight && rightEntry < 0)) {
    tfPager().unpin(rootEntry, false);
    TfErr = TFE_NODE_READ;
    return Added::Failed;
  }
  for (int i = TF_LEVELS - 1; i > 0; --i) s.level[i] = std::move(s.level[i - 1]);
  TfLevel& top = s.level[0];
  top = TfLevel{};
  top.entry = rootEntry;
  top.node = tfPager().pinnedBytes(rootEntry);
  top.block = rootBlock;
  top.pos = static_cast<int16_t>(p.wentRight ? 2 : 1);
  top.loaded = true;

  TfLevel& old = s.level[1];
  old.beforeFirst = old.afterLast = false;
  if (p.wentRight) {
    tfLetGo(old);
    old.entry = rightEntry;
    old.node = tfPager().pinnedBytes(rightEntry);
    old.block = newBlock;
    old.loaded = true;
  }
  old.changed = false;
  old.pos = at;
  if (s.loadedLevel < TF_LEVELS - 1) ++s.loadedLevel;
  ++p.leafLevel;
  return Added::Settled;
}

// Splits the full node of level lvl while entry e goes in at place; q is the
// entry (in the order with e inserted) that leads to the new pair. The left
// half stays in the node's block, the right half takes the next free one.
Added splitNode(Addition& p, int lvl, int place, const uint8_t* e, int q) {
  TfIndexState& s = p.s;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node;
  const int es = s.entrySize;
  const int n = tfCount(node);

  int half = n / 2;
  if (half + 1 < place && n % 2 == 1) ++half;
  const int leftCount = place <= half ? half + 1 : half;
  const int rightCount = n + 1 - leftCount;

  std::unique_ptr<uint8_t[]> merged(new (std::nothrow) uint8_t[(n + 1) * es]);
  std::unique_ptr<uint8_t[]> rightNode(new (std::nothrow) uint8_t[TF_BLOCK]());
  if (!merged || !rightNode) {
    TfErr = TFE_IPUT_SPLITMEM;
    return Added::Failed;
  }
  if (!tfTouch(l)) return Added::Failed;
  p.modified = true;
  const uint8_t* first = tfEntry(node, es, 1);
  std::memcpy(merged.get(), first, (place - 1) * es);
  std::memcpy(merged.get() + (place - 1) * es, e, es);
  std::memcpy(merged.get() + place * es, first + (place - 1) * es, (n - place + 1) * es);

  std::memcpy(tfEntry(node, es, 1), merged.get(), leftCount * es);
  tfSetCount(node, leftCount);
  std::memcpy(tfEntry(rightNode.get(), es, 1), merged.get() + leftCount * es, rightCount * es);
  tfSetCount(rightNode.get(), rightCount);

  const bool isRoot = lvl == 0;
  const int32_t newBlock = s.freeBlock;
  // The next free block must be free: one that the path uses means a
  // damaged header, and writing there would overwrite live nodes.
  if (newBlock + (isRoot ? 1 : 0) > TF_LASTBLOCK || newBlock <= 0 ||
      tfHeldAbove(s, newBlock, lvl + 1) || tfHeldAbove(s, newBlock + 1, isRoot ? 1 : 0)) {
    TfErr = TFE_IPUT_WRITENEW;
    return Added::Failed;
  }

  // The halves name the children below; those reach the file first.
  if (!tfWriteBelow(s, lvl)) {
    TfErr = TFE_IPUT_WRITENEW;
    return Added::Failed;
  }

  std::memcpy(p.left, tfEntry(node, es, leftCount), es);
  tfSetChild(p.left, l.block);
  const uint8_t* rightLast = tfEntry(rightNode.get(), es, rightCount);
  std::memcpy(p.right, rightLast, es);
  if (tfInner(rightNode.get()) && !tfLargestUnder(s, tfChild(rightLast), p.right)) {
    TfErr = TFE_IPUT_READ;
    return Added::Failed;
  }
  tfSetChild(p.right, newBlock);

  p.wentRight = q > leftCount;
  const auto at = static_cast<int16_t>(p.wentRight ? q - leftCount : q);
  if (isRoot) return growRoot(p, std::move(rightNode), newBlock, at);

  tfDropBelow(s, newBlock, lvl);
  if (!tfWriteBlocks(s, newBlock, rightNode.get(), 1)) {
    TfErr = TFE_IPUT_WRITENEW;
    return Added::Failed;
  }
  s.freeBlock = newBlock + 1;
  if (p.wentRight) {
    // The level follows the new pair into the right half; the left half
    // is complete and goes out now.
    if (!tfHand(s, l)) {
      TfErr = TFE_IPUT_WRITEOLD;
      return Added::Failed;
    }
    const int32_t right = tfPager().pin(s.fd, newBlock);
    if (right < 0) {
      TfErr = TFE_NODE_READ;
      return Added::Failed;
    }
    tfLetGo(l);
    l.entry = right;
    l.node = tfPager().pinnedBytes(right);
    l.block = newBlock;
    l.loaded = true;
  } else {
    l.changed = true;
  }
  l.pos = at;
  return Added::Split;
}

// Puts entry e at place in the node of level lvl; q as for splitNode.
Added insertAt(Addition& p, int lvl, int place, const uint8_t* e, int q) {
  TfIndexState& s = p.s;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node;
  const int es = s.entrySize;
  const int n = tfCount(node);
  if (n >= s.maxEntries) return splitNode(p, lvl, place, e, q);
  if (!tfTouch(l)) return Added::Failed;
  p.modified = true;

  uint8_t* at = tfEntry(node, es, place);
  std::memmove(at + es, at, (n - place + 1) * es);
  std::memcpy(at, e, es);
  tfSetCount(node, n + 1);
  l.changed = true;
  l.pos = static_cast<int16_t>(q);
  if (place <= n) return Added::Settled;

  // The new entry is the node's largest.
  std::memcpy(p.left, e, es);
  tfSetChild(p.left, l.block);
  tfSetChild(tfEntry(node, es, n + 2), 0);
  return Added::LargestChanged;
}

// Adds the pair to the subtree of block, loaded at level lvl.
Added addBelow(Addition& p, int lvl, int32_t block) {
  TfIndexState& s = p.s;
  s.curLevel = static_cast<int16_t>(lvl);
  if (TFGETNODE(p.hdl, block) != 0) return Added::Failed;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node;
  const int es = s.entrySize;
  const int n = tfCount(node);
  const bool inner = tfInner(node);
  if (n < s.maxEntries) p.allFull = false;

  // The place: the first entry greater than the new pair, or the same pair.
  const int keyed = inner ? n - 1 : n;
  int lo = 1, hi = keyed + 1;  // entries are in order: halve the range
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (tfPairCmp(s, tfEntry(node, es, mid), p.key, p.recno) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const int place = lo;
  const bool same = place <= keyed && tfPairCmp(s, tfEntry(node, es, place), p.key, p.recno) == 0;
  l.pos = static_cast<int16_t>(place);

  if (!inner) {
    p.leafLevel = lvl;
    if (same) return Added::Settled;
    // A split all the way up would need a 33rd level.
    if (lvl == TF_LEVELS - 1 && p.allFull) {
      TfErr = TFE_IPUT_ROOTMEM;
      return Added::Failed;
    }
    uint8_t e[TF_ENTRY_MAX] = {};
    TFLNG2IEEE(p.recno, e + 4);
    std::memcpy(e + 8, p.key, s.keyLen);
    return insertAt(p, lvl, place, e, place);
  }

  if (lvl + 1 >= TF_LEVELS) {
    TfErr = TFE_NODE_READ;
    return Added::Failed;
  }
  const Added below = addBelow(p, lvl + 1, tfChild(tfEntry(node, es, place)));
  if (below == Added::Failed || below == Added::Settled) return below;

  // The child's largest pair changed or it split: its entry here becomes left.
  if (!tfTouch(l)) return Added::Failed;
  p.modified = true;
  std::memcpy(tfEntry(node, es, place), p.left, es);
  if (below == Added::LargestChanged) {
    l.changed = true;
    return Added::Settled;
  }
  uint8_t e[TF_ENTRY_MAX];
  std::memcpy(e, p.right, es);
  return insertAt(p, lvl, place + 1, e, p.wentRight ? place + 1 : place);
}

}  // namespace

int16_t TFIPUTKEY(int16_t hdl, const char* key, int32_t recno) {
  TfErr = 0;
  TfIndexState* s = TFINDEX(hdl);
  if (!s) return tfFailWith(TFE_IPUT_HANDLE);
  if (recno < 1) return tfFailWith(TFE_IPUT_RECNO);
  tfStartChange(*s);
  Addition p{hdl, *s, {}, recno, {}, {}};
  tfKeyIn(*s, key, p.key);
  if (addBelow(p, 0, s->root) == Added::Failed)
    return static_cast<int16_t>(p.modified ? tfFailDropped(hdl) : tfFailKept(*s));
  s->posLevel = static_cast<int16_t>(p.leafLevel);
  return 0;
}
