// Opening, flushing and closing an index (TFIOPEN, TFIFLUSH, TFICLOSE).
// Header layout: db/tfnode.h.
#include <cstring>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfnwalk.h"
#include "db/tfpager.h"
#include "db/tfslot.h"

namespace {

void freeIndex(int16_t hdl, TfIndexState& s) {
  for (auto& l : s.level) tfDropLevel(l);
  TFPUTFSTRUCT(hdl);
}

}  // namespace

int16_t TFIOPEN(const char* name) {
  const int16_t hdl = TFGETFSTRUCT();
  if (hdl < 0) {
    TfErr = TFE_IOPEN_SLOT;
    return -1;
  }
  const std::string file = TFLFIXF(name, "ndx");
  const int fd = TFLOPEN(file.c_str());
  if (fd < 0) {
    if (TfErr != TFE_LKIND) TfErr = TFE_IOPEN_OPEN;  // a refused file keeps its reason
    return -1;
  }
  uint8_t h[TF_BLOCK];
  TfTreeShape shape;
  if (TFLREAD(fd, 0, h, TF_BLOCK) != TF_BLOCK || tfTreeHeader(h, shape) != TfHeaderFault::None) {
    TFLCLOSE(fd);
    TfErr = TFE_IOPEN_READ;
    return -1;
  }

  TfIndexState& s = TfFile[hdl].hold<TfIndexState>();
  std::strncpy(s.name, file.c_str(), TF_NAMELEN - 1);
  s.fd = fd;
  s.rootOpen = s.root = shape.root;
  s.freeBlockOpen = s.freeBlock = shape.nextFree;
  s.keyLen = static_cast<uint8_t>(shape.keyLen);
  s.maxEntries = static_cast<uint8_t>(shape.maxEntries);
  s.keyType = static_cast<uint8_t>(shape.keyType);
  s.entrySize = static_cast<uint8_t>(shape.entrySize);
  s.unique = h[23] ? 0 : 1;
  std::memcpy(s.expr, h + 24, 128);
  s.expr[128] = 0;
  s.curLevel = s.posLevel = s.loadedLevel = 0;
  s.level[0].beforeFirst = true;
  tfNoteSeen(s);
  tfPager().attach(fd, s.fileDev, s.fileIno);
  return hdl;
}

int16_t TFIFLUSH(int16_t hdl) {
  TfIndexState* s = TFINDEX(hdl);
  if (!s) {
    TfErr = TFE_IFLUSH_HANDLE;
    return -1;
  }
  // Deepest first: a parent never reaches the file before the children it names.
  for (int i = s->loadedLevel; i >= 0; --i) {
    TfLevel& l = s->level[i];
    if (!l.loaded || !l.changed) continue;
    if (!tfHand(*s, l)) {
      TfErr = TFE_IFLUSH_WRITE;
      return -1;
    }
  }
  if (!tfCacheFlush(*s)) {
    TfErr = TFE_IFLUSH_WRITE;
    return -1;
  }
  return 0;
}

int16_t tfStoreIndexHeader(TfIndexState& s) {
  // Nodes first, header last: the header never names a root or a free
  // block whose nodes did not reach the file. The caller has flushed the
  // node buffers; the pager writes the header after the blocks (P10).
  if (s.root == s.rootOpen && s.freeBlock == s.freeBlockOpen) return 0;
  uint8_t h[TF_BLOCK];
  if (TFLREAD(s.fd, 0, h, TF_BLOCK) != TF_BLOCK) return TFE_ICLOSE_READ;
  TFLNG2IEEE(s.root, h);
  TFLNG2IEEE(s.freeBlock, h + 4);
  if (!tfPager().writeHeader(s.fd, h, TF_BLOCK)) return TFE_ICLOSE_WRITE;
  s.rootOpen = s.root;
  s.freeBlockOpen = s.freeBlock;
  return 0;
}

int16_t TFICLOSE(int16_t hdl) {
  TfIndexState* s = TFINDEX(hdl);
  if (!s) {
    // Another kind's handle is left alone: closing its descriptor here would
    // leave that table or memo file writing into whatever file reuses it.
    TfErr = TFE_ICLOSE_HANDLE;
    return -1;
  }
  const int fd = s->fd;
  int16_t err = 0;
  if (TFIFLUSH(hdl) != 0) err = TFE_ICLOSE_FLUSH;
  else err = tfStoreIndexHeader(*s);
  freeIndex(hdl, *s);
  if (TFLCLOSE(fd) != 0 && err == 0) err = TFE_ICLOSE_CLOSE;
  if (err) {
    TfErr = err;
    return -1;
  }
  return 0;
}
