// TFLCREATE: create or empty a plain file for binary reading and writing.
#include <fcntl.h>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tflkind.h"
#include "db/tfpager.h"
#include "db/tfsys.h"
#include "os/file.h"

int TFLCREATE(const char* name) {
  if (!name || !*name) {
    TfErr = TFE_LCREATE;
    return -1;
  }
  // In a session the file's present bytes go to the journal first.
  if (!tfPager().beforeCreate(name)) return -1;
  const int fd = os::open(name, O_RDWR | O_CREAT | O_TRUNC | TF_OPEN_NOWAIT, 0666).release();
  if (fd < 0) {
    tfPager().fail(TFE_LCREATE);
    TfErr = TFE_LCREATE;
    return -1;
  }
  if (!TFLREGULAR(fd, name)) {
    os::close(fd);
    return -1;
  }
  TFLPOSSET(fd, 0);
  TFLNAMESET(fd, name);
  return fd;
}
