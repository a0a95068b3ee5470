// Moving stored news files into the --done-dir directory.
#include "kvintake/done_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/file.h"

namespace {

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies from into a new file at to (mode and times of from), synced.
// 0, or the errno of the step that failed.
int copySynced(const char* from, const char* to) {
  const os::Fd in = os::open(from, O_RDONLY);
  if (!in) return errno;
  struct stat st;
  if (os::stat(in.get(), st) != 0) return errno;
  // O_TRUNC lets a temporary file left by a killed run be written over from its start. The mask
  // keeps the permission bits and drops the file type that st_mode also carries.
  os::Fd out = os::open(to, O_WRONLY | O_CREAT | O_TRUNC, st.st_mode & 07777);
  if (!out) return errno;
  int err = 0;
  char buf[65536];
  for (;;) {
    const ssize_t r = os::readSome(in.get(), buf, sizeof buf);
    if (r < 0) err = errno;
    if (r <= 0) break;
    if (os::writeAll(out.get(), buf, static_cast<size_t>(r)) != r) {
      err = errno;
      break;
    }
  }
  // The times go on after the last write, which would change the modification time again, and
  // before the sync, so that the sync covers them as well.
  if (err == 0) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);  // the times are a courtesy; the bytes are what counts
    if (!os::fullSync(out.get())) err = errno;
  }
  // Closed by hand, because a destructor could not report the failure. An earlier error is kept,
  // as it came first.
  if (out.close() != 0 && err == 0) err = errno;
  return err;
}

bool syncDir(const std::string& dir) {
  const os::Fd fd = os::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  return fd && os::syncDir(fd.get());
}

bool fail(const std::string& path, const std::string& dir, int error) {
  std::fprintf(stderr,
               "kvintake: cannot move %s into %s: %s; it stays, and the next run passes it over "
               "as stored\n",
               path.c_str(), dir.c_str(), std::strerror(error));
  return false;
}

}  // namespace

bool MOVEDONE(const std::string& path, const std::string& dir) {
  const std::string name = baseName(path);
  const std::string target = dir + "/" + name;
  if (os::rename(path.c_str(), target.c_str())) return true;
  struct stat st;
  // A missing dir makes rename fail with ENOENT as well, so a second look at path decides: only
  // when path itself is gone does this count as moved.
  if (errno == ENOENT && os::statAt(AT_FDCWD, path.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0 &&
      errno == ENOENT)
    return true;
  if (errno != EXDEV) return fail(path, dir, errno);

  const std::string temp = dir + "/." + name + ".kvmove";
  if (const int e = copySynced(path.c_str(), temp.c_str()); e != 0) {
    os::unlink(temp.c_str());
    return fail(path, dir, e);
  }
  // The directory is synced before path is removed; otherwise a crash could lose the new name
  // after the old one is gone. errno is saved first, because the unlink may overwrite it.
  if (!os::rename(temp.c_str(), target.c_str()) || !syncDir(dir)) {
    const int e = errno;
    os::unlink(temp.c_str());
    return fail(path, dir, e);
  }
  // ENOENT is no failure here: path is already gone, and the copy is in place.
  if (!os::unlink(path.c_str()) && errno != ENOENT) {
    std::fprintf(stderr,
                 "kvintake: %s was copied into %s but cannot be removed: %s; remove it by hand "
                 "(the next run passes it over as stored)\n",
                 path.c_str(), dir.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}
