// Keys of an index: adding (TFIPUTKEY), removing (TFIDELKEY), finding
// (TFIFINDKEY) and walking (TFIFIRST, TFINEXT, TFILAST, TFIPREV).
// File layout and tree invariants: db/tfnode.h.
//
// The walk position is the path of (block, entry position) from level 0 down
// to posLevel, with the marks before-first and after-last on level 0. After a
// removal the position stands between two entries ("between"): at posLevel it
// names the entry after the removed one, so that a next step returns that
// entry and a previous step the one before it.
#include <memory>
#include <new>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfslot.h"

namespace {

// The caller's key in key-length bytes. A character key ends at its first
// NUL (zero bytes after it), so a short text is never read past its end.
void keyIn(const TfSlot& s, const char* key, char* out) {
  std::memset(out, 0, TF_ENTRY_MAX);
  if (s.keyType) {
    std::memcpy(out, key, 8);
    return;
  }
  for (int i = 0; i < s.keyLen && key[i]; ++i) out[i] = key[i];
}

void keyOut(const TfSlot& s, const uint8_t* e, char* key, bool nul) {
  std::memcpy(key, tfKey(e), s.keyLen);
  if (nul) key[s.keyLen] = 0;
}

// Order of (key, record number) pairs: 0 stored less, 1 same, 2 stored greater.
int cmpPair(const TfSlot& s, const uint8_t* e, const char* key, int32_t recno) {
  const int c = tfKeyCmp(s, tfKey(e), key);
  if (c != 1) return c;
  const int32_t r = tfRecno(e);
  return r < recno ? 0 : r > recno ? 2 : 1;
}

int16_t fail(int16_t code) {
  TfErr = code;
  return -1;
}

// Whether a level above lvl holds block.
bool heldAbove(const TfSlot& s, int32_t block, int lvl) {
  for (int i = 0; i < lvl; ++i)
    if (s.level[i].loaded && s.level[i].block == block) return true;
  return false;
}

// Forgets the levels below lvl that hold block: a new node takes a block
// that only an abandoned node held.
void dropBelow(TfSlot& s, int32_t block, int lvl) {
  for (int i = lvl + 1; i < TF_LEVELS; ++i)
    if (s.level[i].loaded && s.level[i].block == block) tfDropLevel(s.level[i]);
}

// Record number and key of the largest leaf entry under block, following
// the rightmost children (the last entry's key of an inner node may be
// stale), into bytes 4.. of out. Cached nodes are used where held.
bool largestUnder(TfSlot& s, int32_t block, uint8_t* out) {
  uint8_t tmp[TF_BLOCK];
  for (int depth = 0; depth < TF_LEVELS; ++depth) {
    const uint8_t* node = nullptr;
    for (auto& l : s.level)
      if (l.loaded && l.block == block) node = l.node.get();
    if (!node) {
      if (!tfReadBlocks(s, block, tmp) || !tfNodeLoaded(s, tmp)) return false;
      node = tmp;
    }
    const int n = tfCount(node);
    if (n == 0) return false;
    const uint8_t* last = tfEntry(node, s.entrySize, n);
    if (!tfInner(node)) {
      std::memcpy(out + 4, last + 4, s.entrySize - 4);
      return true;
    }
    block = tfChild(last);
  }
  return false;
}

// ---- Adding ----------------------------------------------------------------

enum class Up { None, Largest, Split, Fail };

struct Put {
  int16_t hdl;
  TfSlot& s;
  char key[TF_ENTRY_MAX];
  int32_t recno;
  uint8_t a[TF_ENTRY_MAX];  // A: (left or this node, its largest entry)
  uint8_t b[TF_ENTRY_MAX];  // B: (new right node, its largest entry)
  bool wentRight = false;   // the new key ended in the right node of a split
  bool allFull = true;      // every node on the path is full
  bool modified = false;    // a cached node has been changed by this call
  int leafLevel = 0;
};

// Splits the full node of level lvl while entry e goes in at place; q is the
// entry (in the order with e inserted) that leads to the new key.
Up split(Put& p, int lvl, int place, const uint8_t* e, int q) {
  TfSlot& s = p.s;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node.get();
  const int es = s.entrySize;
  const int n = tfCount(node);

  int h = n / 2;
  if (h + 1 < place && n % 2 == 1) ++h;
  const int leftCount = place <= h ? h + 1 : h;
  const int rightCount = n + 1 - leftCount;

  std::unique_ptr<uint8_t[]> merged(new (std::nothrow) uint8_t[(n + 1) * es]);
  std::unique_ptr<uint8_t[]> right(new (std::nothrow) uint8_t[TF_BLOCK]());
  if (!merged || !right) {
    TfErr = TFE_IPUT_SPLITMEM;
    return Up::Fail;
  }
  p.modified = true;
  const uint8_t* first = tfEntry(node, es, 1);
  std::memcpy(merged.get(), first, (place - 1) * es);
  std::memcpy(merged.get() + (place - 1) * es, e, es);
  std::memcpy(merged.get() + place * es, first + (place - 1) * es, (n - place + 1) * es);

  std::memcpy(tfEntry(node, es, 1), merged.get(), leftCount * es);
  tfSetCount(node, leftCount);
  std::memcpy(tfEntry(right.get(), es, 1), merged.get() + leftCount * es, rightCount * es);
  tfSetCount(right.get(), rightCount);

  const bool isRoot = lvl == 0;
  const int32_t newBlock = s.freeBlock;
  // The next free block must be free: one that the path uses means a
  // damaged header, and writing there would overwrite live nodes.
  if (newBlock + (isRoot ? 1 : 0) > TF_LASTBLOCK || newBlock <= 0 ||
      heldAbove(s, newBlock, lvl + 1) || heldAbove(s, newBlock + 1, isRoot ? 1 : 0)) {
    TfErr = TFE_IPUT_WRITENEW;
    return Up::Fail;
  }

  // The halves name the children below; those reach the file first.
  if (!tfWriteBelow(s, lvl)) {
    TfErr = TFE_IPUT_WRITENEW;
    return Up::Fail;
  }

  std::memcpy(p.a, tfEntry(node, es, leftCount), es);
  tfSetChild(p.a, l.block);
  const uint8_t* rightLast = tfEntry(right.get(), es, rightCount);
  std::memcpy(p.b, rightLast, es);
  if (tfInner(right.get()) && !largestUnder(s, tfChild(rightLast), p.b)) {
    TfErr = TFE_IPUT_READ;
    return Up::Fail;
  }
  tfSetChild(p.b, newBlock);

  const bool qRight = q > leftCount;
  const int16_t pos = static_cast<int16_t>(qRight ? q - leftCount : q);
  p.wentRight = qRight;

  if (!isRoot) {
    if (!tfWriteNode(s, right.get(), newBlock)) {
      TfErr = TFE_IPUT_WRITENEW;
      return Up::Fail;
    }
    s.freeBlock = newBlock + 1;
    dropBelow(s, newBlock, lvl);
    if (qRight) {
      if (!tfWriteNode(s, node, l.block)) {
        TfErr = TFE_IPUT_WRITEOLD;
        return Up::Fail;
      }
      std::memcpy(node, right.get(), TF_BLOCK);
      l.block = newBlock;
      l.changed = false;
    } else {
      l.changed = true;
    }
    l.pos = pos;
    return Up::Split;
  }

  // Root split: a new root above the two halves, written with the new node
  // in one transfer; every level moves one down.
  const int32_t rootBlock = newBlock + 1;
  std::unique_ptr<uint8_t[]> root(new (std::nothrow) uint8_t[TF_BLOCK]());
  if (!root) {
    TfErr = TFE_IPUT_ROOTMEM;
    return Up::Fail;
  }
  tfSetCount(root.get(), 2);
  std::memcpy(tfEntry(root.get(), es, 1), p.a, es);
  std::memcpy(tfEntry(root.get(), es, 2), p.b, es);

  TfLevel& bottom = s.level[TF_LEVELS - 1];
  if (bottom.loaded && bottom.changed) {
    if (!tfWriteNode(s, bottom.node.get(), bottom.block)) {
      TfErr = TFE_NODE_WRITE;
      return Up::Fail;
    }
    bottom.changed = false;
  }

  uint8_t two[2 * TF_BLOCK];
  std::memcpy(two, right.get(), TF_BLOCK);
  std::memcpy(two + TF_BLOCK, root.get(), TF_BLOCK);
  if (tfInner(two)) two[0] = static_cast<uint8_t>(two[0] - 1);
  two[TF_BLOCK] = 1;  // one key on disk
  if (!tfWriteBlocks(s, newBlock, two, 2)) {
    TfErr = TFE_IPUT_WRITENEW;
    return Up::Fail;
  }
  s.freeBlock = newBlock + 2;
  // The old node is written now whichever half took the new key: the new
  // root on disk names its block, and a cache dropped later must not leave
  // the root over the old, unsplit node (its upper entries twice).
  if (!tfWriteNode(s, node, l.block)) {
    TfErr = TFE_IPUT_WRITEOLD;
    return Up::Fail;
  }
  s.root = rootBlock;
  dropBelow(s, newBlock, 0);
  dropBelow(s, rootBlock, 0);

  for (int i = TF_LEVELS - 1; i > 0; --i) s.level[i] = std::move(s.level[i - 1]);
  TfLevel& top = s.level[0];
  top = TfLevel{};
  top.node = std::move(root);
  top.block = rootBlock;
  top.pos = static_cast<int16_t>(qRight ? 2 : 1);
  top.loaded = true;

  TfLevel& old = s.level[1];
  old.beforeFirst = old.afterLast = false;
  if (qRight) {
    std::memcpy(old.node.get(), right.get(), TF_BLOCK);
    old.block = newBlock;
  }
  old.changed = false;
  old.pos = pos;
  if (s.loadedLevel < TF_LEVELS - 1) ++s.loadedLevel;
  ++p.leafLevel;
  return Up::None;
}

// Puts entry e at place in the node of level lvl; q as for split.
Up insertAt(Put& p, int lvl, int place, const uint8_t* e, int q) {
  TfSlot& s = p.s;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node.get();
  const int es = s.entrySize;
  const int n = tfCount(node);
  if (n >= s.maxEntries) return split(p, lvl, place, e, q);
  p.modified = true;

  uint8_t* at = tfEntry(node, es, place);
  std::memmove(at + es, at, (n - place + 1) * es);
  std::memcpy(at, e, es);
  tfSetCount(node, n + 1);
  l.changed = true;
  l.pos = static_cast<int16_t>(q);
  if (place <= n) return Up::None;

  // The new entry is the node's largest.
  std::memcpy(p.a, e, es);
  tfSetChild(p.a, l.block);
  tfSetChild(tfEntry(node, es, n + 2), 0);
  return Up::Largest;
}

Up putAt(Put& p, int lvl, int32_t block) {
  TfSlot& s = p.s;
  s.curLevel = static_cast<int16_t>(lvl);
  if (TFGETNODE(p.hdl, block) != 0) return Up::Fail;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node.get();
  const int es = s.entrySize;
  const int n = tfCount(node);
  const bool inner = tfInner(node);
  if (n < s.maxEntries) p.allFull = false;

  // The place: the first entry greater than the new pair, or the same pair.
  const int keyed = inner ? n - 1 : n;
  int lo = 1, hi = keyed + 1;  // entries are in order: halve the range
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (cmpPair(s, tfEntry(node, es, mid), p.key, p.recno) == 0) lo = mid + 1;
    else hi = mid;
  }
  const int place = lo;
  const bool same = place <= keyed && cmpPair(s, tfEntry(node, es, place), p.key, p.recno) == 1;
  l.pos = static_cast<int16_t>(place);

