// A table file read straight from its bytes (layout in db/tftable.h), so
// that a table whose header no longer agrees with its length can still be
// looked at record by record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "kvcheck/data_file.h"

namespace kvc {

struct TableField {
  std::string name;
  char type = 0;
  int width = 0;
  int offset = 0;  // within the record, after the flag byte
};

struct TableScan {
  bool usable = false;        // header and fields make sense: records can be read
  uint8_t version = 0;
  int32_t count = 0;          // record count of the header
  int32_t held = 0;           // complete records the file holds, at most count
  uint16_t hdrLen = 0, recLen = 0;
  std::vector<TableField> fields;
  const uint8_t* data = nullptr;

  // Record r (1..held) with its flag byte.
  const uint8_t* record(int32_t r) const {
    return data + hdrLen + static_cast<std::size_t>(r - 1) * recLen;
  }
  // Live records carry a blank flag; the layer takes anything else as deleted.
  bool live(int32_t r) const { return record(r)[0] == ' '; }
  // The field of that name (letter case ignored), or nullptr.
  const TableField* field(const char* name) const;
};

// How long a table's header says its file is (header, records, end mark
// left out), for READDATAFILE.
uint64_t TABLEEXTENT(const std::vector<uint8_t>& head);

// Reads the header and field descriptors of `file` (which must be readable)
// and adds a finding, prefixed with the file's name, for each way its header
// disagrees with its length.

TableScan SCANTABLE(const DataFile& file, std::vector<std::string>& findings);

// True when the table has exactly these fields (names without regard to
// case, types and widths); otherwise adds a finding saying what differs.
bool LAYOUTIS(const TableScan& t, const std::string& file, const TvarT* fields, int n,
              const char* what, std::vector<std::string>& findings);

}  // namespace kvc
