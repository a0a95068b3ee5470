// Preloaded into a program under test: counts its file I/O calls (read and
// pread, write and pwrite on handles past the standard three, fsync,
// fdatasync, ftruncate, rename) and makes call number KV_FAULT_AT fail with
// the errno KV_FAULT_ERRNO (EIO by default), as a failing disk or a full
// device would; every other call goes through. With KV_FAULT_COUNT set to a
// file name it writes the number of calls made there at exit; with
// KV_FAULT_NOTE set to a file name it writes there which call failed, on
// which file ("fdatasync /tmp/x/NEWSTEXT.dbf").
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

long faultAt = -1;
int faultErrno = EIO;
std::atomic<long> calls{0};
const char* countFile = nullptr;
const char* noteFile = nullptr;

__attribute__((constructor)) void setUp() {
  if (const char* v = std::getenv("KV_FAULT_AT")) faultAt = std::atol(v);
  if (const char* v = std::getenv("KV_FAULT_ERRNO")) faultErrno = std::atoi(v);
  countFile = std::getenv("KV_FAULT_COUNT");
  noteFile = std::getenv("KV_FAULT_NOTE");
}

__attribute__((destructor)) void report() {
  if (!countFile) return;
  if (FILE* f = std::fopen(countFile, "w")) {
    std::fprintf(f, "%ld\n", calls.load());
    std::fclose(f);
  }
}

// True when this call is the one to fail.
bool faulted(const char* what, int fd = -1) {
  if (calls.fetch_add(1) + 1 != faultAt) return false;
  if (noteFile) {
    char link[64], path[512] = "";
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = fd >= 0 ? ::readlink(link, path, sizeof path - 1) : -1;
    path[n > 0 ? n : 0] = '\0';
    if (FILE* f = std::fopen(noteFile, "w")) {
      std::fprintf(f, "%s %s", what, path);
      std::fclose(f);
    }
  }
  errno = faultErrno;
  return true;
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buf, size_t n) {
  static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  if (fd > 2 && faulted("read", fd)) return -1;
  return real(fd, buf, n);
}

ssize_t pread(int fd, void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (faulted("pread", fd)) return -1;
  return real(fd, buf, n, at);
}

ssize_t pread64(int fd, void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
  if (faulted("pread64", fd)) return -1;
  return real(fd, buf, n, at);
}

ssize_t write(int fd, const void* buf, size_t n) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd > 2 && faulted("write", fd)) return -1;  // the program's own messages still go out
  return real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (faulted("pwrite", fd)) return -1;
  return real(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  if (faulted("pwrite64", fd)) return -1;
  return real(fd, buf, n, at);
}

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  if (faulted("fsync", fd)) return -1;
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  if (faulted("fdatasync", fd)) return -1;
  return real(fd);
}

int ftruncate(int fd, off_t len) {
  static auto real = next<int (*)(int, off_t)>("ftruncate");
  if (faulted("ftruncate", fd)) return -1;
  return real(fd, len);
}

int ftruncate64(int fd, off_t len) {
  static auto real = next<int (*)(int, off_t)>("ftruncate64");
  if (faulted("ftruncate64", fd)) return -1;
  return real(fd, len);
}

int truncate(const char* path, off_t len) {
  static auto real = next<int (*)(const char*, off_t)>("truncate");
  if (faulted("truncate")) return -1;
  return real(path, len);
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if (faulted("rename")) return -1;
  return real(from, to);
}

}  // extern "C"
