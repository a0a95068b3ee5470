// TFLREAD, TFLWRITE: transfers at a position, or at the present one (-1).
//
// Each transfer is a single pread/pwrite at the position the layer keeps for
// the handle (db/tfsys.h), so reading or writing "somewhere else" costs no
// separate seek.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfsys.h"

namespace {

// Where a transfer starts, or -1 when the position is unusable.
int64_t startOf(int fd, int32_t pos) {
  if (fd < 0 || pos < -1) return -1;
  if (pos >= 0) return pos;
  int64_t at = TFLPOSGET(fd);
  if (at >= 0) return at;
  ++TfSysCalls;
  at = lseek(fd, 0, SEEK_CUR);  // a handle opened elsewhere
  return at;
}

}  // namespace

int32_t TFLREAD(int fd, int32_t pos, void* buf, int32_t count) {
  int64_t at = startOf(fd, pos);
  if (at < 0) {
    TfErr = TFE_LREAD_SEEK;
    return -1;
  }
  if (count < 0 || (count > 0 && !buf)) {
    TfErr = TFE_LREAD;
    return -1;
  }
  if (TfSessionOpen && !tfSessionFlush(fd)) return -1;
  const int32_t done = tfPlainRead(fd, at, buf, count, TfSysCalls);
  if (done < 0) {
    tfSessionFail(TFE_LREAD);
    TfErr = TFE_LREAD;
    return -1;
  }
  if (TfSessionOpen && done > 0) tfSessionOverlay(fd, at, buf, done);
  TFLPOSSET(fd, at + done);
  return done;
}

int32_t TFLWRITE(int fd, int32_t pos, const void* buf, int32_t count) {
  int64_t at = startOf(fd, pos);
  if (at < 0) {
    TfErr = TFE_LWRITE_SEEK;
    return -1;
  }
  if (count < 0 || (count > 0 && !buf) || at + count > INT32_MAX) {
    TfErr = TFE_LWRITE;
    return -1;
  }
  if (TfSessionOpen) {
    const int32_t taken = tfSessionWrite(fd, at, buf, count);
    if (taken < 0) {
      tfSessionFail(TfErr);
      return -1;
    }
    TFLPOSSET(fd, at + taken);
    if (taken < count) tfSessionFail(TFE_LWRITE);  // the device is full
    return taken;
  }
  const char* p = static_cast<const char*>(buf);
  int32_t done = 0;
  while (done < count) {
    ++TfSysCalls;
    ssize_t n = pwrite(fd, p + done, static_cast<size_t>(count - done), at + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      TfErr = TFE_LWRITE;
      TFLPOSSET(fd, at + done);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  TFLPOSSET(fd, at + done);
  if (done < count) TfErr = TFE_LWRITE;  // the device is full
  return done;
}

// Short only at the end of the file.
int32_t tfPlainRead(int fd, int64_t at, void* buf, int32_t count, uint64_t& calls) {
  char* p = static_cast<char*>(buf);
  int32_t done = 0;
  while (done < count) {
    ++calls;
    const ssize_t n = pread(fd, p + done, static_cast<size_t>(count - done), at + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}
