// TFDMEMOTEXT: a memo text read whole in one call.
//
// The same text TFDMEMOLEN and TFDMEMOREAD give together: from the start of
// `block` to the first 0x1A or the end of the file, at most TF_MEMO_MAXTEXT
// characters. It is read in pieces that grow until the end mark is found,
// so that a usual text takes one transfer.
#include <cstdint>
#include <cstring>
#include <string>

#include "db/tferr.h"
#include "db/tfmemo.h"
#include "db/tfslot.h"

namespace {

constexpr unsigned char kEnd = 0x1A;
constexpr int32_t kFirstPiece = 4 * TF_BLOCK;

}  // namespace

int16_t TFDMEMOTEXT(int16_t hdl, int32_t block, std::string& text) {
  text.clear();
  TfSlot* t = TFSLOT(hdl, TF_TABLE);
  if (!t) {
    TfErr = TFE_DMEMOREAD_HANDLE;
    return -1;
  }
  TfSlot* s = t->hasMemo ? TFSLOT(t->memo, TF_MEMO) : nullptr;
  if (!s) {
    TfErr = TFE_MREAD_HANDLE;
    return -1;
  }
  if (block < 0 || block > TF_MEMO_MAXBLOCK) {
    TfErr = TFE_MREAD_IO;
    return -1;
  }
  if (block == 0) return 0;
  int32_t pos = block * TF_BLOCK;
  for (int32_t piece = kFirstPiece;; piece *= 2) {
    const size_t had = text.size();
    text.resize(had + static_cast<size_t>(piece));
    const int32_t got = TFLREAD(s->fd, pos, text.data() + had, piece);
    if (got < 0) {
      text.clear();
      TfErr = TFE_MREAD_IO;
      return -1;
    }
    const void* end = std::memchr(text.data() + had, kEnd, static_cast<size_t>(got));
    const size_t len = end ? static_cast<size_t>(static_cast<const char*>(end) - text.data())
                           : had + static_cast<size_t>(got);
    if (len > static_cast<size_t>(TF_MEMO_MAXTEXT)) {
      text.clear();
      TfErr = TFE_MREAD_LONG;
      return -1;
    }
    text.resize(len);
    // A file reaching past 2 GiB ends here, as the layer's offsets do.
    if (end || got < piece || pos > INT32_MAX - 2 * piece) return 0;
    pos += got;
  }
}
