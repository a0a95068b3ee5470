// TFMCREATE: create an empty memo file.
//
// Memo file (dBASE III), blocks of 512 bytes, block n at byte 512 * n:
//   block 0, bytes 0-3  next free block number, little-endian
//   block 0, byte 4     0x1A, written at creation
//   rest of block 0     zero bytes, added when the first text is appended
//   block 1 on          texts, each from a block boundary: its characters
//                       (CP437 bytes as they are), then 0x1A 0x1A
// A new file is exactly 01 00 00 00 1A.
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"

int16_t TFMCREATE(const char* name) {
  if (!name || !*name) {  // no name: no file to create
    TfErr = TFE_MCREATE_CREATE;
    return -1;
  }
  std::string fname = TFLFIXF(name, "dbt");
  int fd = TFLCREATE(fname.c_str());
  if (fd < 0) {
    if (TfErr != TFE_LKIND) TfErr = TFE_MCREATE_CREATE;  // a refused file keeps its reason
    return -1;
  }
  if (TFLCLOSE(fd) != 0) {
    TfErr = TFE_MCREATE_CLOSE1;
    return -1;
  }
  fd = TFLOPEN(fname.c_str());
  if (fd < 0) {
    if (TfErr != TFE_LKIND) TfErr = TFE_MCREATE_OPEN;  // a refused file keeps its reason
    return -1;
  }
  static const unsigned char next[4] = {1, 0, 0, 0};
  static const unsigned char eof = 0x1A;
  int16_t err = 0;
  if (TFLWRITE(fd, 0, next, 4) != 4) err = TFE_MCREATE_NEXT;
  else if (TFLWRITE(fd, -1, &eof, 1) != 1) err = TFE_MCREATE_EOF;
  if (TFLCLOSE(fd) != 0 && err == 0) err = TFE_MCREATE_CLOSE;
  if (err) {
    TfErr = err;
    return -1;
  }
  return 0;
}
