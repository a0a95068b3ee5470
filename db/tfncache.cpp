// The node cache (one buffer per tree level) over the blocks of the pager's
// page cache.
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

bool tfWriteNode(TfIndexState& s, const uint8_t* node, int32_t block) {
  uint8_t out[TF_BLOCK];
  std::memcpy(out, node, TF_BLOCK);
  if (tfInner(out)) out[0] = static_cast<uint8_t>(out[0] - 1);
  return tfWriteBlocks(s, block, out, 1);
}

bool tfNodeLoaded(const TfIndexState& s, uint8_t* node) {
  // 255 keys would wrap to an empty node; far more than any node holds anyway.
  if (tfInner(node) && node[0] < 255) node[0] = static_cast<uint8_t>(node[0] + 1);
  return tfCount(node) <= s.maxEntries;
}

bool tfWriteBelow(TfIndexState& s, int lvl) {
  for (int i = s.loadedLevel; i > lvl; --i) {
    TfLevel& d = s.level[i];
    if (!d.loaded || !d.changed) continue;
    if (!tfWriteNode(s, d.node.get(), d.block)) return false;
    d.changed = false;
  }
  return true;
}

void tfDropLevel(TfLevel& l) {
  l.node.reset();
  l.block = 0;
  l.pos = 0;
  l.loaded = l.changed = l.beforeFirst = l.afterLast = false;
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
    if (!tfWriteBelow(*s, cur) || !tfWriteNode(*s, l.node.get(), l.block)) {
      TfErr = TFE_NODE_WRITE;
      return -1;
    }
    l.changed = false;
  }
  if (!l.node) {
    l.node.reset(new (std::nothrow) uint8_t[TF_BLOCK]);
    if (!l.node) {
      TfErr = TFE_NODE_MEMORY;
      return -1;
    }
  }

  // After a removal has shortened a path, a deeper level may still hold the
  // block; take its buffer over, so that one block never has two copies.
  bool changed = false;
  bool found = false;
  for (int i = cur + 1; i <= s->loadedLevel && i < TF_LEVELS; ++i) {
    TfLevel& d = s->level[i];
    if (d.loaded && d.block == block) {
      l.node.swap(d.node);
      changed = d.changed;
      tfDropLevel(d);
      found = true;
      break;
    }
  }
  if (!found) {
    if (!tfReadBlocks(*s, block, l.node.get()) || !tfNodeLoaded(*s, l.node.get())) {
      l.loaded = l.changed = false;
      l.block = 0;
      TfErr = TFE_NODE_READ;
      return -1;
    }
  }
  l.block = block;
  l.pos = 1;
  l.loaded = true;
  l.changed = changed;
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
