// Memo texts: TFMREAD, TFMWRITE, TFMLEN, and the same through a table's
// handle (TFDMEMOREAD, TFDMEMOWRITE, TFDMEMOLEN).
//
// A text starts at a block boundary (block n at byte 512 * n) and runs to the
// first 0x1A or the end of the file. Its characters are CP437 text and are
// stored and read as they are, every byte 1-255 but the end mark itself.
// Writing stores them, then 0x1A 0x1A: a text of L characters takes
// (L + 2 + 511) / 512 blocks, which is L / 512 + 1 except that a text of 511
// characters (modulo 512) takes one more for its second end mark. Texts are
// only ever appended, each in one write with the zero bytes that fill the
// file up to its first block.
// Block 0 holds the header; a record without memo holds block number 0,
// read here as an empty text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "db/tferr.h"
#include "db/tfmemo.h"
#include "db/tfslot.h"
#include "db/tfpager.h"

namespace {

constexpr unsigned char kEnd = 0x1A;

struct ScanCodes {
  int16_t handle, mem, io, tooLong;
};
constexpr ScanCodes kReadCodes{TFE_MREAD_HANDLE, TFE_MREAD_MEM, TFE_MREAD_IO, TFE_MREAD_LONG};
constexpr ScanCodes kLenCodes{TFE_MLEN_HANDLE, TFE_MLEN_MEM, TFE_MLEN_IO, TFE_MLEN_LONG};

// Reads the text starting at `block`, copying it to `out` when given.
// Returns its length, or -1 with TfErr set.
int32_t scanText(int16_t hdl, int32_t block, char* out, const ScanCodes& codes) {
  TfMemoState* s = TFMEMO(hdl);
  if (!s) {
    TfErr = codes.handle;
    return -1;
  }
  if (block < 0 || block > TF_MEMO_MAXBLOCK) {
    TfErr = codes.io;
    return -1;
  }
  if (block == 0) {
    if (out) out[0] = '\0';
    return 0;
  }
  std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[TF_BLOCK]);
  if (!buf) {
    TfErr = codes.mem;
    return -1;
  }
  int32_t len = 0;
  int32_t pos = block * TF_BLOCK;
  for (;;) {
    int32_t got = TFLREAD(s->fd, pos, buf.get(), TF_BLOCK);
    if (got < 0) {
      TfErr = codes.io;
      if (out) out[len] = '\0';
      return -1;
    }
    pos = -1;
    for (int32_t i = 0; i < got; ++i) {
      if (buf[i] == kEnd) {
        if (out) out[len] = '\0';
        return len;
      }
      if (len == TF_MEMO_MAXTEXT) {
        TfErr = codes.tooLong;
        if (out) out[len] = '\0';
        return -1;
      }
      if (out) out[len] = static_cast<char>(buf[i]);
      ++len;
    }
    if (got < TF_BLOCK) break;  // end of the file
  }
  if (out) out[len] = '\0';
  return len;
}

}  // namespace

int16_t TFMREAD(int16_t hdl, int32_t block, char* text) {
  if (!text && TFMEMO(hdl)) {
    TfErr = TFE_MREAD_MEM;
    return -1;
  }
  return scanText(hdl, block, text, kReadCodes) < 0 ? -1 : 0;
}

int16_t TFMLEN(int16_t hdl, int32_t block, int16_t* len) {
  int32_t n = scanText(hdl, block, nullptr, kLenCodes);
  if (n < 0) return -1;
  if (len) *len = static_cast<int16_t>(n);
  return 0;
}

int16_t TFMWRITE(int16_t hdl, int32_t* block, const char* text) {
  TfMemoState* s = TFMEMO(hdl);
  // An absent or empty text stores nothing and leaves the block number alone.
  if (s && (!text || text[0] == '\0' || static_cast<unsigned char>(text[0]) == kEnd))
    return 0;
  if (!s) {
    TfErr = TFE_DMEMOWRITE_HANDLE;  // no memo file behind the handle
    return -1;
  }
  const int32_t n = s->nextFree;
  const int64_t start = static_cast<int64_t>(n) * TF_BLOCK;
  // Within a session no other program changes the file, so its end is
  // asked once and then kept; outside one it is asked every time.
  const uint64_t session = tfPager().session();
  const bool endKnown = session != 0 && s->memoEndSession == session && s->memoEnd >= 0;
  int64_t end = s->memoEnd;
  if (!endKnown) {
    end = TFLSEEK(s->fd, 0, SEEK_END);
    if (end < 0) {
      TfErr = TFE_MWRITE_END;
      return -1;
    }
  }
  // Where the bytes go: from the text's block when the file already reaches
  // past its start, else from the end, zero bytes filling up to the block.
  const int64_t r = end - (start - TF_BLOCK);
  int64_t at = start;
  int32_t len = 0;
  if (r > TF_BLOCK) {
    if (start > INT32_MAX) {
      TfErr = TFE_MWRITE_SEEK;
      return -1;
    }
  } else if (r < 1) {
    TfErr = TFE_MWRITE_SHORTFILE;
    return -1;
  } else {
    at = end;
    len = static_cast<int32_t>(TF_BLOCK - r);
  }

  // Filler, the characters and the two end marks, written in one call.
  unsigned char buf[TF_BLOCK + TF_MEMO_MAXTEXT + 2];
  std::memset(buf, 0, static_cast<size_t>(len));
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int32_t chars = 0;
  for (; chars < TF_MEMO_MAXTEXT; ++chars) {
    unsigned char c = p[chars];
    // The character before the end mark is the last line's line feed.
    if (c == 0 || c == kEnd || p[chars + 1] == kEnd) break;
    buf[len++] = c;
  }
  buf[len++] = kEnd;
  buf[len++] = kEnd;
  if (at + len > INT32_MAX || TFLWRITE(s->fd, static_cast<int32_t>(at), buf, len) != len) {
    TfErr = chars >= TF_BLOCK ? TFE_MWRITE_BLOCK : TFE_MWRITE_LAST;
    s->memoEndSession = 0;  // the file's end is not known after a failure
    return -1;
  }
  if (session != 0) {
    s->memoEnd = std::max(end, at + len);
    s->memoEndSession = session;
  }
  // Both end marks stay the text's own: when the second one spills into the
  // next block, that block is taken too, so that no later text overwrites it
  // (dBASE readers look for the pair).
  s->nextFree += chars / TF_BLOCK + (chars % TF_BLOCK + 2 > TF_BLOCK ? 2 : 1);
  if (block) *block = n;
  return 0;
}

int16_t TFDMEMOREAD(int16_t hdl, int32_t block, char* text) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_DMEMOREAD_HANDLE;
    return -1;
  }
  return TFMREAD(s->hasMemo ? s->memo : -1, block, text);
}

int16_t TFDMEMOWRITE(int16_t hdl, int32_t* block, const char* text) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_DMEMOWRITE_HANDLE;
    return -1;
  }
  return TFMWRITE(s->hasMemo ? s->memo : -1, block, text);
}

int16_t TFDMEMOLEN(int16_t hdl, int32_t block, int16_t* len) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_DMEMOLEN_HANDLE;
    return -1;
  }
  return TFMLEN(s->hasMemo ? s->memo : -1, block, len);
}
