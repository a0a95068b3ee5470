// TFLSEEK, TFLERASE, TFLFIXF: positioning, deleting and naming plain files.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfpager.h"
#include "db/tfsys.h"
#include "os/file.h"

namespace {
constexpr size_t TF_FIXF_SIZE = 64;  // formed names: at most 63 characters
}

int32_t TFLSEEK(int fd, int32_t offset, int origin) {
  if (fd < 0 || (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)) {
    TfErr = TFE_LSEEK;
    return -1;
  }
  // The file's end as the kernel knows it includes what is held back.
  if (!tfPager().flush(fd)) return -1;
  int64_t target;
  if (origin == SEEK_SET) {
    target = offset;
  } else if (origin == SEEK_CUR && TFLPOSGET(fd) >= 0) {
    target = TFLPOSGET(fd) + offset;
  } else {
    target = os::seek(fd, offset, origin);
  }
  if (target < 0 || target > INT32_MAX) {
    tfPager().fail(TFE_LSEEK);
    TfErr = TFE_LSEEK;
    return -1;
  }
  TFLPOSSET(fd, target);
  return static_cast<int32_t>(target);
}

int16_t TFLERASE(const char* name) {
  if (!name) return -1;
  // A removal by name, which os/ does not count: its counters are raised as
  // atomics, and the import's readers raise them beside this thread.
  return os::unlink(name) ? 0 : -1;
}

std::string TFLFIXF(const char* base, const char* ext) {
  if (!base) base = "";
  if (!ext) ext = "";
  size_t extLen = strnlen(ext, TF_FIXF_SIZE - 2);
  size_t room = TF_FIXF_SIZE - 2 - extLen;  // for the base: leave ".", ext, NUL
  const char* dot = strchr(base, '.');
  size_t baseLen = dot ? static_cast<size_t>(dot - base) : strlen(base);
  if (baseLen > room) baseLen = room;
  std::string name(base, baseLen);
  name += '.';
  name.append(ext, extLen);
  return name;
}
