// The index block cache and the node cache (one buffer per tree level).
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfslot.h"
#include "db/tfpager.h"

uint64_t TfNodeReads = 0;
uint64_t TfNodeWrites = 0;

// ---- Block cache -------------------------------------------------------------

int32_t TfIndexCacheBlocks = 65536;

namespace {

uint8_t* bytesOf(TfBlockCache& c, int32_t e) { return c.bytes.data() + size_t(e) * TF_BLOCK; }

// One block's bytes, copied out of line by the C library (see tfCopyBytes):
// inlined, the copy of a constant 512 bytes costs a tenth of a find and a
// seventh of a walk.
void copyBlock(uint8_t* to, const uint8_t* from) { tfCopyBytes(to, from, TF_BLOCK); }

int32_t entryOf(const TfBlockCache& c, int32_t block) {
  return size_t(block) < c.where.size() ? c.where[size_t(block)] - 1 : -1;
}

void forget(TfBlockCache& c, int32_t e) {
  if (c.bits[size_t(e)] & 1) --c.dirty;
  c.where[size_t(c.blockOf[size_t(e)])] = 0;
  c.blockOf[size_t(e)] = 0;
  c.bits[size_t(e)] = 0;
}

// Writes the dirty blocks from entry e's block on that follow each other,
// in one transfer.
bool writeRun(TfSlot& s, int32_t first) {
  TfBlockCache& c = s.blocks;
  int32_t last = first;
  while (true) {
    const int32_t e = entryOf(c, last + 1);
    if (e < 0 || !(c.bits[size_t(e)] & 1)) break;
    ++last;
  }
  const int count = last - first + 1;
  uint8_t stack[8 * TF_BLOCK];
  std::unique_ptr<uint8_t[]> heap;
  uint8_t* out = stack;
  if (count > 8) {
    heap.reset(new (std::nothrow) uint8_t[size_t(count) * TF_BLOCK]);
    if (!heap) return false;
    out = heap.get();
  }
  for (int32_t b = first; b <= last; ++b)
    std::memcpy(out + size_t(b - first) * TF_BLOCK, bytesOf(c, entryOf(c, b)), TF_BLOCK);
  ++TfNodeWrites;
  const int32_t want = TF_BLOCK * count;
  if (TFLWRITE(s.fd, first * TF_BLOCK, out, want) != want) return false;
  for (int32_t b = first; b <= last; ++b) {
    const int32_t e = entryOf(c, b);
    c.bits[size_t(e)] &= 2;
    --c.dirty;
  }
  return true;
}

// An entry for block, taking the clock's pick when the cache is full; -1
// when that pick is dirty and cannot be written.
int32_t place(TfSlot& s, int32_t block) {
  TfBlockCache& c = s.blocks;
  int32_t e = entryOf(c, block);
  if (e >= 0) return e;
  const auto cap = static_cast<int32_t>(std::max(TfIndexCacheBlocks, 1));
  const auto held = static_cast<int32_t>(c.blockOf.size());
  if (held < cap) {
    e = held;
    c.blockOf.push_back(0);
    c.bits.push_back(0);
    c.bytes.resize(c.bytes.size() + TF_BLOCK);
  } else {
    for (;;) {
      if (c.hand >= held) c.hand = 0;
      e = c.hand++;
      if (c.blockOf[size_t(e)] == 0) break;
      if (c.bits[size_t(e)] & 2) {
        c.bits[size_t(e)] &= 1;
        continue;
      }
      if ((c.bits[size_t(e)] & 1) && !writeRun(s, c.blockOf[size_t(e)])) return -1;
      forget(c, e);
      break;
    }
  }
  if (size_t(block) >= c.where.size()) c.where.resize(size_t(block) + 1 + c.where.size() / 2, 0);
  c.where[size_t(block)] = e + 1;
  c.blockOf[size_t(e)] = block;
  c.bits[size_t(e)] = 2;
  return e;
}

// Another open index on the same file, whose cache is to be kept in step.
bool samePeer(const TfSlot& s, const TfSlot& o) {
  return &o != &s && o.kind == TF_INDEX && o.fileIno == s.fileIno && o.fileDev == s.fileDev &&
         s.fileIno != 0;
}

}  // namespace

