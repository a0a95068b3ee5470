// Preloaded into a program under test: counts the calls that change files
// (write, pwrite, fsync, fdatasync, ftruncate, truncate, unlink, unlinkat,
// rename, renameat, linkat) and kills the process with SIGKILL just before call number KV_KILL_AFTER, as a
// power cut or `kill -9` would at that moment. With KV_KILL_COUNT set to a
// file name it only counts, and writes the total there at exit. With
// KV_KILL_SIGNAL=STOP it stops instead (SIGSTOP), each time from that call
// on, so that a test can act while the program holds what it holds then.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

long limit = -1;
int signal = SIGKILL;
long calls = 0;
const char* countFile = nullptr;

__attribute__((constructor)) void setUp() {
  if (const char* v = std::getenv("KV_KILL_AFTER")) limit = std::atol(v);
  countFile = std::getenv("KV_KILL_COUNT");
  if (const char* s = std::getenv("KV_KILL_SIGNAL"); s && std::string_view(s) == "STOP")
    signal = SIGSTOP;
}

__attribute__((destructor)) void report() {
  if (!countFile) return;
  if (FILE* f = std::fopen(countFile, "w")) {
    std::fprintf(f, "%ld\n", calls);
    std::fclose(f);
  }
}

void step() {
  ++calls;
  if (limit > 0 && calls == limit) ::kill(::getpid(), signal);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd > 2) step();  // the program's own messages are not file changes
  return real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  step();
  return real(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  step();
  return real(fd, buf, n, at);
}

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  step();
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  step();
  return real(fd);
}

int ftruncate(int fd, off_t len) {
  static auto real = next<int (*)(int, off_t)>("ftruncate");
  step();
  return real(fd, len);
}

int truncate(const char* path, off_t len) {
  static auto real = next<int (*)(const char*, off_t)>("truncate");
  step();
  return real(path, len);
}

int unlink(const char* path) {
  static auto real = next<int (*)(const char*)>("unlink");
  step();
  return real(path);
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  step();
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  step();
  return real(fromDir, from, toDir, to);
}

int unlinkat(int dir, const char* path, int flags) {
  static auto real = next<int (*)(int, const char*, int)>("unlinkat");
  step();
  return real(dir, path, flags);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  step();
  return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