  if (!inner) {
    p.leafLevel = lvl;
    if (same) return Up::None;
    // A split all the way up would need a 33rd level.
    if (lvl == TF_LEVELS - 1 && p.allFull) {
      TfErr = TFE_IPUT_ROOTMEM;
      return Up::Fail;
    }
    uint8_t e[TF_ENTRY_MAX] = {};
    TFLNG2IEEE(p.recno, e + 4);
    std::memcpy(e + 8, p.key, s.keyLen);
    return insertAt(p, lvl, place, e, place);
  }

  if (lvl + 1 >= TF_LEVELS) {
    TfErr = TFE_NODE_READ;
    return Up::Fail;
  }
  const Up r = putAt(p, lvl + 1, tfChild(tfEntry(node, es, place)));
  if (r == Up::Fail || r == Up::None) return r;

  // The child's largest entry changed or it split: its entry here becomes A.
  p.modified = true;
  std::memcpy(tfEntry(node, es, place), p.a, es);
  if (r == Up::Largest) {
    l.changed = true;
    return Up::None;
  }
  uint8_t e[TF_ENTRY_MAX];
  std::memcpy(e, p.b, es);
  return insertAt(p, lvl, place + 1, e, p.wentRight ? place + 1 : place);
}

// ---- Removing ----------------------------------------------------------------

