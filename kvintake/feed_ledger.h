// NEWSFEED.IDS: the feed entries kvintake has stored, so that each entry is
// stored once, however often its feed is read again.
//
// A text file in the data directory, one line an entry, ended by CR LF:
//
//   <conference> <sequence number> <key>
//
// numbers in decimal, the key the entry's id (else its link) as the feed
// writes it (UTF-8), control characters replaced by blanks, at most
// kLedgerKeyMax bytes. Lines are only ever appended, through the database
// layer inside the import's session, so a line is there exactly when its
// item was committed: a run killed before its commit leaves neither. An
// entry whose key is in the file for its conference is passed over, also
// when the SysOp has deleted its item since (a feed that still lists it
// does not bring it back). Lines that do not read are passed over.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

inline constexpr const char* kLedgerName = "NEWSFEED.IDS";
inline constexpr size_t kLedgerKeyMax = 2000;

class FeedLedger {
 public:
  // Reads the file (inside the session); a missing file is an empty ledger.
  // False when it exists and cannot be read (errno says why).
  bool load();
  // The key as the ledger keeps it.
  static std::string keyOf(const std::string& key);
  bool has(int32_t conf, const std::string& key) const;
  // The sequence number stored with a key, for the message; 0 when none.
  int32_t seqOf(int32_t conf, const std::string& key) const;
  // Appends the line (creating the file when it is missing); false when it
  // cannot be written (TfErr).
  bool add(int32_t conf, int32_t seq, const std::string& key);
  // Closes the file; false when that failed.
  bool close();

 private:
  struct Line {
    int32_t conf;
    std::string key;
    int32_t seq;
    bool operator<(const Line& o) const {
      return conf != o.conf ? conf < o.conf : key < o.key;
    }
  };
  std::set<Line> lines_;
  int fd_ = -1;
  int32_t size_ = 0;
};
