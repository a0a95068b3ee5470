// TFMOPEN, TFMCLOSE: open a memo file into a slot, close it.
//
// Block 0, bytes 0-3 of a memo file hold the next free block number
// (little-endian). It is read at open and written back at close when it has
// changed; the texts themselves are written at once.
#include <sys/stat.h>

#include <string>

#include "db/tferr.h"
#include "db/tfmemo.h"
#include "db/tfslot.h"
#include "os/file.h"

int16_t tfStoreMemoNext(TfMemoState& s) {
  if (s.nextFree == s.nextFreeOpen) return 0;
  unsigned char next[4];
  TFLNG2IEEE(s.nextFree, next);
  if (TFLWRITE(s.fd, 0, next, 4) != 4) return TFE_MCLOSE_NEXT;
  s.nextFreeOpen = s.nextFree;
  return 0;
}

int16_t TFMOPEN(const char* name) {
  int16_t hdl = TFGETFSTRUCT();
  if (hdl < 0) {
    TfErr = TFE_MOPEN_SLOT;
    return -1;
  }
  std::string fname = TFLFIXF(name, "dbt");
  int fd = TFLOPEN(fname.c_str());
  if (fd < 0) {
    if (TfErr != TFE_LKIND) TfErr = TFE_MOPEN_FILE;  // a refused file keeps its reason
    return -1;
  }
  unsigned char next[4];
  int32_t n = 0;
  bool ok = TFLREAD(fd, 0, next, 4) == 4;
  if (ok) n = TFIEEE2LNG(next);
  // Block 0 is the header: a number below 1 would have texts written over
  // it, one past the last block reachable by 32-bit offsets cannot be used.
  if (!ok || n < 1 || n > TF_MEMO_MAXBLOCK) {
    TFLCLOSE(fd);
    TfErr = TFE_MOPEN_NEXT;
    return -1;
  }
  // The last text starts in the block before the next free one: a file that
  // does not reach it has lost texts, and new ones would land after a gap.
  struct stat st {};
  if (os::stat(fd, st) != 0 || st.st_size < static_cast<int64_t>(n - 1) * TF_BLOCK + 1) {
    TFLCLOSE(fd);
    TfErr = TFE_MOPEN_SHORT;
    return -1;
  }
  TfMemoState& s = TfFile[hdl].hold<TfMemoState>();
  s.fd = fd;
  TFCOPYTEXT(s.name, fname.c_str(), TF_NAMELEN);
  s.nextFreeOpen = n;
  s.nextFree = n;
  tfNoteSeen(s);
  return hdl;
}

int16_t TFMCLOSE(int16_t hdl) {
  TfMemoState* s = TFMEMO(hdl);
  if (!s) {
    TfErr = TFE_MCLOSE_FILE;
    return -1;
  }
  int16_t err = tfStoreMemoNext(*s);
  if (TFLCLOSE(s->fd) != 0 && err == 0) err = TFE_MCLOSE_FILE;
  TFPUTFSTRUCT(hdl);
  if (err) {
    TfErr = err;
    return -1;
  }
  return 0;
}
