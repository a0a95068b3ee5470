// Index files: the B-tree of 512-byte blocks and the path that works on them.
// Internal to the database layer.
//
// File layout. Block n is bytes 512*n .. 512*n+511. All 32-bit numbers are
// stored least significant byte first (TFLNG2IEEE / TFIEEE2LNG).
//
//   Header, block 0:
//     0   4  root block                     12  2  key length (low byte used)
//     4   4  next free block                14  2  max entries: 504 / entry size
//     8   4  zero                           16  2  key type: 0 character, 1 numeric
//    18   2  entry size: key length + 9     20  3  zero
//    23   1  1 when created with unique 0, 0 when created with unique 1
//    24 129  key expression, NUL-terminated (reference only)
//   153 359  zero
//
//   Node, any other block:
//     0   4  number of keys (only byte 0 is read)
//     4  ..  entries of entry size each, in key order; the rest is unused
//
//   Entry:
//     0   4  child block, 0 in a leaf
//     4   4  record number
//     8  kl  key bytes
//  8+kl   1  zero
//
// Tree invariants, numbered as the walk of db/tfnwalk.h reports them (TFICHECK
// names the first broken, kvcheck tells every fault).
//  I1 Counts. No node holds more than the header's maximum entries (the
//     last entry of an inner node included); only the root may be empty.
//  I2 Kinds. A node is inner when its first entry names a child: then every
//     entry names one; no entry of a leaf does (child 0).
//  I3 Order. The leaf entries, walked left to right, go up strictly by key
//     (signed bytes over the whole key length, or as doubles) and, among
//     equal keys, by record number: the same pair is stored once.
//  I4 Carried pairs. In an inner node with k keys (k + 1 entries), entry
//     i <= k carries a (key, record number) pair that no pair of its child's
//     subtree is above, and that every pair of the later subtrees is above.
//     The last entry names the rightmost child; its key is never compared
//     (it may be stale).
//  I5 Blocks. Every child block lies between 1 and the next free block and
//     is reached once: no block twice, no cycle, at most 32 levels.
// Rules the code keeps beside them:
// - A node is read and changed as stored: tfCount gives its entries (an
//   inner node's keys and its last entry), tfSetCount stores them back as
//   keys once the entries are in place.
// - Nodes are never merged, so leaves may sit at different depths after
//   removals; blocks of removed nodes are abandoned until the whole index
//   becomes empty (root 1, next free 2 again).
// - The path holds one node per level, level 0 the root, 32 levels. A level
//   names its block and works on the pager's page of it, pinned while held
//   (never evicted, never moved): there is no copy of its own. A block is
//   held by at most one level (a deeper level's page is taken over when a
//   removal has shortened the path), and never by a level above the one it
//   is loaded into. A changed node reaches the pager, and outside a session
//   the file, when its level loads another block (after the changed nodes
//   of the deeper levels: children before parents), at flush and at close;
//   abandoned nodes are never written again, and when the index becomes
//   empty every level but the root is dropped, since the blocks are handed
//   out anew from 2.
// - A change a level has not handed on is given up when the level lets go
//   of the page (a failed call, an abandoned node): the page goes, to be
//   read again from the file, or, where the file does not have it (a page
//   changed or held in a session), the image taken before the first change
//   (tfTouch) is put back. So a level calls tfTouch before it changes a
//   byte, and lets go of a block before a new node is written over it.
// - The header is written last, at close or commit, and only when every
//   changed node reached the file: it never names a root or free block that
//   was not written.
//
// Blocks. The blocks are pages of the pager's one page cache
// (db/tfpager.h), so that a path read once costs no system call again and
// every handle of the file sees the same block (a change not yet handed on
// included). What the levels hand on is written from the page itself:
// outside a session straight on to the file, in the order above; inside a
// session it waits until TFIFLUSH, TFICLOSE, the commit or eviction writes
// it (P9 there). A rollback drops it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "db/tfpager.h"
#include "db/tfslot.h"

