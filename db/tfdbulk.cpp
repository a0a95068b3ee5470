// TFDREADMANY, TFDSCAN, TFDRAW2REC: many records of an open table in few
// transfers.
//
// Both read the file in pieces of up to kPiece bytes, never through the
// slot's record position, so that a walk over an index can be followed by
// one read of all the records it named. Neither changes the file.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "db/tferr.h"
#include "db/tftable.h"

namespace {

constexpr int32_t kPiece = 256 * 1024;
// Records at most this far apart share a transfer: a few records between
// cost less than another system call. Farther apart, the bytes between are
// mostly other conferences' records, and a conference's export would read
// the whole table: an export of one of ten interleaved conferences then
// reads five times the bytes (with the memo texts) for some 12 % less time
// when syncs are cheap (bench_export_batch); the bytes are kept to the
// conference's.
constexpr int32_t kGap = 512;

int32_t lastRecord(const TfTableState& s) { return s.extended() ? s.extCount : s.recCount; }

// The record in the slot's buffer into `rec`, as TFDREAD leaves it.
int16_t convert(TfTableState& s, void* rec) {
  s.rec[s.recLen] = '\0';
  bool deleted = s.rec[0] == '*';
  if (rec) {
    TFREC2STRUCT(s, rec);
    deleted = s.rec[0] != ' ';
  }
  return deleted ? TF_DELETED : TF_LIVE;
}

}  // namespace

int16_t TFDREADMANY(int16_t hdl, const int32_t* recnos, int32_t count, void* recs, size_t size,
                    int16_t* results) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_DREAD_HANDLE;
    return -1;
  }
  std::vector<int32_t> order(static_cast<size_t>(count > 0 ? count : 0));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [recnos](int32_t a, int32_t b) { return recnos[a] < recnos[b]; });
  char* out = static_cast<char*>(recs);
  const int32_t last = lastRecord(*s);
  std::vector<char> piece;
  int16_t failure = 0;
  for (size_t i = 0; i < order.size();) {
    const int32_t first = recnos[order[i]];
    const int32_t from = first >= 1 && first <= last ? TFRECOFFSET(*s, first) : -1;
    if (from < 0) {
      results[order[i]] = -1;
      failure = TFE_DREAD_RECNO;
      ++i;
      continue;
    }
    // The run of records that share this transfer.
    size_t j = i + 1;
    int32_t to = from + s->recLen;
    for (; j < order.size(); ++j) {
      const int32_t r = recnos[order[j]];
      const int32_t at = r <= last ? TFRECOFFSET(*s, r) : -1;
      if (at < 0 || at - to > kGap || at + s->recLen - from > kPiece) break;
      to = std::max(to, at + s->recLen);
    }
    piece.resize(static_cast<size_t>(to - from));
    const int32_t got = TFLREAD(s->fd, from, piece.data(), to - from);
    for (size_t k = i; k < j; ++k) {
      const int32_t at = TFRECOFFSET(*s, recnos[order[k]]) - from;
      if (got < 0 || at + s->recLen > got) {
        results[order[k]] = -1;
        failure = TFE_DREAD_IO;
        continue;
      }
      std::memcpy(s->rec.data(), piece.data() + at, s->recLen);
      results[order[k]] = convert(*s, out ? out + static_cast<size_t>(order[k]) * size : nullptr);
    }
    i = j;
  }
  if (failure != 0) {
    TfErr = failure;
    return -1;
  }
  return 0;
}

int32_t TFDSCAN(int16_t hdl, const std::function<void(int32_t recno, const char* raw)>& visit) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_DREAD_HANDLE;
    return -1;
  }
  const int32_t last = lastRecord(*s);
  const int32_t perPiece = std::max<int32_t>(1, kPiece / std::max<int32_t>(1, s->recLen));
  std::vector<char> piece(static_cast<size_t>(perPiece) * s->recLen);
  for (int32_t first = 1; first <= last; first += perPiece) {
    const int32_t n = std::min(perPiece, last - first + 1);
    const int32_t from = TFRECOFFSET(*s, first + n - 1) < 0 ? -1 : TFRECOFFSET(*s, first);
    const int32_t want = n * s->recLen;
    if (from < 0 || TFLREAD(s->fd, from, piece.data(), want) != want) {
      TfErr = TFE_DREAD_IO;
      return -1;
    }
    for (int32_t k = 0; k < n; ++k) visit(first + k, piece.data() + static_cast<size_t>(k) * s->recLen);
  }
  return last;
}

int16_t TFDRAW2REC(int16_t hdl, const char* raw, void* rec) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_DREAD_HANDLE;
    return -1;
  }
  std::memcpy(s->rec.data(), raw, s->recLen);
  return convert(*s, rec);
}
