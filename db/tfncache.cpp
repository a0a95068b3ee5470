// The path of an index (one level per tree depth), each level working in
// place on its block's page in the pager's cache (pinned while held).
#include <memory>
#include <new>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfpager.h"
#include "db/tfslot.h"

// ---- Blocks, as pages of the pager's cache -------------------------------------

bool tfReadBlocks(TfIndexState& s, int32_t block, uint8_t* buf) {
  return block >= 0 && block <= TF_LASTBLOCK && tfPager().readPage(s.fd, block, buf);
}

bool tfWriteBlocks(TfIndexState& s, int32_t block, const uint8_t* buf, int count) {
  return block >= 1 && block <= TF_LASTBLOCK - count + 1 &&
         tfPager().writePages(s.fd, block, buf, count);
}

bool tfCacheFlush(TfIndexState& s) { return tfPager().writeChanged(s.fd); }

void tfCacheDrop(TfIndexState& s) { tfPager().dropPages(s.fd); }

bool tfNodeFits(const TfIndexState& s, const uint8_t* node) {
  return tfCount(node) <= s.maxEntries;
}

bool tfTouch(TfLevel& l) {
  if (l.touched) return true;
  if (tfPager().undoNeeded(l.entry)) {
    if (!l.undo) l.undo.reset(new (std::nothrow) uint8_t[TF_BLOCK]);
    if (!l.undo) {
      TfErr = TFE_NODE_MEMORY;
      return false;
    }
    std::memcpy(l.undo.get(), l.node, TF_BLOCK);
    l.hasUndo = true;
  }
  l.touched = true;
  return true;
}

bool tfHand(TfIndexState& s, TfLevel& l) {
  if (!tfWriteBlocks(s, l.block, l.node, 1)) return false;
  l.changed = l.touched = l.hasUndo = false;
  return true;
}

bool tfWriteBelow(TfIndexState& s, int lvl) {
  for (int i = s.loadedLevel; i > lvl; --i) {
    TfLevel& d = s.level[i];
    if (!d.loaded || !d.changed) continue;
    if (!tfHand(s, d)) return false;
  }
  return true;
}

void tfLetGo(TfLevel& l) {
  if (l.loaded) {
    // A change the pager was not given goes: the page is as the pager had
    // it again, from the image or, when the file has it, by reading anew.
    if (l.touched && l.hasUndo) tfPager().restore(l.entry, l.undo.get());
    tfPager().unpin(l.entry, l.touched && !l.hasUndo);
  }
  l.entry = -1;
  l.node = nullptr;
  l.block = 0;
  l.loaded = l.changed = l.touched = l.hasUndo = false;
}

void tfDropLevel(TfLevel& l) {
  tfLetGo(l);
  l.pos = 0;
  l.beforeFirst = l.afterLast = false;
}

// ---- Node cache --------------------------------------------------------------

int16_t TFGETNODE(int16_t hdl, int32_t block) {
  TfIndexState* s = TFINDEX(hdl);
  if (!s || s->curLevel < 0 || s->curLevel >= TF_LEVELS) {
    TfErr = TFE_NODE_READ;
    return -1;
  }
  const int cur = s->curLevel;
  TfLevel& l = s->level[cur];
  if (l.loaded && l.block == block) return 0;

  if (block < 1 || block > TF_LASTBLOCK) {
    TfErr = TFE_NODE_READ;
    return -1;
  }
  // A block held by a level above is a cycle of child blocks: the file is
  // damaged, and reading on would never end.
  for (int i = 0; i < cur; ++i) {
    if (s->level[i].loaded && s->level[i].block == block) {
      TfErr = TFE_NODE_READ;
      return -1;
    }
  }

  if (l.loaded && l.changed) {
    // Children before their parent: the changed nodes of the deeper levels
    // (the old path below this node) reach the file first.
    if (!tfWriteBelow(*s, cur) || !tfHand(*s, l)) {
      TfErr = TFE_NODE_WRITE;
      return -1;
    }
  }
  tfLetGo(l);

  // After a removal has shortened a path, a deeper level may still hold the
  // block; its page is taken over, so that a block is held by one level.
  bool found = false;
  for (int i = cur + 1; i <= s->loadedLevel && i < TF_LEVELS; ++i) {
    TfLevel& d = s->level[i];
    if (d.loaded && d.block == block) {
      l.entry = d.entry;
      l.node = d.node;
      l.changed = d.changed;
      l.touched = d.touched;
      l.hasUndo = d.hasUndo;
      l.undo.swap(d.undo);
      d.loaded = false;  // the pin went with the page
      tfDropLevel(d);
      found = true;
      break;
    }
  }
  if (!found) {
    const int32_t e = tfPager().pin(s->fd, block);
    if (e < 0 || !tfNodeFits(*s, tfPager().pinnedBytes(e))) {
      if (e >= 0) tfPager().unpin(e, false);
      TfErr = TFE_NODE_READ;
      return -1;
    }
    l.entry = e;
    l.node = tfPager().pinnedBytes(e);
  }
  l.block = block;
  l.pos = 1;
  l.loaded = true;
  l.beforeFirst = l.afterLast = false;
  if (s->loadedLevel < cur) s->loadedLevel = static_cast<int16_t>(cur);
  return 0;
}

int16_t TFPUTNODE(int16_t hdl) {
  TfIndexState* s = TFINDEX(hdl);
  if (!s) return 0;
  for (int i = TF_LEVELS - 1; i >= 0; --i) tfDropLevel(s->level[i]);
  s->curLevel = 0;
  s->posLevel = 0;
  s->loadedLevel = 0;
  s->level[0].beforeFirst = true;
  s->between = false;
  return 0;
}
