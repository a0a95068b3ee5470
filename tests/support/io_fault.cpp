// Preloaded into a program under test: counts its file I/O calls (read and
// pread, write and pwrite on handles past the standard three, fsync,
// fdatasync, ftruncate, rename) and makes call number KV_FAULT_AT fail with
// the errno KV_FAULT_ERRNO (EIO by default), as a failing disk or a full
// device would; every other call goes through. With KV_FAULT_COUNT set to a
// file name it writes the number of calls made there at exit; with
// KV_FAULT_NOTE set to a file name it writes there which call failed, on
// which file ("fdatasync /tmp/x/NEWSTEXT.dbf").
//
// With KV_IO_LOG set to a file name and KV_IO_DIR to a directory it records
// every change to the plain files directly in that directory, in order, for
// the power-loss tests (tests/support/io_log.h reads the records back):
//   kind 1  'C' create    the name did not exist and was created empty
//   kind 1  'T' truncate  to `at` bytes (an open with O_TRUNC: 0)
//   kind 1  'W' write     `data` at `at`
//   kind 1  'S' sync      fsync or fdatasync of the file
//   kind 1  'D' dir sync  fsync of the directory itself
//   kind 1  'U' unlink    'R' rename to `name2`
// each as: kind, name length (4), name, name2 length (4), name2, at (8),
// data length (4), data; numbers least significant byte first.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <stdarg.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

long faultAt = -1;
int faultErrno = EIO;
std::atomic<long> calls{0};
const char* countFile = nullptr;
const char* noteFile = nullptr;

int logFd = -1;
// With a trailing '/'. A plain array: the constructor below may run before
// the library's C++ objects are made.
char logDir[4096];
std::mutex logLock;

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The name within the logged directory of an absolute or relative path, or
// "" for a file elsewhere.
std::string logged(const char* path) {
  if (logFd < 0 || !path) return "";
  std::string full = path;
  if (full.empty()) return "";
  if (full[0] != '/') {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return "";
    full = std::string(cwd) + "/" + full;
  }
  while (full.find("/./") != std::string::npos) full.erase(full.find("/./"), 2);
  const std::string dir = logDir;
  if (full + "/" == dir || full == dir) return ".";
  if (full.compare(0, dir.size(), dir) != 0) return "";
  std::string name = full.substr(dir.size());
  return name.find('/') == std::string::npos ? name : "";
}

std::string loggedFd(int fd) {
  if (logFd < 0 || fd < 0 || fd == logFd) return "";
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  return logged(path);
}

void put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void record(char kind, const std::string& name, const std::string& name2, int64_t at,
            const void* data, size_t len) {
  static auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
  std::string r(1, kind);
  put(r, name.size(), 4);
  r += name;
  put(r, name2.size(), 4);
  r += name2;
  put(r, static_cast<uint64_t>(at), 8);
  put(r, len, 4);
  if (len) r.append(static_cast<const char*>(data), len);
  const std::lock_guard<std::mutex> hold(logLock);
  for (size_t done = 0; done < r.size();) {
    const ssize_t n = realWrite(logFd, r.data() + done, r.size() - done);
    if (n <= 0) std::abort();  // a record lost would make every state a lie
    done += static_cast<size_t>(n);
  }
}

