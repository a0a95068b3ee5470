#include "export/bulletin_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

BulletinIo& BULLETINIO() {
  static BulletinIo io;
  return io;
}

BulletinFile::~BulletinFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ++BULLETINIO().syscalls;
  }
}

bool BulletinFile::open(const std::string& path) {
  if (fd_ >= 0) return false;
  text_.clear();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  ++BULLETINIO().syscalls;
  return fd_ >= 0;
}

bool BulletinFile::close() {
  if (fd_ < 0) return false;
  BulletinIo& io = BULLETINIO();
  const std::string& bytes = text_.bytes();
  bool ok = true;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    ++io.syscalls;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
    io.bytes += static_cast<uint64_t>(n);
  }
  if (::close(fd_) != 0) ok = false;
  ++io.syscalls;
  fd_ = -1;
  text_.clear();
  return ok;
}

bool DELETEBULLETIN(const std::string& path) {
  if (path.empty()) return true;  // a blank name names no file
  ++BULLETINIO().syscalls;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
