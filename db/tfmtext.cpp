// TFDMEMOTEXT, TFDMEMOTEXTS: memo texts read whole.
//
// The same text TFDMEMOLEN and TFDMEMOREAD give together: from the start of
// `block` to the first 0x1A or the end of the file, at most TF_MEMO_MAXTEXT
// characters. One text is read in pieces that grow until the end mark is
// found, so that a usual text takes one transfer. Many texts lying close
// together are read in one transfer that spans them all; a text reaching
// past it is read on its own. All on the calling thread: readers on other
// threads made an export no faster on two processors.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfmemo.h"
#include "db/tfslot.h"

namespace {

constexpr unsigned char kEnd = 0x1A;
constexpr int32_t kFirstPiece = TF_BLOCK;
constexpr int64_t kPiece = 256 * 1024;
// Texts at most this far apart share a transfer: copying a block or two
// between them costs less than another system call. Farther apart, the
// bytes between are mostly other conferences' texts, and an export would
// read the whole memo file (what that costs and saves: db/tfdbulk.cpp).
constexpr int64_t kGap = 2 * TF_BLOCK;
// A result meaning "read this text the single way".
constexpr int16_t kSingle = -2;

// The memo file of table `hdl`, or null with TfErr set.
TfMemoState* memoOf(int16_t hdl) {
  TfTableState* t = TFTABLE(hdl);
  if (!t) {
    TfErr = TFE_DMEMOREAD_HANDLE;
    return nullptr;
  }
  TfMemoState* s = t->hasMemo ? TFMEMO(t->memo) : nullptr;
  if (!s) TfErr = TFE_MREAD_HANDLE;
  return s;
}

// The text at `at` of a piece read from the file: false when it reaches
// past the piece, which did not end at the end of the file. A text too long
// gives result -1 (TFE_MREAD_LONG, set by the caller).
bool textIn(const char* piece, size_t got, bool toEnd, size_t at, std::string& text,
            int16_t& result) {
  const size_t avail = got - at;
  const size_t window = std::min(avail, static_cast<size_t>(TF_MEMO_MAXTEXT) + 1);
  const void* end = std::memchr(piece + at, kEnd, window);
  if (!end && avail <= static_cast<size_t>(TF_MEMO_MAXTEXT) && !toEnd) return false;
  const size_t len = end ? static_cast<size_t>(static_cast<const char*>(end) - (piece + at))
                         : avail;
  if (len > static_cast<size_t>(TF_MEMO_MAXTEXT)) {
    result = -1;
    text.clear();
    return true;
  }
  text.assign(piece + at, len);
  result = 0;
  return true;
}

// The texts of order[i, end) (sorted by block), read a piece at a time:
// each result 0, -1 (too long), or kSingle when the text is to be read the
// single way (block 0 or out of range, a text reaching past its piece, a
// failed read).
void readRun(int fd, const int32_t* blocks, const int32_t* order, size_t i, size_t end,
             std::string* texts, int16_t* results) {
  std::vector<char> piece;
  while (i < end) {
    const int32_t first = blocks[order[i]];
    if (first <= 0 || first > TF_MEMO_MAXBLOCK) {
      results[order[i++]] = kSingle;
      continue;
    }
    const int64_t from = static_cast<int64_t>(first) * TF_BLOCK;
    size_t j = i + 1;
    int64_t last = from;
    for (; j < end; ++j) {
      const int64_t at = static_cast<int64_t>(blocks[order[j]]) * TF_BLOCK;
      if (blocks[order[j]] > TF_MEMO_MAXBLOCK || at - last > kGap || at - from > kPiece) break;
      last = at;
    }
    // Room for the last text's usual length too.
    const int64_t to = std::min<int64_t>(last + 2 * TF_BLOCK, INT32_MAX);
    const int32_t want = static_cast<int32_t>(to - from);
    piece.resize(static_cast<size_t>(want));
    const int32_t got = TFLREAD(fd, static_cast<int32_t>(from), piece.data(), want);
    for (size_t k = i; k < j; ++k) {
      const int32_t n = order[k];
      const size_t at = static_cast<size_t>(static_cast<int64_t>(blocks[n]) * TF_BLOCK - from);
      if (got < 0 || at >= static_cast<size_t>(got) ||
          !textIn(piece.data(), static_cast<size_t>(got), got < want, at, texts[n], results[n]))
        results[n] = kSingle;
    }
    i = j;
  }
}

}  // namespace

int16_t TFDMEMOTEXTS(int16_t hdl, const int32_t* blocks, int32_t count, std::string* texts,
                     int16_t* results) {
  TfMemoState* s = memoOf(hdl);
  if (!s) return -1;
  std::vector<int32_t> order(static_cast<size_t>(count > 0 ? count : 0));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [blocks](int32_t a, int32_t b) { return blocks[a] < blocks[b]; });
  readRun(s->fd, blocks, order.data(), 0, order.size(), texts, results);
  int16_t failed = 0;
  for (const int32_t n : order) {
    if (results[n] == kSingle) {
      results[n] = TFDMEMOTEXT(hdl, blocks[n], texts[n]);
      if (results[n] < 0) failed = TfErr;
    } else if (results[n] < 0) {
      failed = TFE_MREAD_LONG;
    }
  }
  if (failed != 0) {
    TfErr = failed;
    return -1;
  }
  return 0;
}

int16_t TFDMEMOTEXT(int16_t hdl, int32_t block, std::string& text) {
  text.clear();
  TfMemoState* s = memoOf(hdl);
  if (!s) return -1;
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
