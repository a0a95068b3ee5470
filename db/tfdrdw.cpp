// TFDREAD, TFDWRITE, TFDNEWREC, TFDDELREC: records of an open table.
//
// Record n lies at header length + (n - 1) * record length and is moved in
// one transfer through the slot's record buffer. Its first byte is the flag:
// ' ' live, '*' deleted. In an extended table a deleted record on the free
// list holds '*' and the next free record number (4 bytes, little-endian,
// 0 ends the list) in its first five bytes; new records take the most
// recently deleted one first. The flag a record is written with is the
// caller's, never the one of the record read last.
#include <cstring>

#include "db/tferr.h"
#include "db/tftable.h"

namespace {

// Highest record number that may be read or written.
int32_t lastRecord(const TfTableState& s) { return s.extended() ? s.extCount : s.recCount; }

}  // namespace

int16_t TFDREAD(int16_t hdl, int32_t recno, void* rec) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_DREAD_HANDLE;
    return -1;
  }
  if (recno < 1 || recno > lastRecord(*s)) {
    TfErr = TFE_DREAD_RECNO;
    return -1;
  }
  int32_t at = TFRECOFFSET(*s, recno);
  if (at < 0 || TFLREAD(s->fd, at, s->rec.data(), s->recLen) != s->recLen) {
    TfErr = TFE_DREAD_IO;
    return -1;
  }
  s->rec[s->recLen] = '\0';
  bool deleted = s->rec[0] == '*';
  if (rec) {
    TFREC2STRUCT(*s, rec);
    deleted = s->rec[0] != ' ';
  }
  return deleted ? TF_DELETED : TF_LIVE;
}

int16_t TFDWRITE(int16_t hdl, int32_t recno, const void* rec, TfRecFlag flag) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_DWRITE_HANDLE;
    return -1;
  }
  if (recno < 1 || recno > lastRecord(*s)) {
    TfErr = s->extended() ? TFE_DWRITE_RECNO_EXT : TFE_DWRITE_RECNO_PLAIN;
    return -1;
  }
  s->changed = true;
  if (rec) TFSTRUCT2REC(*s, rec);
  s->rec[0] = flag == TF_DELETED ? '*' : ' ';
  int32_t at = TFRECOFFSET(*s, recno);
  if (at < 0 || TFLWRITE(s->fd, at, s->rec.data(), s->recLen) != s->recLen) {
    TfErr = TFE_DWRITE_IO;
    return -1;
  }
  return 0;
}

int32_t TFDNEWREC(int16_t hdl) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_NEWREC_HANDLE;
    return -1;
  }
  s->changed = true;
  if (!s->extended()) return ++s->recCount;
  if (s->freeHead > 0) {
    const int32_t recno = s->freeHead;
    unsigned char link[TF_FREELINK] = {};
    int32_t at = TFRECOFFSET(*s, recno);
    int32_t got = at < 0 ? 0 : TFLREAD(s->fd, at, link, TF_FREELINK);
    if (got < 0) return -1;
    int32_t next = got == TF_FREELINK ? TFIEEE2LNG(link + 1) : -1;
    if (link[0] == '*' && next >= 0 && next <= s->extCount && next != recno) {
      static const unsigned char live[TF_FREELINK] = {' ', 0, 0, 0, 0};
      s->freeHead = next;
      if (TFLWRITE(s->fd, at, live, TF_FREELINK) != TF_FREELINK) return -1;
      return recno;
    }
    // The head names a record that is not a free one: the list is broken.
    // Dropping it costs only the space of the records still on it, while
    // handing out a live record would lose its data.
    s->freeHead = 0;
  }
  ++s->recCount;
  return ++s->extCount;
}

int16_t TFDDELREC(int16_t hdl, int32_t recno) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_DELREC_HANDLE;
    return -1;
  }
  if (recno < 1 || recno > lastRecord(*s)) {
    TfErr = TFE_DELREC_RECNO;
    return -1;
  }
  int32_t at = TFRECOFFSET(*s, recno);
  if (at < 0) {
    TfErr = TFE_DELREC_RECNO;
    return -1;
  }
  s->changed = true;
  // Records shorter than a link are only marked.
  if (!s->extended() || s->recLen < TF_FREELINK) {
    static const char mark = '*';
    if (TFLWRITE(s->fd, at, &mark, 1) != 1) return -1;
    return TFDREAD(hdl, recno, nullptr) < 0 ? -1 : 0;
  }
  unsigned char link[TF_FREELINK];
  link[0] = '*';
  TFLNG2IEEE(s->freeHead, link + 1);
  if (TFLWRITE(s->fd, at, link, TF_FREELINK) != TF_FREELINK) return -1;
  s->freeHead = recno;
  return 0;
}
