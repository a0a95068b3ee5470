// Removing a key from an index (TFIDELKEY): down to the leaf entry with the
// key and record number, then back up, dropping emptied nodes and keeping
// the parents' carried largest pairs. Nodes are never merged. File layout
// and invariants: db/tfnode.h.
#include <cstring>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfnpath.h"
#include "db/tfpager.h"
#include "db/tfslot.h"

namespace {

// What a level tells the level above it after the removal.
enum class Removed {
  NotFound,
  Failed,
  Settled,         // nothing more to change above
  NodeEmptied,     // the node lost its last entry: its parent drops the entry naming it
  LargestChanged,  // the parent entry becomes `replacement`
};

struct Removal {
  int16_t hdl;
  TfIndexState& s;
  char key[TF_ENTRY_MAX];
  int32_t recno;
  uint8_t replacement[TF_ENTRY_MAX];  // the entry that now names a changed subtree
  bool emptied = false;               // the index is (or was already) empty
  bool modified = false;              // a cached node has been changed by this call
  int gapLevel = -1;                  // where the walk stands afterwards
  int gapPos = 0;
};

// Key order for removal: a NUL in the stored key ends it as a match.
std::strong_ordering removalCmp(const TfIndexState& s, const char* stored, const char* given) {
  return s.keyType ? TFNCMP(stored, given) : TFDELCCMP(stored, given, s.keyLen);
}

// The last key of the index is gone: the tree starts again at block 1,
// every other block abandoned. Block 1 is written at once, so that a header
// naming it never points at an old node.
Removed startAfresh(Removal& d) {
  TfIndexState& s = d.s;
  TfLevel& l = s.level[0];
  for (int k = 1; k < TF_LEVELS; ++k) tfDropLevel(s.level[k]);
  uint8_t fresh[TF_BLOCK];
  std::memcpy(fresh, l.node, TF_BLOCK);
  std::memset(fresh, 0, 16);
  const bool atOne = l.block == 1;
  if (!atOne) tfLetGo(l);
  if (!tfWriteBlocks(s, 1, fresh, 1)) {
    TfErr = TFE_NODE_WRITE;
    return Removed::Failed;
  }
  if (atOne) {
    l.changed = l.touched = l.hasUndo = false;
  } else {
    const int32_t e = tfPager().pin(s.fd, 1);
    if (e < 0) {
      TfErr = TFE_NODE_READ;
      return Removed::Failed;
    }
    l.entry = e;
    l.node = tfPager().pinnedBytes(e);
  }
  l.block = 1;
  l.loaded = true;
  l.pos = 1;
  s.root = 1;
  s.freeBlock = 2;
  s.loadedLevel = 0;
  d.emptied = true;
  return Removed::Settled;
}

// Entry i has gone from an inner node that now names one child only.
Removed keepOnlyChild(Removal& d, int lvl, int i) {
  TfIndexState& s = d.s;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node;
  const int es = s.entrySize;
  l.changed = false;
  if (lvl == 0) {
    // The remaining child becomes the root; the old root is abandoned.
    const int32_t child = tfChild(tfEntry(node, es, 1));
    s.curLevel = 0;
    if (TFGETNODE(d.hdl, child) != 0) return Removed::Failed;
    s.level[0].changed = true;
    s.root = child;
    d.gapLevel = 0;
    d.gapPos = i == 1 ? 1 : tfCount(s.level[0].node) + 1;
    return Removed::Settled;
  }
  // The parent will name the remaining child directly; this node is
  // abandoned and not written again. The remaining entry may be a last
  // entry whose key is stale, and the parent compares the key it gets:
  // it must be the subtree's true largest, or keys would be misplaced.
  std::memcpy(d.replacement, tfEntry(node, es, 1), es);
  if (tfChild(d.replacement) != 0 && !tfLargestUnder(s, tfChild(d.replacement), d.replacement)) {
    TfErr = TFE_NODE_READ;
    return Removed::Failed;
  }
  tfLetGo(l);  // its change is given up with it
  d.gapLevel = lvl - 1;
  d.gapPos = s.level[lvl - 1].pos + (i == 1 ? 0 : 1);
  return Removed::LargestChanged;
}

// Removes entry i from the node of level lvl.
Removed removeAt(Removal& d, int lvl, int i) {
  TfIndexState& s = d.s;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node;
  const int es = s.entrySize;
  const int n = tfCount(node);
  const bool inner = tfInner(node);
  d.modified = true;

  if (n == 1) {
    if (lvl > 0) {
      tfLetGo(l);  // abandoned: its parent drops the entry naming it
      return Removed::NodeEmptied;
    }
    return startAfresh(d);
  }
  if (!tfTouch(l)) return Removed::Failed;

  uint8_t* at = tfEntry(node, es, i);
  if (i < n) std::memmove(at, at + es, (n - i) * es);
  tfSetCount(node, n - 1);
  const bool single = inner && n <= 2;  // one child remains
  if (single) return keepOnlyChild(d, lvl, i);
  if (i < n) {
    l.changed = true;
    d.gapLevel = lvl;
    d.gapPos = i;
    return Removed::Settled;
  }
  // The last entry went: the new last one is this node's largest.
  std::memcpy(d.replacement, tfEntry(node, es, n - 1), es);
  tfSetChild(d.replacement, l.block);
  l.changed = true;
  d.gapLevel = lvl;
  d.gapPos = n;
  return Removed::LargestChanged;
}

// Removes the pair from the subtree of block, loaded at level lvl.
Removed removeBelow(Removal& d, int lvl, int32_t block) {
  TfIndexState& s = d.s;
  s.curLevel = static_cast<int16_t>(lvl);
  if (TFGETNODE(d.hdl, block) != 0) return Removed::Failed;
  TfLevel& l = s.level[lvl];
  uint8_t* node = l.node;
  const int es = s.entrySize;
  const int n = tfCount(node);
  if (n == 0) {
    if (lvl > 0) return Removed::NotFound;
    TfErr = TFE_IDELKEY_EMPTY;
    d.emptied = true;
    return Removed::Settled;
  }
  const bool inner = tfInner(node);

  // In order, as a NUL-ended stored key does not keep the binary order.
  for (int i = 1; i <= n; ++i) {
    uint8_t* e = tfEntry(node, es, i);
    const std::strong_ordering c = removalCmp(s, tfKey(e), d.key);
    if (!inner) {
      if (c == 0) {
        if (tfRecno(e) != d.recno) continue;
        l.pos = static_cast<int16_t>(i);
        return removeAt(d, lvl, i);
      }
      if (c > 0) return Removed::NotFound;
      continue;  // stored key less
    }

    if (c < 0 && i < n) continue;
    if (lvl + 1 >= TF_LEVELS) {
      TfErr = TFE_NODE_READ;
      return Removed::Failed;
    }
    l.pos = static_cast<int16_t>(i);
    switch (removeBelow(d, lvl + 1, tfChild(e))) {
      case Removed::Failed:
        return Removed::Failed;
      case Removed::NotFound:
        if (c == 0) continue;  // equal keys may go on in the next subtree
        return Removed::NotFound;
      case Removed::Settled:
        return Removed::Settled;
      case Removed::NodeEmptied:
        return removeAt(d, lvl, i);
      case Removed::LargestChanged:
        if (!tfTouch(l)) return Removed::Failed;
        // Of the last entry only the child is kept up to date.
        if (i < n) {
          std::memcpy(e, d.replacement, es);
        } else if (tfChild(e) != tfChild(d.replacement)) {
          tfSetChild(e, tfChild(d.replacement));
        }
        l.changed = true;
        tfSetChild(d.replacement, l.block);
        return i == n ? Removed::LargestChanged : Removed::Settled;
    }
  }
  return Removed::NotFound;
}

}  // namespace

int16_t TFIDELKEY(int16_t hdl, const char* key, int32_t recno) {
  TfErr = 0;
  TfIndexState* s = TFINDEX(hdl);
  if (!s) return tfFailWith(TFE_IDELKEY_HANDLE);
  tfStartChange(*s);
  Removal d{hdl, *s, {}, recno, {}};
  tfKeyIn(*s, key, d.key);
  const Removed r = removeBelow(d, 0, s->root);
  if (r == Removed::NotFound) {
    TfErr = 0;
    return static_cast<int16_t>(d.modified ? tfFailDropped(hdl) : tfFailKept(*s));
  }
  if (r == Removed::Failed)
    return static_cast<int16_t>(d.modified ? tfFailDropped(hdl) : tfFailKept(*s));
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
