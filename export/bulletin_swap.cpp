#include "export/bulletin_swap.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "export/bulletin_file.h"

namespace {

std::string dirOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string baseOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  BULLETINIO().syscalls += 2;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A fresh empty file beside `name`, hidden from directory listings of the
// board software; empty when none can be made.
std::string makeTemp(const std::string& name) {
  static unsigned serial = 0;
  const std::string dir = dirOf(name);
  const std::string prefix = (dir == "/" ? "/" : dir + "/") + "." + baseOf(name) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "%ld-%u", static_cast<long>(::getpid()), ++serial);
    const std::string temp = prefix + tag;
    ++BULLETINIO().syscalls;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      ++BULLETINIO().syscalls;
      return temp;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

bool syncPath(const std::string& path, int flags) {
  BulletinIo& io = BULLETINIO();
  ++io.syscalls;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  io.syscalls += 2;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

BulletinSwap::~BulletinSwap() { discard(); }

bool BulletinSwap::prepare(const std::vector<std::string>& names,
                           const std::vector<std::string>& written) {
  discard();
  failed_.clear();
  cannotReplace_ = false;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    struct stat st;
    ++BULLETINIO().syscalls;
    if (::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      failed_ = name;
      cannotReplace_ = true;
      return false;
    }
  }
  for (const std::string& name : names) {
    if (name.empty()) continue;
    const bool writes = std::find(written.begin(), written.end(), name) != written.end();
    Entry entry{name, {}};
    if (writes) {
      for (const Entry& e : entries_)
        if (!e.temp.empty() && sameFile(e.name, name)) entry.temp = e.temp;
      if (entry.temp.empty()) entry.temp = makeTemp(name);
      if (entry.temp.empty()) {
        failed_ = name;
        discard();
        return false;
      }
    }
    entries_.push_back(entry);
  }
  return true;
}

std::string BulletinSwap::writeName(const std::string& name) const {
  for (const Entry& e : entries_)
    if (e.name == name && !e.temp.empty()) return e.temp;
  return name;
}

std::string BulletinSwap::finalName(const std::string& written) const {
  for (const Entry& e : entries_)
    if (e.temp == written && !written.empty()) return e.name;
  return written;
}

bool BulletinSwap::commit() {
  BulletinIo& io = BULLETINIO();
  replaced_.clear();
  std::vector<std::string> gone;  // names this export leaves without a file
  std::vector<std::string> dirs;
  bool ok = true;
  std::vector<std::string> done;  // temporary files renamed already
  for (Entry& e : entries_) {
    if (!ok) break;
    if (std::find(done.begin(), done.end(), e.temp) != done.end()) {
      if (std::find(replaced_.begin(), replaced_.end(), e.name) == replaced_.end())
        replaced_.push_back(e.name);
      continue;
    }
    struct stat st;
    ++io.syscalls;
    const bool hasBytes = !e.temp.empty() && ::stat(e.temp.c_str(), &st) == 0 && st.st_size > 0;
    if (!hasBytes) {
      gone.push_back(e.name);
      continue;
    }
    ++io.syscalls;
    if (!syncPath(e.temp, O_RDONLY) || ::rename(e.temp.c_str(), e.name.c_str()) != 0) {
      failed_ = e.name;
      ok = false;
      break;
    }
    done.push_back(e.temp);
    replaced_.push_back(e.name);
    dirs.push_back(dirOf(e.name));
  }
  // A name of a file just put in place under another name (the same name,
  // another letter case on such a file system, a link) must not remove it.
  for (const std::string& name : gone) {
    if (!ok) break;
    if (std::any_of(replaced_.begin(), replaced_.end(),
                    [&](const std::string& r) { return sameFile(r, name); }))
      continue;
    if (!DELETEBULLETIN(name)) {
      failed_ = name;
      cannotReplace_ = true;
      ok = false;
    }
  }
  for (Entry& e : entries_)
    if (std::find(done.begin(), done.end(), e.temp) != done.end()) e.temp.clear();
  discard();
  std::sort(dirs.begin(), dirs.end());
  dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
  for (const std::string& d : dirs) syncPath(d, O_RDONLY | O_DIRECTORY);
  return ok;
}

void BulletinSwap::discard() {
  for (Entry& e : entries_) {
    if (e.temp.empty()) continue;
    ++BULLETINIO().syscalls;
    ::unlink(e.temp.c_str());
    for (Entry& other : entries_)
      if (&other != &e && other.temp == e.temp) other.temp.clear();
    e.temp.clear();
  }
  entries_.clear();
}