enum class Dr { NotFound, Fail, Done, Empty, Largest };

struct Del {
  int16_t hdl;
  TfSlot& s;
  char key[TF_ENTRY_MAX];
  int32_t recno;
  uint8_t g[TF_ENTRY_MAX];  // G: the entry that now names a changed subtree
  bool emptied = false;     // the index is (or was already) empty
  bool modified = false;    // a cached node has been changed by this call
  int gapLevel = -1;        // where the walk stands afterwards
  int gapPos = 0;
};

int delCmp(const TfSlot& s, const char* stored, const char* given) {
  return s.keyType ? TFNCMP(stored, given) : tfDelCharCmp(stored, given, s.keyLen);
}

// Removes entry i from the node of level lvl.
Dr removeAt(Del& d, int lvl, int i) {
  TfSlot& s = d.s;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node.get();
  const int es = s.entrySize;
  const int n = tfCount(node);
  const bool inner = tfInner(node);
  d.modified = true;

  if (n == 1) {
    if (lvl > 0) {
      l.changed = false;  // abandoned: its parent drops the entry naming it
      return Dr::Empty;
    }
    // The last key is gone: the tree starts again at block 1, every other
    // block abandoned. Block 1 is written at once, so that a header naming
    // it never points at an old node.
    std::memset(node, 0, 16);
    if (!tfWriteNode(s, node, 1)) {
      TfErr = TFE_NODE_WRITE;
      return Dr::Fail;
    }
    for (int k = 1; k < TF_LEVELS; ++k) tfDropLevel(s.level[k]);
    l.block = 1;
    l.loaded = true;
    l.changed = false;
    l.pos = 1;
    s.root = 1;
    s.freeBlock = 2;
    s.loadedLevel = 0;
    d.emptied = true;
    return Dr::Done;
  }

  uint8_t* at = tfEntry(node, es, i);
  if (i < n) std::memmove(at, at + es, (n - i) * es);
  tfSetCount(node, n - 1);
  const bool single = inner && n <= 2;  // one child remains

  if (!single && i < n) {
    l.changed = true;
    d.gapLevel = lvl;
    d.gapPos = i;
    return Dr::Done;
  }
  if (single && lvl == 0) {
    // The remaining child becomes the root; the old root is abandoned.
    const int32_t child = tfChild(tfEntry(node, es, 1));
    l.changed = false;
    s.curLevel = 0;
    if (TFGETNODE(d.hdl, child) != 0) return Dr::Fail;
    s.level[0].changed = true;
    s.root = child;
    d.gapLevel = 0;
    d.gapPos = i == 1 ? 1 : tfCount(s.level[0].node.get()) + 1;
    return Dr::Done;
  }
  if (single) {
    // The parent will name the remaining child directly; this node is
    // abandoned and not written again. The remaining entry may be a last
    // entry whose key is stale, and the parent compares the key it gets:
    // it must be the subtree's true largest, or keys would be misplaced.
    std::memcpy(d.g, tfEntry(node, es, 1), es);
    if (tfChild(d.g) != 0 && !largestUnder(s, tfChild(d.g), d.g)) {
      TfErr = TFE_NODE_READ;
      return Dr::Fail;
    }
    l.changed = false;
    d.gapLevel = lvl - 1;
    d.gapPos = s.level[lvl - 1].pos + (i == 1 ? 0 : 1);
    return Dr::Largest;
  }
  // The last entry went: the new last one is this node's largest.
  std::memcpy(d.g, tfEntry(node, es, n - 1), es);
  tfSetChild(d.g, l.block);
  l.changed = true;
  d.gapLevel = lvl;
  d.gapPos = n;
  return Dr::Largest;
}

