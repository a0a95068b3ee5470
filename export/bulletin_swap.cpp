#include "export/bulletin_swap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "export/bulletin_file.h"

namespace {

constexpr const char* kSwapped =
    "its temporary file was replaced by another program; let only the board write to the "
    "bulletin directory";

std::string dirOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string baseOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool sameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The entry `base` of `dirFd` itself (a link is not followed), or false.
bool entryStat(int dirFd, const std::string& base, struct stat& st) {
  ++BULLETINIO().syscalls;
  return ::fstatat(dirFd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// What `base` leads to (links followed), or false.
bool targetStat(int dirFd, const std::string& base, struct stat& st) {
  ++BULLETINIO().syscalls;
  return ::fstatat(dirFd, base.c_str(), &st, 0) == 0;
}

// A fresh empty file beside `base`, hidden from directory listings of the
// board software, open for reading and writing; -1 when none can be made.
int makeTemp(int dirFd, const std::string& base, std::string& tempBase) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "%ld-%u", static_cast<long>(::getpid()), ++serial);
    tempBase = "." + base + "." + tag;
    ++BULLETINIO().syscalls;
    // O_EXCL: a name planted in the way, a link among them, is never opened.
    const int fd = ::openat(dirFd, tempBase.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  tempBase.clear();
  return -1;
}

bool syncFd(int fd) {
  BULLETINIO().syscalls += 1;
  return ::fsync(fd) == 0;
}

}  // namespace

BulletinSwap::~BulletinSwap() { discard(); }

int BulletinSwap::dirFd(const std::string& path) {
  for (const Dir& d : dirs_)
    if (d.path == path) return d.fd;
  ++BULLETINIO().syscalls;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) dirs_.push_back({path, fd});
  return fd;
}

void BulletinSwap::closeDirs() {
  for (const Dir& d : dirs_) ::close(d.fd);
  dirs_.clear();
}

bool BulletinSwap::prepare(const std::vector<std::string>& names,
                           const std::vector<std::string>& written) {
  discard();
  failed_.clear();
  sameAs_.clear();
  why_.clear();
  cannotReplace_ = false;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    if (std::any_of(entries_.begin(), entries_.end(),
                    [&](const Entry& e) { return e.name == name; })) {
      // A name deleted twice is one entry; written twice, one file for two outputs.
      if (std::count(written.begin(), written.end(), name) < 2) continue;
      failed_ = sameAs_ = name;
      why_ = "it is the same file as " + sameAs_ +
             "; give the conference's bulletins the names of different files";
      cannotReplace_ = true;
      discard();
      return false;
    }
    Entry entry;
    entry.name = name;
    entry.base = baseOf(name);
    entry.dirFd = dirFd(dirOf(name));
    if (entry.dirFd < 0) {
      failed_ = name;
      why_ = std::strerror(errno);
      discard();
      return false;
    }
    struct stat st;
    if (entryStat(entry.dirFd, entry.base, st) && S_ISDIR(st.st_mode)) {
      failed_ = name;
      why_ = "a directory has that name";
      cannotReplace_ = true;
      discard();
      return false;
    }
    entries_.push_back(entry);
  }
  // Two written names of one file: one name in two spellings, or links to
  // one target. Writing both would leave one output holding the other.
  const auto writes = [&](const Entry& e) {
    return std::find(written.begin(), written.end(), e.name) != written.end();
  };
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!writes(entries_[i])) continue;
    struct stat di, ti;
    ++BULLETINIO().syscalls;
    if (::fstat(entries_[i].dirFd, &di) != 0) di = {};
    const bool iExists = targetStat(entries_[i].dirFd, entries_[i].base, ti);
    for (size_t j = 0; j < i; ++j) {
      if (!writes(entries_[j])) continue;
      struct stat dj, tj;
      ++BULLETINIO().syscalls;
      if (::fstat(entries_[j].dirFd, &dj) != 0) dj = {};
      const bool sameName = sameInode(di, dj) && entries_[i].base == entries_[j].base;
      if (sameName || (iExists && targetStat(entries_[j].dirFd, entries_[j].base, tj) &&
                       sameInode(ti, tj))) {
        failed_ = entries_[i].name;
        sameAs_ = entries_[j].name;
        why_ = "it is the same file as " + sameAs_ +
               "; give the conference's bulletins the names of different files";
        cannotReplace_ = true;
        discard();
        return false;
      }
    }
  }
  for (Entry& e : entries_) {
    if (!writes(e)) continue;
    std::string tempBase;
    e.fd = makeTemp(e.dirFd, e.base, tempBase);
    if (e.fd < 0) {
      failed_ = e.name;
      why_ = std::strerror(errno);
      discard();
      return false;
    }
    const std::string dir = dirOf(e.name);
    e.temp = (e.name.find('/') == std::string::npos ? "" : (dir == "/" ? "/" : dir + "/")) +
             tempBase;
  }
  return true;
}

