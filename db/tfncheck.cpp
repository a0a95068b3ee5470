// TFICHECK: the invariants I1-I5 of db/tfnode.h over the whole tree of an
// open index, as the handle sees it, by the walk of db/tfnwalk.h stopped at
// its first finding. Nodes held by the levels are taken as they are in
// their pages (changes not handed to the pager yet included); the rest come
// from the page cache or the file.
#include <cstring>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfnwalk.h"
#include "db/tfslot.h"

namespace {

class HandleNodes final : public TfNodeSource {
 public:
  explicit HandleNodes(TfIndexState& s) : s_(s) {}

  bool read(int32_t block, uint8_t* out) override {
    for (const TfLevel& l : s_.level) {
      if (l.loaded && l.block == block) {
        std::memcpy(out, l.node, TF_BLOCK);
        return true;
      }
    }
    return tfReadBlocks(s_, block, out);
  }

 private:
  TfIndexState& s_;
};

class FirstFinding final : public TfTreeVisitor {
 public:
  bool found(const TfTreeFinding& f) override {
    code = tfTreeCode(f.fault);
    return false;
  }
  int16_t code = 0;
};

}  // namespace

int16_t TFICHECK(int16_t hdl) {
  TfIndexState* s = TFINDEX(hdl);
  if (!s) {
    TfErr = TFE_ICHECK_HANDLE;
    return -1;
  }
  if (s->freeBlock < 2 || s->freeBlock > TF_LASTBLOCK + 1) {
    TfErr = TFE_ICHECK_BLOCKS;
    return -1;
  }
  TfTreeShape shape;
  shape.root = s->root;
  shape.nextFree = s->freeBlock;
  shape.keyLen = s->keyLen;
  shape.keyType = s->keyType;
  shape.maxEntries = s->maxEntries;
  shape.entrySize = s->entrySize;
  HandleNodes nodes(*s);
  FirstFinding first;
  if (tfWalkTree(shape, nodes, first)) return 0;
  TfErr = first.code;
  return -1;
}
