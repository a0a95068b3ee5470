// The bulletins of one export are written under temporary names beside the
// ones they replace and take their place only when complete and on disk.
// A reader of a bulletin therefore finds the old file or the new one, never
// none or part of one, and a failed export leaves the old bulletins.
//
//   prepare   every name the export deletes is checked (a directory cannot
//             be replaced); each name the dialect writes gets an empty
//             temporary file ".<name>.<tag>" in the same directory. Two
//             names of one file share one temporary file.
//   commit    each temporary file that received bytes is synced and renamed
//             over its name; then the names that got nothing are removed
//             (the export rules delete them), and the directories synced.
//   discard   removes the temporary files; the old bulletins stay.
#pragma once

#include <string>
#include <vector>

class BulletinSwap {
 public:
  BulletinSwap() = default;
  // Discards what was not committed.
  ~BulletinSwap();
  BulletinSwap(const BulletinSwap&) = delete;
  BulletinSwap& operator=(const BulletinSwap&) = delete;

  // names: every bulletin name the export deletes; written: those of them it
  // writes (an empty name stands for no file). False when one cannot be
  // replaced or its temporary file cannot be made: failedName() names it and
  // cannotReplace() tells which of the two; nothing is left behind then.
  bool prepare(const std::vector<std::string>& names, const std::vector<std::string>& written);

  // The name to write instead of `name` (the name itself when it gets no
  // temporary file).
  std::string writeName(const std::string& name) const;
  // The bulletin name of a temporary file's name (the name itself otherwise).
  std::string finalName(const std::string& written) const;

  // False when a file could not be synced, renamed or removed (failedName());
  // the files renamed before stay in place.
  bool commit();
  void discard();

  // The bulletins commit put in place, in the order of `written`.
  const std::vector<std::string>& replaced() const { return replaced_; }
  const std::string& failedName() const { return failed_; }
  bool cannotReplace() const { return cannotReplace_; }

 private:
  struct Entry {
    std::string name;
    std::string temp;  // empty: nothing is written under this name
  };
  std::vector<Entry> entries_;
  std::vector<std::string> replaced_;
  std::string failed_;
  bool cannotReplace_ = false;
};
