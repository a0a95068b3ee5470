// Finding a key (TFIFINDKEY) and walking an index in key order (TFIFIRST,
// TFINEXT, TFILAST, TFIPREV). The walk position: db/tfnpath.h; file layout
// and invariants: db/tfnode.h.
#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfnpath.h"
#include "db/tfslot.h"

namespace {

constexpr int32_t kExhausted = -2;  // an empty node ended a descent

int32_t emit(TfIndexState& s, int lvl, const uint8_t* e, char* key, bool nul) {
  tfKeyOut(s, e, key, nul);
  s.level[0].beforeFirst = s.level[0].afterLast = false;
  s.between = false;
  s.posLevel = static_cast<int16_t>(lvl);
  return tfRecno(e);
}

// Down the leftmost (first) or rightmost (last) path from block at lvl to a
// leaf entry. On an empty node, *up is the level above it.
int32_t descend(TfIndexState& s, int16_t hdl, int lvl, int32_t block, bool first, char* key,
                bool nul, int* up) {
  for (;; ++lvl) {
    if (lvl >= TF_LEVELS) {
      TfErr = TFE_NODE_READ;
      return -1;
    }
    s.curLevel = static_cast<int16_t>(lvl);
    if (TFGETNODE(hdl, block) != 0) return -1;
    TfLevel& l = s.level[lvl];
    const int n = tfCount(l.node);
    if (n == 0) {
      *up = lvl - 1;
      return kExhausted;
    }
    l.pos = static_cast<int16_t>(first ? 1 : n);
    const uint8_t* e = tfEntry(l.node, s.entrySize, l.pos);
    if (!tfInner(l.node)) return emit(s, lvl, e, key, nul);
    block = tfChild(e);
  }
}

// One step forward (or back) from the position at level lvl: the next entry
// of that node, or up one level when it has none left.
int32_t stepFrom(TfIndexState& s, int16_t hdl, int lvl, bool forward, char* key, bool nul) {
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
    const int n = tfCount(l.node);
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
    const uint8_t* e = tfEntry(l.node, s.entrySize, l.pos);
    if (!tfInner(l.node)) return emit(s, lvl, e, key, nul);
    int up = 0;
    const int32_t r = descend(s, hdl, lvl + 1, tfChild(e), forward, key, nul, &up);
    if (r != kExhausted) return r;
    lvl = up;
  }
}

// A next (forward) or previous step from the present walk state.
int32_t step(TfIndexState& s, int16_t hdl, bool forward, char* key) {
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
  if (lvl < 0 || lvl >= TF_LEVELS) return tfFailWith(TFE_NODE_READ);
  if (s.between) {
    // The position names the entry after the removed one.
    s.between = false;
    if (forward && s.level[lvl].pos > 0) --s.level[lvl].pos;
  }
  return stepFrom(s, hdl, lvl, forward, key, true);
}

}  // namespace

int32_t TFIFINDKEY(int16_t hdl, char* key) {
  TfErr = 0;
  TfIndexState* s = TFINDEX(hdl);
  if (!s) return tfFailWith(TFE_IFIND_HANDLE);
  tfStartChange(*s);
  char want[TF_ENTRY_MAX];
  tfKeyIn(*s, key, want);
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
    uint8_t* node = l.node;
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
      if (tfKeyCmp(*s, tfKey(tfEntry(node, es, mid)), want) < 0) {
        pos = mid + 1;
      } else {
        hi = mid;
      }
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
  return tfFailKept(*s);
}

int32_t TFIFIRST(int16_t hdl, char* key) {
  TfErr = 0;
  TfIndexState* s = TFINDEX(hdl);
  if (!s) return tfFailWith(TFE_IFIRST_HANDLE);
  s->level[0].beforeFirst = true;
  s->level[0].afterLast = false;
  s->between = false;
  return step(*s, hdl, true, key);
}

int32_t TFILAST(int16_t hdl, char* key) {
  TfErr = 0;
  TfIndexState* s = TFINDEX(hdl);
  if (!s) return tfFailWith(TFE_ILAST_HANDLE);
  s->level[0].beforeFirst = false;
  s->level[0].afterLast = true;
  s->between = false;
  return step(*s, hdl, false, key);
}

int32_t TFINEXT(int16_t hdl, char* key) {
  TfErr = 0;
  TfIndexState* s = TFINDEX(hdl);
  if (!s) return tfFailWith(TFE_INEXT_HANDLE);
  const int32_t r = step(*s, hdl, true, key);
  return r < 0 ? tfFailKept(*s) : r;
}

int32_t TFIPREV(int16_t hdl, char* key) {
  TfErr = 0;
  TfIndexState* s = TFINDEX(hdl);
  if (!s) return tfFailWith(TFE_IPREV_HANDLE);
  const int32_t r = step(*s, hdl, false, key);
  return r < 0 ? tfFailKept(*s) : r;
}