Dr delAt(Del& d, int lvl, int32_t block) {
  TfSlot& s = d.s;
  s.curLevel = static_cast<int16_t>(lvl);
  if (TFGETNODE(d.hdl, block) != 0) return Dr::Fail;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node.get();
  const int es = s.entrySize;
  const int n = tfCount(node);
  if (n == 0) {
    if (lvl > 0) return Dr::NotFound;
    TfErr = TFE_IDELKEY_EMPTY;
    d.emptied = true;
    return Dr::Done;
  }
  const bool inner = tfInner(node);

  for (int i = 1; i <= n; ++i) {
    uint8_t* e = tfEntry(node, es, i);
    const int c = delCmp(s, tfKey(e), d.key);
    if (!inner) {
      if (c == 1) {
        if (tfRecno(e) != d.recno) continue;
        l.pos = static_cast<int16_t>(i);
        return removeAt(d, lvl, i);
      }
      if (c == 2) return Dr::NotFound;
      continue;  // stored key less
    }

    if (c == 0 && i < n) continue;
    if (lvl + 1 >= TF_LEVELS) {
      TfErr = TFE_NODE_READ;
      return Dr::Fail;
    }
    l.pos = static_cast<int16_t>(i);
    switch (delAt(d, lvl + 1, tfChild(e))) {
      case Dr::Fail:
        return Dr::Fail;
      case Dr::NotFound:
        if (c == 1) continue;  // equal keys may go on in the next subtree
        return Dr::NotFound;
      case Dr::Done:
        return Dr::Done;
      case Dr::Empty:
        return removeAt(d, lvl, i);
      case Dr::Largest:
        // Of the last entry only the child is kept up to date.
        if (i < n) {
          std::memcpy(e, d.g, es);
        } else if (tfChild(e) != tfChild(d.g)) {
          tfSetChild(e, tfChild(d.g));
        }
        l.changed = true;
        tfSetChild(d.g, l.block);
        return i == n ? Dr::Largest : Dr::Done;
    }
  }
  return Dr::NotFound;
}