__attribute__((constructor)) void setUp() {
  if (const char* v = std::getenv("KV_FAULT_AT")) faultAt = std::atol(v);
  if (const char* v = std::getenv("KV_FAULT_ERRNO")) faultErrno = std::atoi(v);
  countFile = std::getenv("KV_FAULT_COUNT");
  noteFile = std::getenv("KV_FAULT_NOTE");
  const char* log = std::getenv("KV_IO_LOG");
  const char* dir = std::getenv("KV_IO_DIR");
  if (log && dir) {
    static auto realOpen = next<int (*)(const char*, int, ...)>("open");
    logFd = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    char real[4000];
    std::snprintf(logDir, sizeof logDir, "%s/", ::realpath(dir, real) ? real : dir);
  }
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

// A write at `at` of what the call returned, when it wrote any.
void recordWrite(int fd, int64_t at, const void* buf, ssize_t n) {
  if (logFd < 0 || n <= 0) return;
  const std::string name = loggedFd(fd);
  if (!name.empty() && name != ".") record('W', name, "", at, buf, static_cast<size_t>(n));
}

void recordSync(int fd) {
  if (logFd < 0) return;
  const std::string name = loggedFd(fd);
  if (!name.empty()) record(name == "." ? 'D' : 'S', name, "", 0, nullptr, 0);
}

template <typename Open>
int openRecorded(Open real, const char* path, int flags, mode_t mode) {
  const std::string name = logFd >= 0 && (flags & (O_CREAT | O_TRUNC)) ? logged(path) : "";
  struct stat st {};
  const bool existed = !name.empty() && ::stat(path, &st) == 0;
  const int fd = real(path, flags, mode);
  if (fd >= 0 && !name.empty() && name != ".") {
    if (!existed) record('C', name, "", 0, nullptr, 0);
    else if ((flags & O_TRUNC) && st.st_size > 0) record('T', name, "", 0, nullptr, 0);
  }
  return fd;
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
  if (logFd < 0 || fd <= 2) return real(fd, buf, n);
  const off_t at = ::lseek(fd, 0, (::fcntl(fd, F_GETFL) & O_APPEND) ? SEEK_END : SEEK_CUR);
  const ssize_t done = real(fd, buf, n);
  recordWrite(fd, at, buf, done);
  return done;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (faulted("pwrite", fd)) return -1;
  const ssize_t done = real(fd, buf, n, at);
  recordWrite(fd, at, buf, done);
  return done;
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  if (faulted("pwrite64", fd)) return -1;
  const ssize_t done = real(fd, buf, n, at);
  recordWrite(fd, at, buf, done);
  return done;
}

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  if (faulted("fsync", fd)) return -1;
  const int rc = real(fd);
  if (rc == 0) recordSync(fd);
  return rc;
}

int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  if (faulted("fdatasync", fd)) return -1;
  const int rc = real(fd);
  if (rc == 0) recordSync(fd);
  return rc;
}

int ftruncate(int fd, off_t len) {
  static auto real = next<int (*)(int, off_t)>("ftruncate");
  if (faulted("ftruncate", fd)) return -1;
  const int rc = real(fd, len);
  const std::string name = rc == 0 ? loggedFd(fd) : "";
  if (!name.empty() && name != ".") record('T', name, "", len, nullptr, 0);
  return rc;
}

int ftruncate64(int fd, off_t len) {
  static auto real = next<int (*)(int, off_t)>("ftruncate64");
  if (faulted("ftruncate64", fd)) return -1;
  const int rc = real(fd, len);
  const std::string name = rc == 0 ? loggedFd(fd) : "";
  if (!name.empty() && name != ".") record('T', name, "", len, nullptr, 0);
  return rc;
}

int truncate(const char* path, off_t len) {
  static auto real = next<int (*)(const char*, off_t)>("truncate");
  if (faulted("truncate")) return -1;
  const int rc = real(path, len);
  const std::string name = rc == 0 ? logged(path) : "";
  if (!name.empty() && name != ".") record('T', name, "", len, nullptr, 0);
  return rc;
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if (faulted("rename")) return -1;
  const int rc = real(from, to);
  const std::string a = rc == 0 ? logged(from) : "", b = rc == 0 ? logged(to) : "";
  if (!a.empty() && !b.empty()) record('R', a, b, 0, nullptr, 0);
  return rc;
}

int unlink(const char* path) {
  static auto real = next<int (*)(const char*)>("unlink");
  const int rc = real(path);
  const std::string name = rc == 0 ? logged(path) : "";
  if (!name.empty() && name != ".") record('U', name, "", 0, nullptr, 0);
  return rc;
}

int open(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return openRecorded(real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return openRecorded(real, path, flags, mode);
}

// os::open opens through openat(AT_FDCWD, ...): the same as open. A name
// relative to another directory is not one the log can place.
int openat(int dir, const char* path, int flags, ...) {
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  if (dir != AT_FDCWD && path[0] != '/') return real(dir, path, flags, mode);
  return openRecorded([](const char* p, int f, mode_t m) { return real(AT_FDCWD, p, f, m); },
                      path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  static auto real = next<int (*)(int, const char*, int, ...)>("openat64");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  if (dir != AT_FDCWD && path[0] != '/') return real(dir, path, flags, mode);
  return openRecorded([](const char* p, int f, mode_t m) { return real(AT_FDCWD, p, f, m); },
                      path, flags, mode);
}

}  // extern "C"
