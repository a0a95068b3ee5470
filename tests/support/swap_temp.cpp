// Preloaded into an export under test: plays the other local user of a
// shared bulletin directory at the worst moment, deterministically. When
// the program makes a hidden file (a name beginning with ".") with O_EXCL
// whose name contains KV_SWAP_NAME (KV_SWAP_AT=create), or just before it
// renames such a file (KV_SWAP_AT=rename), the shell command KV_SWAP_CMD
// runs with the file's path as its one argument, and the program goes on
// when it has finished. The command itself runs without this library.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Plain pointers: set by the constructor below, which may run before the
// library's C++ objects are made.
const char* at = "";
const char* match = "";
const char* command = "";

__attribute__((constructor)) void setUp() {
  if (const char* v = std::getenv("KV_SWAP_AT")) at = v;
  if (const char* v = std::getenv("KV_SWAP_NAME")) match = v;
  if (const char* v = std::getenv("KV_SWAP_CMD")) command = v;
  ::unsetenv("LD_PRELOAD");
}

bool atIs(const char* moment) { return std::strcmp(at, moment) == 0; }

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

std::string pathAt(int dirFd, const char* name) {
  if (name[0] == '/' || dirFd == AT_FDCWD) return name;
  char link[64], dir[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
  const ssize_t n = ::readlink(link, dir, sizeof dir - 1);
  if (n <= 0) return name;
  return std::string(dir, static_cast<size_t>(n)) + "/" + name;
}

bool wanted(const char* name) {
  if (!*match || !*command) return false;
  const char* base = std::strrchr(name, '/');
  base = base ? base + 1 : name;
  return base[0] == '.' && std::strstr(base, match) != nullptr;
}

void play(const std::string& path) {
  const std::string line = std::string(command) + " '" + path + "'";
  if (std::system(line.c_str()) != 0) std::fprintf(stderr, "swap_temp: %s failed\n", line.c_str());
}

void afterOpen(int fd, int dirFd, const char* name, int flags) {
  if (fd >= 0 && atIs("create") && (flags & O_CREAT) && (flags & O_EXCL) && wanted(name))
    play(pathAt(dirFd, name));
}

}  // namespace

extern "C" {

int open(const char* name, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & O_CREAT) ? va_arg(ap, mode_t) : 0;
  va_end(ap);
  const int fd = real(name, flags, mode);
  afterOpen(fd, AT_FDCWD, name, flags);
  return fd;
}

int open64(const char* name, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & O_CREAT) ? va_arg(ap, mode_t) : 0;
  va_end(ap);
  const int fd = real(name, flags, mode);
  afterOpen(fd, AT_FDCWD, name, flags);
  return fd;
}

int openat(int dirFd, const char* name, int flags, ...) {
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & O_CREAT) ? va_arg(ap, mode_t) : 0;
  va_end(ap);
  const int fd = real(dirFd, name, flags, mode);
  afterOpen(fd, dirFd, name, flags);
  return fd;
}

int openat64(int dirFd, const char* name, int flags, ...) {
  static auto real = next<int (*)(int, const char*, int, ...)>("openat64");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & O_CREAT) ? va_arg(ap, mode_t) : 0;
  va_end(ap);
  const int fd = real(dirFd, name, flags, mode);
  afterOpen(fd, dirFd, name, flags);
  return fd;
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if (atIs("rename") && wanted(from)) play(from);
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  if (atIs("rename") && wanted(from)) play(pathAt(fromDir, from));
  return real(fromDir, from, toDir, to);
}

}  // extern "C"
