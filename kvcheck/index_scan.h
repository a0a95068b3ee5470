// An index file judged from its bytes, read-only, by the layer's own walk
// of the tree (db/tfnwalk.h) in its every-finding form: each fault is told
// with its place, a damaged tree (a cycle of child blocks included) is
// reported instead of being followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/tfnwalk.h"
#include "kvcheck/data_file.h"

namespace kvc {

struct IndexEntry {
  std::string key;  // key-length bytes as stored
  int32_t recno = 0;
  int32_t block = 0;  // the leaf that holds it
};

struct IndexScan {
  bool usable = false;  // the header is sound: the tree was walked
  TfTreeShape header;   // what it says, as far as it could be read
  std::vector<IndexEntry> entries;  // leaf entries in walk order
  int32_t nodes = 0;                // nodes reached
  int minDepth = -1, maxDepth = -1;  // of the leaves holding entries, root 0
};

// Walks the index in `file` (readable) and adds a finding, prefixed with
// the file's name, for each fault of its header or tree: key order across
// the whole walk and against the keys the inner nodes carry, entry counts,
// leaf entries naming blocks and inner ones naming none, child blocks
// outside the file or at or past the next free block (not walked), blocks
// reached twice, empty nodes below the root, depth past the layer's levels.
// The same pair stored twice is left to the check against the table, which
// names the record.
IndexScan SCANINDEX(const DataFile& file, std::vector<std::string>& findings);

}  // namespace kvc
