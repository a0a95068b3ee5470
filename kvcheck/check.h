// The checks of kvcheck over the two tables of a data directory (the
// current directory): the news table NEWSTEXT with its memo file and index,
// and the conference table KORVELAN with its index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/tfile.h"

namespace kvc {

// What one table with its index looks like to the programs.
struct ExpectedTable {
  const char* base;     // file base name
  const char* what;     // "news table"
  const TvarT* fields;  // the layout the programs create
  int nFields;
  int keyLen;
  const char* keyExpr;
  bool memo;            // has a memo file of texts
  // The index key of a record (flag byte first), in key-length bytes with
  // zeros after its end, exactly as the programs store it.
  std::string (*key)(const uint8_t* record, const std::vector<int>& offsets);
  std::vector<const char*> keyFields;  // fields whose offsets key() gets
  std::vector<const char*> numberFields;  // character fields holding numbers
};

const ExpectedTable& EXPECTEDNEWS();
const ExpectedTable& EXPECTEDCONF();

struct LiveKey {
  std::string key;
  int32_t recno;
};

// A number field to be stored right-justified: the bytes at `at` of the
// table file become `bytes`.
struct NumberFix {
  uint64_t at = 0;
  std::string bytes;
};

struct TableReport {
  const ExpectedTable* expected = nullptr;
  bool present = false;       // the table file exists
  bool rebuildable = false;   // its records can be read: an index can be built from them
  bool indexDamaged = false;  // some finding is the index's own
  int32_t records = 0;        // held by the file
  int32_t live = 0;
  int32_t keys = 0;
  std::vector<std::string> findings;  // one line each, file name first
  std::vector<LiveKey> liveKeys;      // what a rebuilt index holds, numbers fixed
  std::vector<NumberFix> numberFixes; // numbers not right-justified (the index is rebuilt too)
  std::string tableName;              // as found in the directory
};

// Checks one table of the current directory.
TableReport CHECKTABLE(const ExpectedTable& expected);

// The line that sums up a report: "no news table", or counts and whether
// it is sound.
std::string SUMMARY(const TableReport& r);

}  // namespace kvc
