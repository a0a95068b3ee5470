#include "export/layouts/bulletin_swap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "db/tfsession.h"
#include "export/layouts/bulletin_file.h"
#include "os/file.h"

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
  return os::statAt(dirFd, base.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// What `base` leads to (links followed), or false.
bool targetStat(int dirFd, const std::string& base, struct stat& st) {
  ++BULLETINIO().syscalls;
  return os::statAt(dirFd, base.c_str(), st) == 0;
}

// A fresh empty file beside `base`, hidden from directory listings of the
// board software, open for reading and writing; none when none can be made.
os::Fd makeTemp(int dirFd, const std::string& base, std::string& tempBase) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "%ld-%u", static_cast<long>(::getpid()), ++serial);
    tempBase = "." + base + "." + tag;
    ++BULLETINIO().syscalls;
    // O_EXCL: a name planted in the way, a link among them, is never opened.
    os::Fd fd = os::openAt(dirFd, tempBase.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd) return fd;
    if (errno != EEXIST) break;
  }
  tempBase.clear();
  return os::Fd();
}

// A leftover of an export that was killed: ".<base>.<pid>-<n>" (a
// temporary file) or ".<base>.<pid>-b<n>" (a backup), of a process that is
// no longer running.
bool leftover(const std::string& entry, const std::string& base) {
  const std::string head = "." + base + ".";
  if (entry.size() <= head.size() || entry.compare(0, head.size(), head) != 0) return false;
  size_t at = head.size();
  long pid = 0;
  const size_t pidFrom = at;
  while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9' && at - pidFrom < 10)
    pid = pid * 10 + (entry[at++] - '0');
  if (at == pidFrom || at >= entry.size() || entry[at++] != '-') return false;
  if (at < entry.size() && entry[at] == 'b') ++at;
  const size_t serialFrom = at;
  while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9') ++at;
  if (at == serialFrom || at != entry.size()) return false;
  if (pid == static_cast<long>(::getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool syncFd(int fd) {
  BULLETINIO().syscalls += 1;
  return os::fullSync(fd);
}

}  // namespace

BulletinSwap::~BulletinSwap() { discard(); }

int BulletinSwap::dirFd(const std::string& path) {
  for (const Dir& d : dirs_)
    if (d.path == path) return d.fd.get();
  ++BULLETINIO().syscalls;
  os::Fd fd = os::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (!fd) return -1;
  const int kept = fd.get();
  dirs_.push_back({path, std::move(fd)});
  return kept;
}

void BulletinSwap::closeDirs() { dirs_.clear(); }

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
    entries_.push_back(std::move(entry));
  }
  // What killed exports left beside these names goes first. (Their set was
  // put back when the session began.)
  for (const Dir& d : dirs_) {
    os::Fd fd(::fcntl(d.fd.get(), F_DUPFD_CLOEXEC, 0));
    DIR* listing = fd ? ::fdopendir(fd.get()) : nullptr;
    if (!listing) continue;
    fd.release();  // the listing's now
    std::vector<std::string> gone;
    while (const dirent* de = ::readdir(listing)) {
      if (de->d_name[0] != '.') continue;
      for (const Entry& e : entries_)
        if (e.dirFd == d.fd.get() && leftover(de->d_name, e.base)) gone.push_back(de->d_name);
    }
    ::closedir(listing);
    for (const std::string& n : gone) {
      ++BULLETINIO().syscalls;
      os::unlinkAt(d.fd.get(), n.c_str());
    }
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
    if (os::stat(entries_[i].dirFd, di) != 0) di = {};
    const bool iExists = targetStat(entries_[i].dirFd, entries_[i].base, ti);
    for (size_t j = 0; j < i; ++j) {
      if (!writes(entries_[j])) continue;
      struct stat dj, tj;
      ++BULLETINIO().syscalls;
      if (os::stat(entries_[j].dirFd, dj) != 0) dj = {};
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
    if (!e.fd) {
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
    if (e.name == name) return e.fd.get();
  return -1;
}

std::string BulletinSwap::finalName(const std::string& written) const {
  for (const Entry& e : entries_)
    if (e.temp == written && !written.empty()) return e.name;
  return written;
}

namespace {

// The backups of sets whose session has not committed yet: removed by
// DROPBACKUPS once it has (a rollback has put them back by then).
std::vector<TfReplace>& pendingBackups() {
  static std::vector<TfReplace> pending;
  return pending;
}

void removeBackup(const TfReplace& r) {
  struct stat st;
  const std::string path = r.dir + "/" + r.backup;
  ++BULLETINIO().syscalls;
  if (os::statAt(AT_FDCWD, path.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 &&
      static_cast<uint64_t>(st.st_dev) == r.oldDev && static_cast<uint64_t>(st.st_ino) == r.oldIno)
    os::unlink(path.c_str());
}

std::string absoluteDir(const std::string& name) {
  std::string dir = dirOf(name);
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  return dir;
}

// A hidden name of the export's pattern beside `base` that is free now.
std::string freeName(int dirFd, const std::string& base) {
  static unsigned serial = 0;
  for (;;) {
    char tag[40];
    std::snprintf(tag, sizeof tag, "%ld-b%u", static_cast<long>(::getpid()), ++serial);
    const std::string name = "." + base + "." + tag;
    struct stat st;
    if (!entryStat(dirFd, name, st)) return name;
  }
}

}  // namespace

void BulletinSwap::dropBackups() {
  for (const TfReplace& r : pendingBackups()) removeBackup(r);
  pendingBackups().clear();
}

bool BulletinSwap::commit() {
  BulletinIo& io = BULLETINIO();
  replaced_.clear();
  std::vector<const Entry*> gone;  // names this export leaves without a file
  std::vector<Entry*> placing;     // temporary files with bytes, in order
  std::vector<struct stat> placed;
  for (Entry& e : entries_) {
    struct stat own {};
    ++io.syscalls;
    if (e.fd && os::stat(e.fd.get(), own) == 0 && own.st_size > 0) {
      // On the disk before anything is renamed, and still under the
      // temporary name: in a directory others may write to, it may have
      // been swapped for a link.
      struct stat now;
      if (!syncFd(e.fd.get())) {
        failed_ = e.name;
        why_ = std::strerror(errno);
        return false;
      }
      if (!entryStat(e.dirFd, baseOf(e.temp), now) || !sameInode(now, own)) {
        failed_ = e.name;
        why_ = kSwapped;
        return false;
      }
      placing.push_back(&e);
      placed.push_back(own);
    } else {
      gone.push_back(&e);
    }
  }
  // The set: each new file over its name, the old one kept under a backup
  // name until the session has committed; each name that gets nothing
  // moved to a backup name. A name of a file being put in place under
  // another name (the same name in another letter case, on such a file
  // system) is left; a link is only a name and goes.
  std::vector<TfReplace> plan;
  std::vector<int> planFd;  // the directory of each step
  std::vector<std::string> planName;
  for (size_t i = 0; i < placing.size(); ++i) {
    const Entry& e = *placing[i];
    TfReplace r;
    r.dir = absoluteDir(e.name);
    r.name = e.base;
    r.temp = baseOf(e.temp);
    r.newDev = static_cast<uint64_t>(placed[i].st_dev);
    r.newIno = static_cast<uint64_t>(placed[i].st_ino);
    struct stat old;
    if (entryStat(e.dirFd, e.base, old)) {
      r.hadOld = true;
      r.oldDev = static_cast<uint64_t>(old.st_dev);
      r.oldIno = static_cast<uint64_t>(old.st_ino);
    }
    r.backup = freeName(e.dirFd, e.base);
    plan.push_back(r);
    planFd.push_back(e.dirFd);
    planName.push_back(e.name);
  }
  for (const Entry* e : gone) {
    struct stat old;
    if (!entryStat(e->dirFd, e->base, old)) continue;
    if (std::any_of(placed.begin(), placed.end(),
                    [&](const struct stat& p) { return sameInode(p, old); }))
      continue;
    TfReplace r;
    r.dir = absoluteDir(e->name);
    r.name = e->base;
    r.hadOld = true;
    r.oldDev = static_cast<uint64_t>(old.st_dev);
    r.oldIno = static_cast<uint64_t>(old.st_ino);
    r.backup = freeName(e->dirFd, e->base);
    plan.push_back(r);
    planFd.push_back(e->dirFd);
    planName.push_back(e->name);
  }
  // Inside a session the set is recorded first: killed anywhere below, the
  // next program's start puts the old set back, and the session's commit
  // is the set's too.
  const bool journaled = TFSACTIVE();
  if (journaled && TFSREPLACES(plan.data(), plan.size()) != 0) {
    failed_ = planName.empty() ? std::string() : planName.front();
    why_ = "the journal KORVELAN.JNL cannot be written";
    return false;
  }
  bool ok = true;
  size_t done = 0;
  const auto fail = [&](const std::string& name, const std::string& why) {
    failed_ = name;
    why_ = why;
    ok = false;
  };
  for (; done < plan.size() && ok; ++done) {
    const TfReplace& r = plan[done];
    const int d = planFd[done];
    const std::string& name = planName[done];
    io.syscalls += 2;
    if (r.hadOld && r.temp.empty()) {
      // A name that gets nothing: its file moved aside.
      if (!os::renameAt(d, r.name.c_str(), d, r.backup.c_str())) {
        cannotReplace_ = true;
        fail(name, std::strerror(errno));
      }
      continue;
    }
    // The old file keeps a second name, readers finding it under its own
    // until the new one takes its place; without hard links it is moved.
    if (r.hadOld && !os::linkAt(d, r.name.c_str(), d, r.backup.c_str()) &&
        ((errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) ||
         !os::renameAt(d, r.name.c_str(), d, r.backup.c_str()))) {
      fail(name, std::strerror(errno));
      break;
    }
    if (r.temp.empty()) continue;
    if (!os::renameAt(d, r.temp.c_str(), d, r.name.c_str())) {
      fail(name, std::strerror(errno));
      break;
    }
    placing[done]->temp.clear();  // renamed: nothing to remove any more
    struct stat now;
    if (!entryStat(d, r.name, now) || !sameInode(now, placed[done])) {
      // Swapped in the moment between the look and the rename: what stands
      // there is not the export's.
      fail(name, kSwapped);
      break;
    }
    replaced_.push_back(placing[done]->name);
  }
  if (!ok) {
    // The set stands whole or not at all: the steps made are put back.
    for (size_t i = std::min(done + 1, plan.size()); i-- > 0;) TFSUNDOREPLACE(plan[i]);
    replaced_.clear();
  }
  std::vector<int> syncDirs(planFd);
  std::sort(syncDirs.begin(), syncDirs.end());
  syncDirs.erase(std::unique(syncDirs.begin(), syncDirs.end()), syncDirs.end());
  for (const int d : syncDirs) syncFd(d);
  if (ok) {
    for (const TfReplace& r : plan) {
      if (!r.hadOld) continue;
      if (journaled)
        pendingBackups().push_back(r);
      else
        removeBackup(r);
    }
  }
  discard();
  return ok;
}

void BulletinSwap::discard() {
  for (Entry& e : entries_) {
    if (!e.temp.empty()) {
      // Only the export's own file goes: a name swapped meanwhile is left.
      struct stat own, now;
      const std::string tempBase = baseOf(e.temp);
      if (e.fd && os::stat(e.fd.get(), own) == 0 && entryStat(e.dirFd, tempBase, now) &&
          sameInode(own, now)) {
        ++BULLETINIO().syscalls;
        os::unlinkAt(e.dirFd, tempBase.c_str());
      }
    }
    if (e.fd) {
      ++BULLETINIO().syscalls;
      e.fd.close();
    }
  }
  entries_.clear();
  closeDirs();
}
