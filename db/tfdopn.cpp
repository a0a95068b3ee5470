// TFDOPEN, TFDCLOSE, TFDREOPEN, TFDRECCOUNT: a table in its slot.
//
// Open reads the 32-byte header and the field descriptors (layout in
// db/tftable.h). Bytes 12-25 carry the layer's extension: a file with 'T' 'F'
// at 16-17 and an extension mark other than 255 is extended and keeps its
// free-record list, unless its record count no longer matches the extension
// record count (another program has changed it), when the list is dropped.
// The header is written back only at close, and only after a change.
#include <sys/stat.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tftable.h"
#include "os/file.h"

namespace {

uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Undoes a failed open: closes the files and frees the slot.
int16_t failOpen(int16_t hdl, int16_t err) {
  TfTableState& s = *TFTABLE(hdl);
  if (s.hasMemo) TFMCLOSE(s.memo);
  if (s.fd >= 0) TFLCLOSE(s.fd);
  TFPUTFSTRUCT(hdl);
  TfErr = err;
  return -1;
}

}  // namespace

int32_t TFRECOFFSET(const TfTableState& s, int32_t recno) {
  int64_t at = s.hdrLen + static_cast<int64_t>(recno - 1) * s.recLen;
  return at + s.recLen > INT32_MAX ? -1 : static_cast<int32_t>(at);
}

int16_t tfStoreTableHeader(TfTableState& s) {
  if (!s.changed) return 0;
  unsigned char h[TF_HEADER];
  if (TFLREAD(s.fd, 0, h, TF_HEADER) != TF_HEADER) return TFE_DCLOSE_READHDR;
  TFGETDATE(&h[2], &h[3], &h[1]);
  TFLNG2IEEE(s.recCount, h + 4);
  if (s.extended()) {
    h[16] = 'T';
    h[17] = 'F';
    TFLNG2IEEE(s.freeHead, h + 18);
    TFLNG2IEEE(s.extCount, h + 22);
  }
  if (TFLWRITE(s.fd, 0, h, TF_HEADER) != TF_HEADER) return TFE_DCLOSE_WRITEHDR;
  s.changed = false;
  return 0;
}

