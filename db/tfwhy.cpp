/*
 * Turns a database error code into the file concerned, a reason and a remedy for the operator. The
 * code settles the kind of file and whether the failed step was writing; TFWHY then looks at the
 * file itself where that can explain the failure. A reason from the system gets its remedy by
 * errno, while a reason from the code's own damage text gets one by kind of file. TFWRITEPROBLEM
 * works without codes and tests a path by its directory, the file and the free space.
 */
#include "db/tfwhy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfjournal.h"
#include "db/tflkind.h"
#include "db/tflock.h"
#include "os/file.h"

namespace {

enum class Kind { Table, Memo, Index, Lock, Journal, Data };

// TFE_DOPEN_MEMO is tested before the ranges, so it gives the memo file whatever range its number
// lies in. Each range takes its lower bound and leaves out its upper one: 1899 is a memo code,
// 1900 an index code. A code that fits no test ends as Data.
Kind kindOf(int16_t err) {
  if (err == TFE_DOPEN_MEMO) return Kind::Memo;
  if (err >= 100 && err < 900) return Kind::Table;
  if (err >= 1400 && err < 1900) return Kind::Memo;
  if (err >= 1900 && err < 3100) return Kind::Index;
  if (err == TFE_SESSION_BUSY || err == TFE_SESSION_LOCKFILE) return Kind::Lock;
  if ((err >= TFE_JOURNAL_WRITE && err <= TFE_JOURNAL_UNDO) || err == TFE_JOURNAL_FOREIGN)
    return Kind::Journal;
  return Kind::Data;
}

// Steps that write: for them the file must be writable, not only readable.
bool writes(int16_t err) {
  // A code not listed here counts as reading: its file is tried read-only, the free space is not
  // looked at and a saved errno is ignored. A new code for a writing step must be added here.
  switch (err) {
    case TFE_DCREATE_ARGS: case TFE_DCLOSE_WRITEHDR: case TFE_DCLOSE_FILE:
    case TFE_DWRITE_IO: case TFE_LCREATE: case TFE_LWRITE_SEEK: case TFE_LWRITE:
    case TFE_MCREATE_CREATE: case TFE_MCREATE_OPEN: case TFE_MCLOSE_NEXT:
    case TFE_MWRITE_END: case TFE_MWRITE_SEEK: case TFE_MWRITE_BLOCK: case TFE_MWRITE_LAST:
    case TFE_ICREATE_CREATE: case TFE_ICREATE_OPEN: case TFE_ICREATE_HEADER:
    case TFE_ICREATE_ROOT: case TFE_ICLOSE_WRITE: case TFE_IFLUSH_WRITE:
    case TFE_IPUT_WRITENEW: case TFE_IPUT_WRITEOLD: case TFE_NODE_WRITE:
    case TFE_SESSION_LOCKFILE: case TFE_JOURNAL_WRITE: case TFE_JOURNAL_SYNC:
    case TFE_SESSION_SYNC:
      return true;
    default:
      return false;
  }
}

// What is wrong inside the file, when the system finds nothing wrong with it.
const char* damage(int16_t err) {
  // The texts continue a message that starts with the file's name and a colon. nullptr means the
  // code has no text of its own, and TFWHY falls back to a general one.
  switch (err) {
    case TFE_DOPEN_HEADER: case TFE_MOPEN_NEXT: case TFE_IOPEN_READ:
      return "its header cannot be read: the file is cut short or damaged";
    case TFE_DOPEN_VERSION: return "is not a dBASE III table";
    case TFE_DOPEN_FIELDS: case TFE_DOPEN_FIRSTDESC: case TFE_DOPEN_DESC:
      return "its fields are damaged or not this table's";
    case TFE_DOPEN_SHORT: return "is shorter than its record count says";
    case TFE_DOPEN_REC1: case TFE_DREAD_IO:
      return "a record cannot be read: the file is cut short or damaged";
    case TFE_MOPEN_SHORT: return "is shorter than its next free block says";
    case TFE_MREAD_IO: case TFE_MREAD_LONG: case TFE_MLEN_IO: case TFE_MLEN_LONG:
      return "a memo text cannot be read: the file is cut short or damaged";
    case TFE_NODE_READ: case TFE_IPUT_READ: case TFE_ICLOSE_READ: case TFE_ICHECK_READ:
      return "an index block cannot be read: the file is cut short or damaged";
    case TFE_ICHECK_COUNT: case TFE_ICHECK_KIND: case TFE_ICHECK_ORDER:
    case TFE_ICHECK_CARRIED: case TFE_ICHECK_BLOCKS:
      return "its tree is damaged";
    case TFE_SESSION_BUSY: return "is held by another program";
    case TFE_JOURNAL_READ: return "is left by a program that died and cannot be read";
    case TFE_JOURNAL_DAMAGED: return "is left by a program that died and is damaged";
    case TFE_JOURNAL_UNDO: return "holds a change that could not be rolled back";
    case TFE_JOURNAL_FOREIGN:
      return "is left by another user's program and names files in a directory that user "
             "does not own";
    case TFE_DOPEN_RECBUF: case TFE_NODE_MEMORY: case TFE_IPUT_SPLITMEM:
    case TFE_IPUT_ROOTMEM: case TFE_MREAD_MEM: case TFE_MLEN_MEM: case TFE_MWRITE_MEM:
    case TFE_MWRITE_FILLMEM:
      return "cannot be worked on: not enough memory";
    default:
      return nullptr;
  }
}

// The remedy of a reason the system gave (errno).
std::string systemRemedy(int e, Kind kind) {
  switch (e) {
    case ENOENT:
      // An index is built from its table, so a missing one needs no backup.
      if (kind == Kind::Index) return "run kvcheck --repair, which builds it from its table";
      return "name the board's data directory (-d DIR or KORVELAN_DIR), or restore the file "
             "from a backup";
    case EACCES: case EPERM:
      if (kind == Kind::Lock || kind == Kind::Journal)
        return "the data directory is not writable: give this user write permission on it";
      return "give this user read and write permission on it";
    case EROFS: return "the file system is read-only: use a writable data directory";
    case ENOSPC: case EDQUOT: return "free some space on the disk";
    case EISDIR: return "it must be a plain file: move it away";
    case EFBIG: return "the file has reached the size this user may write: raise the limit";
    default: return "check the disk and the file";
  }
}

std::string damageRemedy(Kind kind) {
  // Only the index can be rebuilt from another file; a table or memo file holds the data itself,
  // so its remedy ends with a backup.
  switch (kind) {
    case Kind::Index: return "run kvcheck --repair, which rebuilds the index from its table";
    case Kind::Table: case Kind::Memo:
      return "run kvcheck to see the damage, then restore the file from a backup";
    case Kind::Lock:
      return "wait until the other program (korvelan storing, kvintake, kvcheck) is done, "
             "then run this again";
    case Kind::Journal:
      return "run kvcheck; if the change still cannot be rolled back, restore the data files "
             "from a backup";
    case Kind::Data: break;
  }
  return "run kvcheck to see the damage";
}

// The system's reason the file cannot be used, setting *e; "" when the
// system finds nothing wrong (the file opens as the step needs it).
std::string systemReason(const std::string& name, bool forWrite, int* e) {
  *e = 0;
  // An empty result means no such file was found. No system call has failed then, so ENOENT is set
  // by hand below.
  const std::string found = TFLFINDNAME(name.c_str());
  struct stat st {};
  if (found.empty() || os::statAt(AT_FDCWD, found.c_str(), st) != 0) {
    *e = found.empty() ? ENOENT : errno;
    return std::strerror(*e);
  }
  if (S_ISDIR(st.st_mode)) {
    *e = EISDIR;
    return "is a directory, not a file";
  }
  // Pipes, devices and sockets share EISDIR with directories, because its remedy (a plain file is
  // needed) fits them too. Turning them away here also keeps the open below from waiting on a
  // pipe.
  if (!S_ISREG(st.st_mode)) {
    *e = EISDIR;
    return "is not a plain file";
  }
  // A real open finds more than the mode bits show, such as a read-only file system (EROFS) when
  // the step writes.
  if (!os::open(found.c_str(), forWrite ? O_RDWR : O_RDONLY)) {
    *e = errno;
    return std::strerror(*e);
  }
  // A full disk does not stop an existing file from being opened, so the free space is asked for
  // separately. A failing statvfs is passed over.
  if (forWrite) {
    struct statvfs vfs {};
    if (::statvfs(".", &vfs) == 0 && vfs.f_bavail == 0) {
      *e = ENOSPC;
      return std::strerror(ENOSPC);
    }
  }
  return {};
}

// The lock file is made when missing: it is the directory that must allow it.
std::string lockReason(int* e) {
  *e = 0;
  if (os::open(TF_LOCK_NAME, O_RDWR | O_CREAT, 0666)) return {};
  *e = errno;
  return std::strerror(*e);
}

// "out/NEWS" gives "out", "/NEWS" gives "/", and a bare "NEWS" gives ".", so the result can always
// be handed to stat.
std::string dirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Reasons are tried from the most exact to the most general: the file as it is now, the saved
// errno, the code's damage text, then a plain "cannot be read" or "cannot be written". As long as
// why.reason is empty no cause from the system is known; once one is found, e holds its errno for
// systemRemedy.
TfWhy TFWHY(int16_t err, const char* table, int sysErr) {
  const Kind kind = kindOf(err);
  const std::string base = table ? table : "";
  TfWhy why;
  switch (kind) {
    case Kind::Table: why.file = base.empty() ? "the table" : base + ".dbf"; break;
    case Kind::Memo: why.file = base.empty() ? "the memo file" : base + ".dbt"; break;
    case Kind::Index: why.file = base.empty() ? "the index" : base + ".ndx"; break;
    case Kind::Lock: why.file = TF_LOCK_NAME; break;
    case Kind::Journal: why.file = TF_JOURNAL_NAME; break;
    case Kind::Data:
      // A file of its own (KORVELAN.OPT) is named whole.
      why.file = base.find('.') != std::string::npos ? base : "the data files";
      break;
  }
  // Without a table name why.file is only a phrase such as "the index", and looking that up on the
  // disk would wrongly report a missing file.
  const bool named = kind == Kind::Lock || kind == Kind::Journal || !base.empty();
  int e = 0;
  // Only a lock file that failed to open is tried again. TFE_SESSION_BUSY skips this and gets its
  // reason from damage().
  if (kind == Kind::Lock && err == TFE_SESSION_LOCKFILE) {
    why.reason = lockReason(&e);
  } else if (named && kind != Kind::Lock && kind != Kind::Journal) {
    why.reason = systemReason(why.file, writes(err), &e);
  }
  // The saved errno counts only for writing steps and only when the look at the file found
  // nothing. For example, TFE_IPUT_WRITENEW with EFBIG on an index that opens normally gives the
  // remedy about the size limit.
  if (why.reason.empty() && writes(err) && sysErr != 0 && sysErr != ENOENT && sysErr != EINTR) {
    e = sysErr;
    why.reason = std::strerror(e);
  }
  // Stands before the general branches because damageRemedy would give this code the remedy of any
  // other journal failure, not the one that names the user to run as.
  if (err == TFE_JOURNAL_FOREIGN) {
    why.reason = damage(err);
    why.remedy = "run the program as the user who owns KORVELAN.JNL (ls -l shows it) to finish "
                 "the rollback, or restore the data files from a backup";
  } else if (!why.reason.empty()) {
    why.remedy = systemRemedy(e, kind);
  } else if (const char* d = damage(err)) {
    why.reason = d;
    why.remedy = damageRemedy(kind);
  } else {
    why.reason = writes(err) ? "cannot be written" : "cannot be read";
    why.remedy = writes(err) ? "check the free space on the disk and the permissions of the "
                               "data directory and its files"
                             : damageRemedy(kind);
  }
  // Added after all branches, so that every reason carries the code, whichever branch set it.
  why.reason += " (TFile Error " + std::to_string(err) + ")";
  return why;
}

std::string TFWHYTEXT(int16_t err, const char* table, int sysErr) {
  // A name refused for what it is: the refusal itself named the file.
  if (err == TFE_LKIND && !TFERRDETAIL().empty()) return TFERRDETAIL();
  const TfWhy why = TFWHY(err, table, sysErr);
  return why.file + ": " + why.reason + "; " + why.remedy;
}

// The first obstacle found is returned, from the directory inwards. Each errno is read straight
// after the call that set it, before another call can change it.
std::string TFWRITEPROBLEM(const std::string& path) {
  const std::string dir = dirOf(path);
  struct stat st {};
  if (os::statAt(AT_FDCWD, dir.c_str(), st) != 0)
    return "directory " + dir + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return dir + ": is not a directory";
  // Creating or replacing an entry needs both write and search permission on the directory.
  // AT_EACCESS asks for the effective user, the one file operations are checked against; the
  // default would be the real user.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return "directory " + dir + ": " + std::strerror(errno) + " (the directory is not writable)";
  // A file that does not exist yet is no problem here, since the directory has already been found
  // writable.
  if (os::statAt(AT_FDCWD, path.c_str(), st) == 0) {
    if (S_ISDIR(st.st_mode)) return path + ": is a directory, not a file";
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
      return path + ": " + std::strerror(errno);
  }
  struct statvfs vfs {};
  if (::statvfs(dir.c_str(), &vfs) == 0 && vfs.f_bavail == 0)
    return dir + ": " + std::strerror(ENOSPC);
  return {};
}