// ---- Walking -----------------------------------------------------------------

constexpr int32_t kExhausted = -2;  // an empty node ended a descent

int32_t emit(TfSlot& s, int lvl, const uint8_t* e, char* key, bool nul) {
  keyOut(s, e, key, nul);
  s.level[0].beforeFirst = s.level[0].afterLast = false;
  s.between = false;
  s.posLevel = static_cast<int16_t>(lvl);
  return tfRecno(e);
}

// Down the leftmost (first) or rightmost (last) path from block at lvl to a
// leaf entry. On an empty node, *up is the level above it.
int32_t descend(TfSlot& s, int16_t hdl, int lvl, int32_t block, bool first, char* key, bool nul,
                int* up) {
  for (;; ++lvl) {
    if (lvl >= TF_LEVELS) {
      TfErr = TFE_NODE_READ;
      return -1;
    }
    s.curLevel = static_cast<int16_t>(lvl);
    if (TFGETNODE(hdl, block) != 0) return -1;
    TfLevel& l = s.level[lvl];
    const int n = tfCount(l.node.get());
    if (n == 0) {
      *up = lvl - 1;
      return kExhausted;
    }
    l.pos = static_cast<int16_t>(first ? 1 : n);
    const uint8_t* e = tfEntry(l.node.get(), s.entrySize, l.pos);
    if (!tfInner(l.node.get())) return emit(s, lvl, e, key, nul);
    block = tfChild(e);
  }
}

