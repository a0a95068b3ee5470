// TFLREAD, TFLWRITE: transfers at a position, or at the present one (-1).
//
// Each transfer is a single pread/pwrite at the position the layer keeps for
// the handle (db/tfsys.h), so reading or writing "somewhere else" costs no
// separate seek. The bytes themselves move through the pager (db/tfpager.h).
#include <unistd.h>

#include <cstdint>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfpager.h"
#include "db/tfsys.h"
#include "os/file.h"

namespace {

// Where a transfer starts, or -1 when the position is unusable.
int64_t startOf(int fd, int32_t pos) {
  if (fd < 0 || pos < -1) return -1;
  if (pos >= 0) return pos;
  int64_t at = TFLPOSGET(fd);
  if (at >= 0) return at;
  return os::seek(fd, 0, SEEK_CUR);  // a handle opened elsewhere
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
  const int32_t done = tfPager().read(fd, at, buf, count);
  if (done < 0) return -1;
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
  int64_t reached = -1;
  const int32_t done = tfPager().write(fd, at, buf, count, reached);
  if (done < 0) {
    if (reached >= 0) TFLPOSSET(fd, reached);
    return -1;
  }
  TFLPOSSET(fd, at + done);
  return done;
}
