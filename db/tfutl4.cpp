// Key comparison and the index node cache (one buffer per tree level).
#include <new>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfslot.h"

uint64_t TfNodeReads = 0;
uint64_t TfNodeWrites = 0;

// ---- Comparisons -----------------------------------------------------------
// Character keys compare as signed bytes over exactly the key length, so
// bytes 0x80-0xFF sort before 0x00.

int TFCCMP(const char* stored, const char* given, int len) {
  for (int i = 0; i < len; ++i) {
    const auto a = static_cast<signed char>(stored[i]);
    const auto b = static_cast<signed char>(given[i]);
    if (a < b) return 0;
    if (a > b) return 2;
  }
  return 1;
}

// For removal: a NUL in the stored key ends it as a match, so keys stored
// shorter than the key length are found by a key that matches up to there.
int TFDELCCMP(const char* stored, const char* given, int len) {
  for (int i = 0; i < len; ++i) {
    if (stored[i] == 0) return 1;
    const auto a = static_cast<signed char>(stored[i]);
    const auto b = static_cast<signed char>(given[i]);
    if (a < b) return 0;
    if (a > b) return 2;
  }
  return 1;
}

int TFNCMP(const char* stored, const char* given) {
  double a, b;
  std::memcpy(&a, stored, sizeof a);
  std::memcpy(&b, given, sizeof b);
  if (a < b) return 0;
  if (a > b) return 2;
  return 1;  // equal, or not comparable (NaN)
}

// ---- Block transfers -------------------------------------------------------

bool tfReadBlocks(int fd, int32_t block, uint8_t* buf, int count) {
  if (block < 0 || block > TF_LASTBLOCK - count + 1) return false;
  const int32_t want = TF_BLOCK * count;
  ++TfNodeReads;
  return TFLREAD(fd, block * TF_BLOCK, buf, want) == want;
}

bool tfWriteBlocks(int fd, int32_t block, const uint8_t* buf, int count) {
  if (block < 1 || block > TF_LASTBLOCK - count + 1) return false;
  const int32_t want = TF_BLOCK * count;
  ++TfNodeWrites;
  return TFLWRITE(fd, block * TF_BLOCK, buf, want) == want;
}

bool tfWriteNode(const TfSlot& s, const uint8_t* node, int32_t block) {
  uint8_t out[TF_BLOCK];
  std::memcpy(out, node, TF_BLOCK);
  if (tfInner(out)) out[0] = static_cast<uint8_t>(out[0] - 1);
  return tfWriteBlocks(s.fd, block, out, 1);
}

bool tfNodeLoaded(const TfSlot& s, uint8_t* node) {
  if (tfInner(node)) node[0] = static_cast<uint8_t>(node[0] + 1);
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
    if (!tfReadBlocks(s->fd, block, l.node.get(), 1) || !tfNodeLoaded(*s, l.node.get())) {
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