int16_t TFDOPEN(const char* name) {
  int16_t hdl = TFGETFSTRUCT();
  if (hdl < 0) {
    TfErr = TFE_DOPEN_SLOT;
    return -1;
  }
  std::string fname = TFLFIXF(name, "dbf");
  int fd = TFLOPEN(fname.c_str());
  if (fd < 0) {
    if (TfErr != TFE_LKIND) TfErr = TFE_DOPEN_FILE;  // a refused file keeps its reason
    return -1;
  }
  // Claimed before the memo file takes a slot of its own.
  TfTableState& s = TfFile[hdl].hold<TfTableState>();
  s.fd = fd;

  unsigned char h[TF_HEADER];
  if (TFLREAD(fd, 0, h, TF_HEADER) != TF_HEADER) return failOpen(hdl, TFE_DOPEN_HEADER);
  if (h[0] != 0x03 && h[0] != 0x83) return failOpen(hdl, TFE_DOPEN_VERSION);
  const int32_t count = TFIEEE2LNG(h + 4);
  const uint16_t hdrLen = u16(h + 8);
  const uint16_t recLen = u16(h + 10);
  // Numbers that cannot describe a table: nothing after them can be trusted.
  if (count < 0 || hdrLen < TF_HEADER + 1 || recLen < 1)
    return failOpen(hdl, TFE_DOPEN_HEADER);

  if (h[0] == 0x83) {
    int16_t memo = TFMOPEN(name);
    // A memo file cut short keeps its own code: it is damage, not absence.
    if (memo < 0) return failOpen(hdl, TfErr == TFE_MOPEN_SHORT || TfErr == TFE_LKIND ? TfErr : TFE_DOPEN_MEMO);
    s.hasMemo = true;
    s.memo = memo;
  }

  try {
    s.rec.assign(recLen + 1, '\0');
  } catch (const std::bad_alloc&) {
    return failOpen(hdl, TFE_DOPEN_RECBUF);
  }
  const int maxFields = (hdrLen - TF_HEADER) / TF_DESC;
  try {
    s.fields.reserve(maxFields);
  } catch (const std::bad_alloc&) {
    return failOpen(hdl, TFE_DOPEN_FIELDS);
  }

  TFCOPYTEXT(s.name, fname.c_str(), TF_NAMELEN);
  s.recLen = recLen;
  s.hdrLen = hdrLen;
  s.year = h[1];
  s.month = h[2];
  s.day = h[3];
  s.recCount = count;
  s.nFields = 0;
  if (h[16] == 'T' && h[17] == 'F' && u16(h + 12) != 255) {
    s.extMark = u16(h + 12);
    s.freeHead = TFIEEE2LNG(h + 18);
    s.extCount = TFIEEE2LNG(h + 22);
    if (s.extCount != s.recCount) {
      s.extCount = s.recCount;
      s.freeHead = 0;
    }
    // A list head that names no record, or records too short to hold a
    // link, leave nothing usable on the list.
    if (s.freeHead < 0 || s.freeHead > s.extCount || recLen < TF_FREELINK) s.freeHead = 0;
  } else {
    s.extMark = 255;
    s.freeHead = -1;
    s.extCount = -1;
  }

  // The descriptors, up to the header length even without a terminator.
  std::vector<unsigned char> desc(hdrLen - TF_HEADER);
  int32_t want = static_cast<int32_t>(desc.size());
  int32_t got = TFLREAD(fd, TF_HEADER, desc.data(), want);
  if (got < 0) return failOpen(hdl, TFE_DOPEN_FIRSTDESC);
  int used = 1;  // the flag byte
  for (int32_t at = 0; at < want; at += TF_DESC) {
    const int16_t err = s.nFields == 0 ? TFE_DOPEN_FIRSTDESC : TFE_DOPEN_DESC;
    if (at >= got) return failOpen(hdl, err);
    if (desc[at] == TF_DESC_END) break;
    if (at + TF_DESC > got) {
      // The header length may end inside the last descriptor only at its end.
      if (at + TF_DESC <= want) return failOpen(hdl, err);
      break;
    }
    TfField f{};
    memcpy(f.name, desc.data() + at, 10);
    f.name[10] = '\0';
    f.type = static_cast<char>(desc[at + 11]);
    f.width = desc[at + 16];
    f.decimals = desc[at + 17];
    used += f.width;
    if (used > recLen) return failOpen(hdl, err);  // the field would run past the record
    s.fields.push_back(f);
    ++s.nFields;
  }

  // A file cut short is named, never extended: an append after the gap
  // would leave records of NUL bytes in between.
  struct stat st {};
  if (os::stat(fd, st) != 0 || st.st_size < hdrLen + static_cast<int64_t>(count) * recLen)
    return failOpen(hdl, TFE_DOPEN_SHORT);
  if (s.recCount > 0 && TFDREAD(hdl, 1, nullptr) < 0) return failOpen(hdl, TFE_DOPEN_REC1);
  tfNoteSeen(s);
  return hdl;
}

int16_t TFDCLOSE(int16_t hdl) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    // Another kind's file is left alone: closing its handle here would let
    // the number be reused under the slot that still holds it.
    TfErr = TFE_DCLOSE_HANDLE;
    return -1;
  }
  int16_t err = tfStoreTableHeader(*s);
  // The memo file is closed even after a failure above: its next free block
  // number must reach the file, or later texts would overwrite earlier ones.
  if (s->hasMemo && TFMCLOSE(s->memo) != 0 && err == 0) err = TFE_DCLOSE_MEMO;
  if (TFLCLOSE(s->fd) != 0 && err == 0) err = TFE_DCLOSE_FILE;
  TFPUTFSTRUCT(hdl);
  if (err) {
    TfErr = err;
    return -1;
  }
  return 0;
}

int16_t TFDREOPEN(int16_t hdl) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_REOPEN_HANDLE;
    return -1;
  }
  char name[TF_NAMELEN];
  TFCOPYTEXT(name, s->name, TF_NAMELEN);
  if (TFDCLOSE(hdl) != 0) {
    TfErr = TFE_REOPEN_CLOSE;
    return -1;
  }
  int16_t again = TFDOPEN(name);
  if (again < 0) {
    TfErr = TFE_REOPEN_OPEN;
    return -1;
  }
  return again;
}

int32_t TFDRECCOUNT(int16_t hdl) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_RECCOUNT_HANDLE;
    return -1;
  }
  return s->recCount;
}
