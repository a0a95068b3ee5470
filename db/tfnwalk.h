// The one walk of an index tree that judges it: every invariant I1-I5 of
// db/tfnode.h, node by node, each fault reported with its place. TFICHECK
// stops at the first report (db/tfncheck.cpp); kvcheck takes them all
// (kvcheck/index_scan.cpp). Internal to the database layer and its checker.
//
// Order of the walk: depth first, entries left to right. A block is judged
// before it is read (I5: below 1, at or past the next free block, on the
// path above, reached before, deeper than TF_LEVELS), then its count (I1),
// then its entries: a leaf's in turn (I2, I3, and I4 against the pair the
// entry before its subtree carries), an inner node's child by child (I2,
// the subtree, then I4 for the pair the entry carries). A block that fails
// a check before it is read is not read; a node whose count is broken is
// not looked into.
#pragma once

#include <cstdint>

#include "db/tfnode.h"

// What the index's header says.
struct TfTreeShape {
  int32_t root = 0;
  int32_t nextFree = 0;
  int keyLen = 0;
  int keyType = 0;  // 0 character, 1 numeric
  int maxEntries = 0;
  int entrySize = 0;
};

// Which rule a header breaks. A header this layer could have written has
// sizes that agree with each other and a root below the next free block;
// anything else would send the node code past its buffers.
enum class TfHeaderFault : uint8_t {
  None,
  Sizes,   // key length 1-100, type 0 or 1 (1 only with 8 bytes), entry size and maximum
  Blocks,  // root at least 1, next free block above it and a block a position can reach
};
// Reads the first TF_BLOCK bytes of an index into shape and judges them
// (TFIOPEN refuses, kvcheck names the rule).
TfHeaderFault tfTreeHeader(const uint8_t* header, TfTreeShape& shape);

// Where the walk gets its nodes: an open handle, a file's bytes.
class TfNodeSource {
 public:
  // Copies block into out (TF_BLOCK bytes) in its stored form, as the file
  // holds it or will once pending changes are written; false when the
  // source does not have it.
  virtual bool read(int32_t block, uint8_t* out) = 0;

 protected:
  ~TfNodeSource() = default;
};

struct TfTreePair {
  char key[TF_MAXKEY];  // key-length bytes as stored
  int32_t recno;
};

enum class TfTreeFault : uint8_t {
  TooMany,         // I1: count entries in block, more than maxEntries
  Empty,           // I1: block below the root has no entries
  LeafNamesChild,  // I2: entry of leaf block names block named
  InnerNamesNone,  // I2: entry of inner block names no block (by is that entry)
  OutOfOrder,      // I3: pair of block below other, the leaf pair before it
  SamePair,        // I3: pair of block is other, the leaf pair before it
  NotAbove,        // I4: pair of block, first after a subtree, not above other that by carries
  CarriedBelow,    // I4: entry of block carries pair, below other, the largest of its subtree
  NoNode,          // I5: by names named, below 1
  PastFree,        // I5: by names named, at or past the next free block
  Cycle,           // I5: by names named, which lies above it on the path
  Twice,           // I5: by names named, reached before from elsewhere
  TooDeep,         // I5: named, named by by, lies deeper than TF_LEVELS
  Unread,          // by names named, which the source does not have
};

struct TfTreeFinding {
  TfTreeFault fault{};
  int32_t block = 0;    // the node the fault lies in
  int entry = 0;        // its entry, from 1
  int count = 0;        // TooMany
  int32_t named = 0;    // the block an entry (or the header) names
  int32_t byBlock = 0;  // the entry that names it, or carries other; 0: the header
  int byEntry = 0;
  const TfTreePair* pair = nullptr;
  const TfTreePair* other = nullptr;
};

// The TFE_ICHECK_* code of the invariant a fault breaks.
int16_t tfTreeCode(TfTreeFault f);

class TfTreeVisitor {
 public:
  // A fault; false ends the walk.
  virtual bool found(const TfTreeFinding& f) = 0;
  // Every leaf entry in walk order, with its leaf and that leaf's depth
  // (root 0); an entry that breaks I2-I4 is given too, after its report.
  virtual void leafEntry(const TfTreePair&, int32_t /*block*/, int /*depth*/) {}
  // Every node read.
  virtual void reached(int32_t /*block*/, int /*depth*/) {}

 protected:
  ~TfTreeVisitor() = default;
};

// Walks the tree from shape.root; false when the visitor ended it.
bool tfWalkTree(const TfTreeShape& shape, TfNodeSource& source, TfTreeVisitor& visitor);