constexpr int TF_NODE_HDR = 4;     // count bytes before the first entry
constexpr int TF_MAXKEY = 100;     // longest character key
constexpr int TF_ENTRY_MAX = TF_MAXKEY + 9;

// Entry i (from 1) of a node with entries of size es.
inline uint8_t* tfEntry(uint8_t* node, int es, int i) { return node + TF_NODE_HDR + (i - 1) * es; }
inline const uint8_t* tfEntry(const uint8_t* node, int es, int i) {
  return node + TF_NODE_HDR + (i - 1) * es;
}

// TFIEEE2LNG in line: every walk step reads one of these.
inline int32_t tfLong(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}
inline int32_t tfChild(const uint8_t* e) { return tfLong(e); }
inline int32_t tfRecno(const uint8_t* e) { return tfLong(e + 4); }
inline const char* tfKey(const uint8_t* e) { return reinterpret_cast<const char*>(e + 8); }
inline void tfSetChild(uint8_t* e, int32_t b) { TFLNG2IEEE(b, e); }

// A node with keys whose first entry names a child.
inline bool tfInner(const uint8_t* node) {
  return node[0] > 0 && tfChild(node + TF_NODE_HDR) != 0;
}

// Number of entries of a node as stored: its keys, and the last entry of an
// inner node too.
inline int tfCount(const uint8_t* node) { return node[0] + (tfInner(node) ? 1 : 0); }
// Stores n entries, the node's entries in place: an inner node keeps n - 1
// keys (with one entry none: such a node is never read again).
inline void tfSetCount(uint8_t* node, int n) {
  const bool inner = n > 0 && tfChild(node + TF_NODE_HDR) != 0;
  node[0] = static_cast<uint8_t>(inner ? n - 1 : n);
  node[1] = node[2] = node[3] = 0;
}

// Highest block number whose byte offset still fits a 32-bit position.
constexpr int32_t TF_LASTBLOCK = INT32_MAX / TF_BLOCK - 1;

// Block transfers (TfNodeReads, TfNodeWrites) and the cache's size
// (TfIndexCacheBlocks): db/tfpager.h.

// Reads one block, from the cache when held; writes count blocks from block
// on. False on failure or a short transfer; TfErr is left as the file layer
// set it.
bool tfReadBlocks(TfIndexState& s, int32_t block, uint8_t* buf);
bool tfWriteBlocks(TfIndexState& s, int32_t block, const uint8_t* buf, int count);

// Writes the changed blocks of the index's file, in block order, contiguous
// ones in one transfer; false when one cannot be written (TfErr as the file
// layer set it).
bool tfCacheFlush(TfIndexState& s);
// Forgets every cached block, written or not.
void tfCacheDrop(TfIndexState& s);

// False when a node is malformed (more entries than the header allows).
bool tfNodeFits(const TfIndexState& s, const uint8_t* node);

// Before a level changes its page in place: keeps the image a change given
// up puts back, where the pager needs one. False when there is no memory for
// it (nothing changed yet).
bool tfTouch(TfLevel& l);
// Hands a level's page to the pager (its write: straight to the file outside
// a session). False when it cannot be written.
bool tfHand(TfIndexState& s, TfLevel& l);

// Hands the changed nodes of the levels below lvl, deepest first, so that a
// parent on disk never names a child (or a split half) only a level has;
// false when one cannot be written.
bool tfWriteBelow(TfIndexState& s, int lvl);

// Forgets one level without writing it: a change not handed on is given up.
void tfDropLevel(TfLevel& l);
// Lets go of a level's page as tfDropLevel does, keeping its walk fields.
void tfLetGo(TfLevel& l);

// Key comparison of the index's own type.
inline std::strong_ordering tfKeyCmp(int keyType, int keyLen, const char* stored,
                                     const char* given) {
  return keyType ? TFNCMP(stored, given) : TFCCMP(stored, given, keyLen);
}
inline std::strong_ordering tfKeyCmp(const TfIndexState& s, const char* stored,
                                     const char* given) {
  return tfKeyCmp(s.keyType, s.keyLen, stored, given);
}
