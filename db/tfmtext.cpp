// TFDMEMOTEXT, TFDMEMOTEXTS: memo texts read whole.
//
// The same text TFDMEMOLEN and TFDMEMOREAD give together: from the start of
// `block` to the first 0x1A or the end of the file, at most TF_MEMO_MAXTEXT
// characters. One text is read in pieces that grow until the end mark is
// found, so that a usual text takes one transfer. Many texts lying close
// together are read in one transfer that spans them all; a text reaching
// past it is read on its own.
//
// Many texts are read by a few threads at once, each a run of them in block
// order: in a large table one conference's texts lie far apart, and reading
// them is mostly the memory's and the kernel's work. The threads only pread
// into their own pieces and fill their own texts; the layer's state (error
// code, positions, the session) is touched on the calling thread alone, and
// the file is read so only when the session holds none of its bytes back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "db/tferr.h"
#include "db/tfmemo.h"
#include "db/tfslot.h"
#include "db/tfsys.h"
#include "db/tfthread.h"

namespace {

constexpr unsigned char kEnd = 0x1A;
constexpr int32_t kFirstPiece = TF_BLOCK;
constexpr int64_t kPiece = 256 * 1024;
// Texts at most this far apart share a transfer: copying the bytes between
// them costs less than another system call.
constexpr int64_t kGap = 8 * 1024;
// From this many texts the reads are spread over threads, each with at
// least kPerReader texts.
constexpr int32_t kSpreadFrom = 256;
constexpr size_t kPerReader = 128;
// A result meaning "read this text the single way".
constexpr int16_t kSingle = -2;

// The memo file of table `hdl`, or null with TfErr set.
TfSlot* memoOf(int16_t hdl) {
  TfSlot* t = TFSLOT(hdl, TF_TABLE);
  if (!t) {
    TfErr = TFE_DMEMOREAD_HANDLE;
    return nullptr;
  }
  TfSlot* s = t->hasMemo ? TFSLOT(t->memo, TF_MEMO) : nullptr;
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

// Reads a piece at `from`: the bytes read (short at the end of the file),
// -1 on a failure.
using PieceRead = int32_t (*)(int fd, int64_t from, char* buf, int32_t want, uint64_t& calls);

int32_t layerRead(int fd, int64_t from, char* buf, int32_t want, uint64_t&) {
  return TFLREAD(fd, static_cast<int32_t>(from), buf, want);
}

int32_t plainRead(int fd, int64_t from, char* buf, int32_t want, uint64_t& calls) {
  return tfPlainRead(fd, from, buf, want, calls);
}

// The texts of order[i, end) (sorted by block), read a piece at a time:
// each result 0, -1 (too long), or kSingle when the text is to be read the
// single way (block 0 or out of range, a text reaching past its piece, a
// failed read).
void readRun(int fd, PieceRead read, const int32_t* blocks, const int32_t* order, size_t i,
             size_t end, std::string* texts, int16_t* results, uint64_t& calls) {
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
    const int32_t got = read(fd, from, piece.data(), want, calls);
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

// readRun over the whole order, on a few threads when the texts
// are many and the file may be read around the layer; false when it may
// not, and nothing was read.
bool readSpread(int fd, const int32_t* blocks, const std::vector<int32_t>& order,
                std::string* texts, int16_t* results) {
  if (order.size() < static_cast<size_t>(kSpreadFrom)) return false;
  if (TfSessionOpen && (!tfSessionFlush(fd) || tfSessionHolds(fd))) return false;
  const size_t readers = tfReaders(order.size(), kPerReader);
  if (readers < 2) return false;
  std::vector<uint64_t> calls(readers, 0);
  std::vector<std::thread> threads;
  const size_t per = (order.size() + readers - 1) / readers;
  size_t from = per;  // the first run is read here
  for (size_t r = 1; r < readers && from < order.size(); ++r, from += per) {
    const size_t to = std::min(order.size(), from + per);
    try {
      threads.push_back(TFTHREAD(readRun, fd, plainRead, blocks, order.data(), from, to, texts,
                                 results, std::ref(calls[r])));
    } catch (const std::system_error&) {
      readRun(fd, plainRead, blocks, order.data(), from, to, texts, results, calls[r]);
    }
  }
  readRun(fd, plainRead, blocks, order.data(), 0, std::min(per, order.size()), texts, results,
          calls[0]);
  for (std::thread& t : threads) t.join();
  for (const uint64_t c : calls) TfSysCalls += c;
  return true;
}

}  // namespace

int16_t TFDMEMOTEXTS(int16_t hdl, const int32_t* blocks, int32_t count, std::string* texts,
                     int16_t* results) {
  TfSlot* s = memoOf(hdl);
  if (!s) return -1;
  std::vector<int32_t> order(static_cast<size_t>(count > 0 ? count : 0));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [blocks](int32_t a, int32_t b) { return blocks[a] < blocks[b]; });
  if (!readSpread(s->fd, blocks, order, texts, results)) {
    uint64_t calls = 0;  // counted by TFLREAD itself
    readRun(s->fd, layerRead, blocks, order.data(), 0, order.size(), texts, results, calls);
  }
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
  TfSlot* s = memoOf(hdl);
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
