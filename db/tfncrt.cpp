// Creating an index (TFICREATE): the header block and an empty root.
// Header layout: db/tfnode.h.
#include <cstring>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"

namespace {

void put16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

}  // namespace

int16_t TFICREATE(const char* name, int keylen, char keytype, int unique, const char* expr) {
  int keyLen = static_cast<uint8_t>(keylen);
  if (keyLen < 1 || keyLen > TF_MAXKEY) {
    TfErr = TFE_ICREATE_KEYLEN;
    return -1;
  }
  // Every argument is checked before the file is touched, so a bad call
  // never empties an index that exists.
  int keyType;
  switch (keytype) {
    case 'C': case 'c': keyType = 0; break;
    case 'D': case 'd': case 'N': case 'n': keyType = 1; keyLen = 8; break;
    default:
      TfErr = TFE_ICREATE_TYPE;
      return -1;
  }
  if (!expr) expr = "";
  const size_t exprLen = std::strlen(expr);
  if (exprLen > 128) {
    TfErr = TFE_ICREATE_EXPR;
    return -1;
  }
  if (unique != 0 && unique != 1) {
    TfErr = TFE_ICREATE_UNIQUE;
    return -1;
  }

  const std::string file = TFLFIXF(name, "ndx");
  int fd = TFLCREATE(file.c_str());
  if (fd < 0) {
    if (TfErr != TFE_LKIND) TfErr = TFE_ICREATE_CREATE;  // a refused file keeps its reason
    return -1;
  }
  if (TFLCLOSE(fd) != 0) {
    TfErr = TFE_ICREATE_CLOSE1;
    return -1;
  }

  const int entrySize = keyLen + 9;
  uint8_t blocks[2 * TF_BLOCK] = {};
  uint8_t* h = blocks;
  TFLNG2IEEE(1, h);      // root
  TFLNG2IEEE(2, h + 4);  // next free block
  put16(h + 12, keyLen);
  put16(h + 14, 504 / entrySize);
  put16(h + 16, keyType);
  put16(h + 18, entrySize);
  h[23] = unique ? 0 : 1;
  std::memcpy(h + 24, expr, exprLen);

  fd = TFLOPEN(file.c_str());
  if (fd < 0) {
    if (TfErr != TFE_LKIND) TfErr = TFE_ICREATE_OPEN;  // a refused file keeps its reason
    return -1;
  }
  int16_t err = 0;
  if (TFLWRITE(fd, 0, blocks, TF_BLOCK) != TF_BLOCK) {
    err = TFE_ICREATE_HEADER;
  } else if (TFLWRITE(fd, TF_BLOCK, blocks + TF_BLOCK, TF_BLOCK) != TF_BLOCK) {
    err = TFE_ICREATE_ROOT;
  }
  if (TFLCLOSE(fd) != 0 && err == 0) err = TFE_ICREATE_CLOSE2;
  if (err) {
    TfErr = err;
    return -1;
  }
  return 0;
}
