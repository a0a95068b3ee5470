// The bulletins of one export are written under temporary names beside the
// ones they replace and take their place only when complete and on disk.
// A reader of a bulletin therefore finds the old file or the new one, never
// none or part of one, and a failed export leaves the old bulletins.
//
//   prepare   every name the export deletes is checked (a directory cannot
//             be replaced); two names the export writes that are one file
//             (one name, or links to one target) are refused before anything
//             is written. Each written name gets an empty temporary file
//             ".<name>.<tag>" in the same directory, made with O_EXCL and
//             kept open: the export writes and reads it through that
//             descriptor only, never by its name, so a link planted under
//             the name by someone who may write to the directory is never
//             written through.
//   commit    each temporary file that received bytes is synced and renamed
//             over its name (replacing a link there, not writing through
//             it), after checking that the name still holds the file the
//             export made; then the names that got nothing are removed (the
//             export rules delete them), and the directories synced.
//   discard   removes the temporary files; the old bulletins stay.
//
// The files of one export are replaced as a set. Inside a session (the
// export's) the set is recorded in the session's journal before the first
// rename, each old file kept under a backup name: killed anywhere before the
// session commits, the next start of any program puts the old set back with
// the table; after it, the new set stands whole. The backups are removed
// once the session has committed (dropBackups), and what killed exports
// left (their temporary files and backups, hidden names of this pattern
// beside the names the export writes) by the next export there.
//
// Names are looked up relative to a descriptor of their directory, opened
// once at prepare.
#pragma once

#include <string>
#include <vector>

#include "os/file.h"

class BulletinSwap {
 public:
  BulletinSwap() = default;
  // Discards what was not committed.
  ~BulletinSwap();
  BulletinSwap(const BulletinSwap&) = delete;
  BulletinSwap& operator=(const BulletinSwap&) = delete;

  // names: every bulletin name the export deletes; written: those of them it
  // writes (an empty name stands for no file). False when one cannot be
  // replaced, two written names are one file, or a temporary file cannot be
  // made: failedName() names it, cannotReplace() and sameAs() tell which;
  // nothing is left behind then.
  bool prepare(const std::vector<std::string>& names, const std::vector<std::string>& written);

  // The name of the temporary file that stands in for `name` (the name
  // itself when it gets none): for messages.
  std::string writeName(const std::string& name) const;
  // The descriptor of that temporary file, open for reading and writing;
  // -1 when `name` gets none. It stays the swap's.
  int writeFd(const std::string& name) const;
  // The bulletin name of a temporary file's name (the name itself otherwise).
  std::string finalName(const std::string& written) const;

  // False when a file could not be synced, renamed or removed, or a
  // temporary name no longer held the export's file (failedName()); the
  // files renamed before stay in place.
  bool commit();
  void discard();
  // Removes the backups of the old files once the session they were put in
  // place in has committed (commit leaves them for a rollback to use).
  static void dropBackups();

  // The bulletins commit put in place, in the order of `written`.
  const std::vector<std::string>& replaced() const { return replaced_; }
  const std::string& failedName() const { return failed_; }
  bool cannotReplace() const { return cannotReplace_; }
  // The written name that is the same file as failedName(); empty otherwise.
  const std::string& sameAs() const { return sameAs_; }
  // Why failedName() failed and what to do, for the batch run's message.
  const std::string& why() const { return why_; }

 private:
  struct Entry {
    std::string name;
    std::string base;  // the name within its directory
    int dirFd = -1;    // the directory's descriptor (shared: see dirs_)
    std::string temp;  // empty: nothing is written under this name
    os::Fd fd;         // the temporary file's
  };
  struct Dir {
    std::string path;
    os::Fd fd;
  };
  int dirFd(const std::string& path);
  void closeDirs();
  std::vector<Entry> entries_;
  std::vector<Dir> dirs_;
  std::vector<std::string> replaced_;
  std::string failed_;
  std::string sameAs_;
  std::string why_;
  bool cannotReplace_ = false;
};
