// Steps shared by the index operations (db/tfnadd.cpp, tfndel.cpp,
// tfnfind.cpp): keys in and out, pair order, the walk position after a
// change or a failure, and the largest pair under a subtree.
// Internal to the database layer. File layout and invariants: db/tfnode.h.
//
// The walk position is the path of (block, entry position) from level 0 down
// to posLevel, with the marks before-first and after-last on level 0. After a
// removal the position stands between two entries ("between"): at posLevel it
// names the entry after the removed one, so that a next step returns that
// entry and a previous step the one before it.
#pragma once

#include <cstdint>

#include "db/tfnode.h"
#include "db/tfslot.h"

// The caller's key in key-length bytes into out (TF_ENTRY_MAX bytes). A
// character key ends at its first NUL (zero bytes after it), so a short text
// is never read past its end.
void tfKeyIn(const TfIndexState& s, const char* key, char* out);

// The key of entry e to the caller, NUL-terminated when nul.
void tfKeyOut(const TfIndexState& s, const uint8_t* e, char* key, bool nul);

// Order of (key, record number) pairs, the stored one first.
std::strong_ordering tfPairCmp(const TfIndexState& s, const uint8_t* e, const char* key,
                               int32_t recno);

// Sets TfErr to code; -1.
int16_t tfFailWith(int16_t code);

// Whether a level above lvl holds block.
bool tfHeldAbove(const TfIndexState& s, int32_t block, int lvl);

// Forgets the levels below lvl that hold block: a new node takes a block
// that only an abandoned node held.
void tfDropBelow(TfIndexState& s, int32_t block, int lvl);

// Record number and key of the largest leaf entry under block, following
// the rightmost children (the last entry's key of an inner node may be
// stale), into bytes 4.. of out. Cached nodes are used where held.
bool tfLargestUnder(TfIndexState& s, int32_t block, uint8_t* out);

// A change or a find starts: the walk marks go.
void tfStartChange(TfIndexState& s);

// After a call that failed without changing anything: the walk starts again
// from the first entry, and changes that earlier calls left in the cache
// stay there (dropping them would lose keys already added or removed). -1.
int32_t tfFailKept(TfIndexState& s);

// After a call that failed half-way through a change: the whole cache goes,
// so that the half-done change never reaches the file. -1, TfErr kept.
int32_t tfFailDropped(int16_t hdl);