// One step forward (or back) from the position at level lvl: the next entry
// of that node, or up one level when it has none left.
int32_t stepFrom(TfSlot& s, int16_t hdl, int lvl, bool forward, char* key, bool nul) {
  for (;;) {
    if (lvl < 0) {
      s.level[0].beforeFirst = !forward;
      s.level[0].afterLast = forward;
      s.between = false;
      return 0;
    }
    TfLevel& l = s.level[lvl];
    if (!l.loaded) {
      TfErr = TFE_NODE_READ;
      return -1;
    }
    const int n = tfCount(l.node.get());
    if (forward) {
      if (l.pos <= n) ++l.pos;
    } else {
      if (l.pos > n) l.pos = static_cast<int16_t>(n + 1);
      if (l.pos > 0) --l.pos;
    }
    if (l.pos < 1 || l.pos > n) {
      --lvl;
      continue;
    }
    const uint8_t* e = tfEntry(l.node.get(), s.entrySize, l.pos);
    if (!tfInner(l.node.get())) return emit(s, lvl, e, key, nul);
    int up = 0;
    const int32_t r = descend(s, hdl, lvl + 1, tfChild(e), forward, key, nul, &up);
    if (r != kExhausted) return r;
    lvl = up;
  }
}

// A next (forward) or previous step from the present walk state.
int32_t step(TfSlot& s, int16_t hdl, bool forward, char* key) {
  TfLevel& top = s.level[0];
  const bool restart = forward ? top.beforeFirst : top.afterLast;
  const bool stop = forward ? top.afterLast : top.beforeFirst;
  if (restart) {
    int up = 0;
    int32_t r = descend(s, hdl, 0, s.root, forward, key, true, &up);
    if (r == kExhausted && up < 0) {
      TfErr = forward ? TFE_IFIRST_EMPTY : TFE_ILAST_EMPTY;
      r = 0;
    } else if (r == kExhausted) {
      r = stepFrom(s, hdl, up, forward, key, true);
    }
    if (r <= 0) {
      // Still at the end it started from.
      s.level[0].beforeFirst = forward;
      s.level[0].afterLast = !forward;
      s.between = false;
    }
    return r;
  }
  if (stop) return 0;
  int lvl = s.posLevel;
  if (lvl < 0 || lvl >= TF_LEVELS) return fail(TFE_NODE_READ);
  if (s.between) {
    // The position names the entry after the removed one.
    s.between = false;
    if (forward && s.level[lvl].pos > 0) --s.level[lvl].pos;
  }
  return stepFrom(s, hdl, lvl, forward, key, true);
}

void startChange(TfSlot& s) {
  s.level[0].beforeFirst = s.level[0].afterLast = false;
  s.between = false;
}

// After a call that failed without changing anything: the walk starts again
// from the first entry, and changes that earlier calls left in the cache
// stay there (dropping them would lose keys already added or removed).
int32_t failKept(TfSlot& s) {
  s.level[0].beforeFirst = true;
  s.level[0].afterLast = false;
  s.between = false;
  s.curLevel = 0;
  s.posLevel = 0;
  return -1;
}

// After a call that failed half-way through a change: the whole cache goes,
// so that the half-done change never reaches the file.
int32_t failDropped(int16_t hdl) {
  const int16_t err = TfErr;
  TFPUTNODE(hdl);
  TfErr = err;
  return -1;
}

}  // namespace

// ---- Operations ----------------------------------------------------------------

int16_t TFIPUTKEY(int16_t hdl, const char* key, int32_t recno) {
  TfErr = 0;
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
  if (!s) return fail(TFE_IPUT_HANDLE);
  if (recno < 1) return fail(TFE_IPUT_RECNO);
  startChange(*s);
  Put p{hdl, *s, {}, recno, {}, {}};
  keyIn(*s, key, p.key);
  if (putAt(p, 0, s->root) == Up::Fail)
    return static_cast<int16_t>(p.modified ? failDropped(hdl) : failKept(*s));
  s->posLevel = static_cast<int16_t>(p.leafLevel);
  return 0;
}

