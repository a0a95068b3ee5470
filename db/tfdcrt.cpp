// TFDCREATE: create an empty table (and its memo file when a field is M).
//
// The file written: the 32-byte header (version, today's date, record count
// 0, header length 32 + 32 * fields + 1, record length 1 + sum of widths,
// extension mark 0x00 0x01, 'T' 'F' at 16-17, free-record list 0, extension
// record count 0), one 32-byte descriptor per field (name NUL-padded, type,
// width at 16, decimals at 17, all else zero), 0x0D, and nothing after.
// See db/tftable.h for the whole layout.
#include <cstring>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tftable.h"

int16_t TFDCREATE(const char* name, int16_t nfields, const TvarT* fields) {
  if (nfields < 1 || nfields > TF_MAXFIELDS || !fields) {
    TfErr = TFE_DCREATE_ARGS;
    return -1;
  }
  if (!name || !*name) {  // no name: no file to create
    TfErr = TFE_LCREATE;
    return -1;
  }
  std::string fname = TFLFIXF(name, "dbf");
  int fd = TFLCREATE(fname.c_str());
  if (fd < 0) return -1;
  if (TFLCLOSE(fd) != 0) return -1;
  fd = TFLOPEN(fname.c_str());
  if (fd < 0) return -1;

  std::vector<unsigned char> image(TF_HEADER + TF_DESC * nfields + 1, 0);
  int hdrLen = TF_HEADER, recLen = 0;
  bool memo = false;
  for (int i = 0; i < nfields; ++i) {
    unsigned char* d = image.data() + TF_HEADER + TF_DESC * i;
    const TvarT& f = fields[i];
    memcpy(d, f.fnam, strnlen(f.fnam, 10));  // at most 10 characters, NUL-padded
    d[11] = static_cast<unsigned char>(f.ftyp);
    d[16] = f.flen;
    d[17] = f.fdec;
    hdrLen += TF_DESC;
    recLen += f.flen;
    if (f.ftyp == 'M') memo = true;
  }
  image[hdrLen] = TF_DESC_END;

  if (memo && TFMCREATE(name) != 0) {
    TFLCLOSE(fd);
    return -1;
  }
  unsigned char* h = image.data();
  h[0] = memo ? 0x83 : 0x03;
  TFGETDATE(&h[2], &h[3], &h[1]);
  TFLNG2IEEE(0, h + 4);
  hdrLen += 1;
  recLen += 1;
  h[8] = static_cast<unsigned char>(hdrLen);
  h[9] = static_cast<unsigned char>(hdrLen >> 8);
  h[10] = static_cast<unsigned char>(recLen);
  h[11] = static_cast<unsigned char>(recLen >> 8);
  h[12] = 0x00;
  h[13] = 0x01;
  h[16] = 'T';
  h[17] = 'F';

  int32_t len = static_cast<int32_t>(image.size());
  if (TFLWRITE(fd, 0, h, len) != len) {
    TFLCLOSE(fd);
    return -1;
  }
  return TFLCLOSE(fd) == 0 ? 0 : -1;
}