bool tfReadBlocks(TfSlot& s, int32_t block, uint8_t* buf) {
  if (block < 0 || block > TF_LASTBLOCK) return false;
  TfBlockCache& c = s.blocks;
  int32_t e = block > 0 ? entryOf(c, block) : -1;
  if (e >= 0) {
    c.bits[size_t(e)] |= 2;
    copyBlock(buf, bytesOf(c, e));
    return true;
  }
  for (TfSlot& o : TfFile) {
    if (!samePeer(s, o)) continue;
    const int32_t oe = block > 0 ? entryOf(o.blocks, block) : -1;
    if (oe < 0) continue;
    copyBlock(buf, bytesOf(o.blocks, oe));
    return true;
  }
  ++TfNodeReads;
  if (TFLREAD(s.fd, block * TF_BLOCK, buf, TF_BLOCK) != TF_BLOCK) return false;
  // A cache too full of blocks it cannot write keeps them and reads on.
  if (block > 0 && (e = place(s, block)) >= 0) copyBlock(bytesOf(c, e), buf);
  return true;
}

bool tfWriteBlocks(TfSlot& s, int32_t block, const uint8_t* buf, int count) {
  if (block < 1 || block > TF_LASTBLOCK - count + 1) return false;
  TfBlockCache& c = s.blocks;
  for (TfSlot& o : TfFile) {
    if (!samePeer(s, o)) continue;
    for (int i = 0; i < count; ++i)
      if (const int32_t oe = entryOf(o.blocks, block + i); oe >= 0) forget(o.blocks, oe);
  }
  if (tfPager().session()) {
    for (int i = 0; i < count; ++i) {
      const int32_t e = place(s, block + i);
      if (e < 0) return false;
      copyBlock(bytesOf(c, e), buf + size_t(i) * TF_BLOCK);
      if (!(c.bits[size_t(e)] & 1)) ++c.dirty;
      c.bits[size_t(e)] |= 3;
    }
    return true;
  }
  const int32_t want = TF_BLOCK * count;
  ++TfNodeWrites;
  const bool ok = TFLWRITE(s.fd, block * TF_BLOCK, buf, want) == want;
  for (int i = 0; i < count; ++i) {
    int32_t e = ok ? place(s, block + i) : entryOf(c, block + i);
    if (e < 0) continue;
    if (!ok) {
      forget(c, e);  // what the file holds there is not known
      continue;
    }
    copyBlock(bytesOf(c, e), buf + size_t(i) * TF_BLOCK);
  }
  return ok;
}

bool tfCacheFlush(TfSlot& s) {
  TfBlockCache& c = s.blocks;
  if (c.dirty == 0) return true;
  std::vector<int32_t> dirty;
  dirty.reserve(size_t(c.dirty));
  for (size_t e = 0; e < c.blockOf.size(); ++e)
    if (c.bits[e] & 1) dirty.push_back(c.blockOf[e]);
  std::sort(dirty.begin(), dirty.end());
  for (int32_t b : dirty) {
    const int32_t e = entryOf(c, b);
    if ((c.bits[size_t(e)] & 1) && !writeRun(s, b)) return false;
  }
  return true;
}

void tfCacheDrop(TfSlot& s) { s.blocks = TfBlockCache{}; }

bool tfWriteNode(TfSlot& s, const uint8_t* node, int32_t block) {
  uint8_t out[TF_BLOCK];
  std::memcpy(out, node, TF_BLOCK);
  if (tfInner(out)) out[0] = static_cast<uint8_t>(out[0] - 1);
  return tfWriteBlocks(s, block, out, 1);
}

bool tfNodeLoaded(const TfSlot& s, uint8_t* node) {
  // 255 keys would wrap to an empty node; far more than any node holds anyway.
  if (tfInner(node) && node[0] < 255) node[0] = static_cast<uint8_t>(node[0] + 1);
  return tfCount(node) <= s.maxEntries;
}

bool tfWriteBelow(TfSlot& s, int lvl) {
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
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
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
  TfSlot* s = TFSLOT(hdl, TF_INDEX);
  if (!s) return 0;
  for (int i = TF_LEVELS - 1; i >= 0; --i) tfDropLevel(s->level[i]);
  s->curLevel = 0;
  s->posLevel = 0;
  s->loadedLevel = 0;
  s->level[0].beforeFirst = true;
  s->between = false;
  return 0;
}