int16_t TFIDELKEY(int16_t hdl, const char* key, int32_t recno) {
  TfErr = 0;
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
  if (!s) return fail(TFE_IDELKEY_HANDLE);
  startChange(*s);
  Del d{hdl, *s, {}, recno, {}};
  keyIn(*s, key, d.key);
  const Dr r = delAt(d, 0, s->root);
  if (r == Dr::NotFound) {
    TfErr = 0;
    return static_cast<int16_t>(d.modified ? failDropped(hdl) : failKept(*s));
  }
  if (r == Dr::Fail) return static_cast<int16_t>(d.modified ? failDropped(hdl) : failKept(*s));
  if (d.emptied || d.gapLevel < 0) {
    s->level[0].beforeFirst = true;
    s->posLevel = 0;
  } else {
    s->posLevel = static_cast<int16_t>(d.gapLevel);
    s->level[d.gapLevel].pos = static_cast<int16_t>(d.gapPos);
    s->between = true;
  }
  return 0;
}

int32_t TFIFINDKEY(int16_t hdl, char* key) {
  TfErr = 0;
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
  if (!s) return fail(TFE_IFIND_HANDLE);
  startChange(*s);
  char want[TF_ENTRY_MAX];
  keyIn(*s, key, want);
  const bool nul = s->keyType == 0;
  const int es = s->entrySize;

  int32_t block = s->root;
  for (int lvl = 0;; ++lvl) {
    if (lvl >= TF_LEVELS) {
      TfErr = TFE_NODE_READ;
      break;
    }
    s->curLevel = static_cast<int16_t>(lvl);
    if (TFGETNODE(hdl, block) != 0) break;
    TfLevel& l = s->level[lvl];
    uint8_t* node = l.node.get();
    const int n = tfCount(node);
    if (n == 0 && lvl == 0) {
      TfErr = TFE_IFIND_EMPTY;
      break;
    }
    const bool inner = tfInner(node);
    const int keyed = inner ? n - 1 : n;
    // The first entry not below the key; entries are in order.
    int pos = 1, hi = keyed + 1;
    while (pos < hi) {
      const int mid = (pos + hi) / 2;
      if (tfKeyCmp(*s, tfKey(tfEntry(node, es, mid)), want) == 0) pos = mid + 1;
      else hi = mid;
    }
    l.pos = static_cast<int16_t>(pos);
    if (inner) {
      block = tfChild(tfEntry(node, es, pos));
      continue;
    }
    if (pos <= n) return emit(*s, lvl, tfEntry(node, es, pos), key, nul);
    // Nothing here is large enough; the first key of a later leaf may be
    // (a subtree's carried largest key can be above its true largest).
    s->posLevel = static_cast<int16_t>(lvl);
    const int32_t r = stepFrom(*s, hdl, lvl, true, key, nul);
    if (r > 0) return r;
    if (r == 0) TfErr = TFE_IFIND_NONE;
    break;
  }
  return failKept(*s);
}

int32_t TFIFIRST(int16_t hdl, char* key) {
  TfErr = 0;
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
  if (!s) return fail(TFE_IFIRST_HANDLE);
  s->level[0].beforeFirst = true;
  s->level[0].afterLast = false;
  s->between = false;
  return step(*s, hdl, true, key);
}

int32_t TFILAST(int16_t hdl, char* key) {
  TfErr = 0;
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
  if (!s) return fail(TFE_ILAST_HANDLE);
  s->level[0].beforeFirst = false;
  s->level[0].afterLast = true;
  s->between = false;
  return step(*s, hdl, false, key);
}

int32_t TFINEXT(int16_t hdl, char* key) {
  TfErr = 0;
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
  if (!s) return fail(TFE_INEXT_HANDLE);
  const int32_t r = step(*s, hdl, true, key);
  return r < 0 ? failKept(*s) : r;
}

int32_t TFIPREV(int16_t hdl, char* key) {
  TfErr = 0;
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
  if (!s) return fail(TFE_IPREV_HANDLE);
  const int32_t r = step(*s, hdl, false, key);
  return r < 0 ? failKept(*s) : r;
}
