// Steps shared by the index operations: see db/tfnpath.h.
#include "db/tfnpath.h"

#include <cstring>

#include "db/tferr.h"
#include "db/tfile.h"

// Converts keys between the caller's form and the stored one, orders entries, and looks up or
// resets the path of cached nodes held in the level array of TfIndexState. Searches by block
// number count only loaded levels. The two failure helpers differ in what survives: one resets
// just the walk marks and levels, the other gives up the cached nodes through TFPUTNODE.
void tfKeyIn(const TfIndexState& s, const char* key, char* out) {
  std::memset(out, 0, TF_ENTRY_MAX);
  if (s.keyType) {
    std::memcpy(out, key, 8);
    return;
  }
  for (int i = 0; i < s.keyLen && key[i]; ++i) out[i] = key[i];
}

void tfKeyOut(const TfIndexState& s, const uint8_t* e, char* key, bool nul) {
  // The news key's eight bytes in one move: a copy of a length known only
  // when it runs starts up slower than a whole walk step takes.
  if (s.keyLen == 8)
    std::memcpy(key, tfKey(e), 8);
  else
    std::memcpy(key, tfKey(e), s.keyLen);
  // The terminator goes one past the key, so the caller's buffer then needs keyLen + 1 bytes.
  if (nul) key[s.keyLen] = 0;
}

std::strong_ordering tfPairCmp(const TfIndexState& s, const uint8_t* e, const char* key,
                               int32_t recno) {
  const std::strong_ordering c = tfKeyCmp(s, tfKey(e), key);
  // Equal keys fall back to the record number: with the same key, record 5 sorts before record 9.
  if (c != 0) return c;
  return tfRecno(e) <=> recno;
}

int16_t tfFailWith(int16_t code) {
  TfErr = code;
  return -1;
}

bool tfHeldAbove(const TfIndexState& s, int32_t block, int lvl) {
  for (int i = 0; i < lvl; ++i)
    if (s.level[i].loaded && s.level[i].block == block) return true;
  return false;
}

void tfDropBelow(TfIndexState& s, int32_t block, int lvl) {
  for (int i = lvl + 1; i < TF_LEVELS; ++i)
    if (s.level[i].loaded && s.level[i].block == block) tfDropLevel(s.level[i]);
}

bool tfLargestUnder(TfIndexState& s, int32_t block, uint8_t* out) {
  uint8_t tmp[TF_BLOCK];
  // The depth limit also ends the descent when damaged child links form a loop.
  for (int depth = 0; depth < TF_LEVELS; ++depth) {
    const uint8_t* node = nullptr;
    // A cached node may hold changes not yet written, so it is preferred to the file.
    for (auto& l : s.level)
      if (l.loaded && l.block == block) node = l.node;
    if (!node) {
      if (!tfReadBlocks(s, block, tmp) || !tfNodeFits(s, tmp)) return false;
      node = tmp;
    }
    const int n = tfCount(node);
    if (n == 0) return false;
    const uint8_t* last = tfEntry(node, s.entrySize, n);
    if (!tfInner(node)) {
      // Bytes 0 to 3 of out, the child link, stay as the caller left them.
      std::memcpy(out + 4, last + 4, s.entrySize - 4);
      return true;
    }
    block = tfChild(last);
  }
  return false;
}

void tfStartChange(TfIndexState& s) {
  s.level[0].beforeFirst = s.level[0].afterLast = false;
  s.between = false;
}

int32_t tfFailKept(TfIndexState& s) {
  s.level[0].beforeFirst = true;
  s.level[0].afterLast = false;
  s.between = false;
  s.curLevel = 0;
  s.posLevel = 0;
  return -1;
}

int32_t tfFailDropped(int16_t hdl) {
  // Saved first so that the caller sees the original failure, whatever TFPUTNODE does to TfErr.
  const int16_t err = TfErr;
  TFPUTNODE(hdl);
  TfErr = err;
  return -1;
}