std::string BulletinSwap::writeName(const std::string& name) const {
  for (const Entry& e : entries_)
    if (e.name == name && !e.temp.empty()) return e.temp;
  return name;
}

int BulletinSwap::writeFd(const std::string& name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return e.fd;
  return -1;
}

std::string BulletinSwap::finalName(const std::string& written) const {
  for (const Entry& e : entries_)
    if (e.temp == written && !written.empty()) return e.name;
  return written;
}

bool BulletinSwap::commit() {
  BulletinIo& io = BULLETINIO();
  replaced_.clear();
  std::vector<const Entry*> gone;  // names this export leaves without a file
  std::vector<struct stat> placed;  // the files put in place
  std::vector<int> syncDirs;
  bool ok = true;
  for (Entry& e : entries_) {
    if (!ok) break;
    struct stat own {};
    ++io.syscalls;
    const bool hasBytes = e.fd >= 0 && ::fstat(e.fd, &own) == 0 && own.st_size > 0;
    if (!hasBytes) {
      gone.push_back(&e);
      continue;
    }
    const std::string tempBase = baseOf(e.temp);
    // The temporary name must still hold the export's own file: in a
    // directory others may write to, it may have been swapped for a link.
    struct stat now;
    if (!syncFd(e.fd)) {
      failed_ = e.name;
      why_ = std::strerror(errno);
      ok = false;
      break;
    }
    if (!entryStat(e.dirFd, tempBase, now) || !sameInode(now, own)) {
      failed_ = e.name;
      why_ = kSwapped;
      ok = false;
      break;
    }
    ++io.syscalls;
    if (::renameat(e.dirFd, tempBase.c_str(), e.dirFd, e.base.c_str()) != 0) {
      failed_ = e.name;
      why_ = std::strerror(errno);
      ok = false;
      break;
    }
    e.temp.clear();  // renamed: nothing to remove any more
    if (!entryStat(e.dirFd, e.base, now) || !sameInode(now, own)) {
      // Swapped in the moment between the look and the rename: what stands
      // there is not the export's; the name goes rather than lead elsewhere.
      ++io.syscalls;
      ::unlinkat(e.dirFd, e.base.c_str(), 0);
      failed_ = e.name;
      why_ = kSwapped;
      ok = false;
      break;
    }
    placed.push_back(own);
    replaced_.push_back(e.name);
    syncDirs.push_back(e.dirFd);
  }
  // A name of a file just put in place under another name (the same name,
  // another letter case on such a file system) must not remove it; a link
  // to it is only a name and goes.
  for (const Entry* e : gone) {
    if (!ok) break;
    struct stat st;
    if (entryStat(e->dirFd, e->base, st) &&
        std::any_of(placed.begin(), placed.end(),
                    [&](const struct stat& p) { return sameInode(p, st); }))
      continue;
    ++io.syscalls;
    if (::unlinkat(e->dirFd, e->base.c_str(), 0) != 0 && errno != ENOENT) {
      failed_ = e->name;
      why_ = std::strerror(errno);
      cannotReplace_ = true;
      ok = false;
    }
    syncDirs.push_back(e->dirFd);
  }
  std::sort(syncDirs.begin(), syncDirs.end());
  syncDirs.erase(std::unique(syncDirs.begin(), syncDirs.end()), syncDirs.end());
  for (const int d : syncDirs) syncFd(d);
  discard();
  return ok;
}

void BulletinSwap::discard() {
  for (Entry& e : entries_) {
    if (!e.temp.empty()) {
      // Only the export's own file goes: a name swapped meanwhile is left.
      struct stat own, now;
      const std::string tempBase = baseOf(e.temp);
      if (e.fd >= 0 && ::fstat(e.fd, &own) == 0 && entryStat(e.dirFd, tempBase, now) &&
          sameInode(own, now)) {
        ++BULLETINIO().syscalls;
        ::unlinkat(e.dirFd, tempBase.c_str(), 0);
      }
    }
    if (e.fd >= 0) {
      ++BULLETINIO().syscalls;
      ::close(e.fd);
    }
  }
  entries_.clear();
  closeDirs();
}
