// The handle slot table TfFile, shared by tables, memo files and indexes.
// Internal to the database layer. Each slot holds the state of its kind
// only: a table's code reaches it through TFTABLE and never sees an index's
// fields.
//
// Slots 1..14 are handed out; slot 0 is never used. A handle outside 1..14
// (such as -1 from a failed open) is a slot that is not open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "db/tfile.h"

enum TfKind : uint8_t { TF_FREE = 0, TF_TABLE = 1, TF_MEMO = 2, TF_INDEX = 3 };

constexpr int TF_SLOTS = 15;      // slot 0 unused
constexpr int TF_NAMELEN = 64;    // file name as opened, up to 63 characters
constexpr int TF_LEVELS = 32;     // deepest index tree
constexpr int TF_BLOCK = 512;     // memo and index block size

struct TfField {       // one entry of a table's field table
  char name[11];
  char type;
  uint8_t width;
  uint8_t decimals;
};

struct TfLevel {       // one level of an index's path
  int32_t block = 0;           // block held (0: none)
  int32_t entry = -1;          // the pager's page of the block, pinned while loaded
  uint8_t* node = nullptr;     // that page's 512 bytes, worked on in place
  // The page as the pager had it before this level changed it, kept only
  // while the pager could not read that back from the file (a session's
  // changed or held page): what a change given up puts back.
  std::unique_ptr<uint8_t[]> undo;
  int16_t pos = 0;             // entry position within the node, from 1
  bool loaded = false;
  bool changed = false;        // to be handed to the pager (children first)
  bool touched = false;        // the bytes differ from what the pager was given
  bool hasUndo = false;        // undo holds the image
  bool beforeFirst = false;    // walk marks, level 0 only
  bool afterLast = false;
};

// What a slot of any kind holds: its file.
struct TfSlotFile {
  char name[TF_NAMELEN] = {};
  int fd = -1;
  uint64_t fileDev = 0, fileIno = 0;  // identity of the file, for other handles of it

  // The file as this process last left it (size, change times), so that a
  // session can tell whether another program has changed it since.
  int64_t seenSize = -1;
  int64_t seenMtime = 0;
  int64_t seenCtime = 0;
};

struct TfTableState : TfSlotFile {
  bool changed = false;        // set by write, append, delete
  uint16_t hdrLen = 0;
  uint16_t recLen = 0;
  uint8_t month = 0, day = 0, year = 0;
  int16_t nFields = 0;
  int32_t recCount = 0;
  int32_t freeHead = 0;        // free-record list head, -1 for plain files
  int32_t extCount = 0;        // extension record count, -1 for plain files
  uint16_t extMark = 0;        // 255 for a plain dBASE III file
  std::vector<char> rec;       // record buffer, recLen + 1 bytes
  std::vector<TfField> fields;
  bool hasMemo = false;
  int16_t memo = -1;           // memo slot

  // Extended tables keep the free-record list and the extension record count.
  bool extended() const { return extMark != 255; }
};

struct TfMemoState : TfSlotFile {
  int32_t nextFreeOpen = 0;    // next free block as read at open
  int32_t nextFree = 0;        // present value
  int64_t memoEnd = -1;        // the file's length, as learned in session memoEndSession
  uint64_t memoEndSession = 0;
};

struct TfIndexState : TfSlotFile {
  int32_t rootOpen = 0, root = 0;
  int32_t freeBlockOpen = 0, freeBlock = 0;
  uint8_t keyType = 0;         // 0 character, 1 numeric
  uint8_t keyLen = 0;
  uint8_t entrySize = 0;
  uint8_t maxEntries = 0;
  uint8_t unique = 0;
  char expr[129] = {};
  TfLevel level[TF_LEVELS];
  int16_t curLevel = 0;        // level an operation is working on
  int16_t posLevel = 0;        // deepest level of the last position
  int16_t loadedLevel = 0;     // deepest level holding a loaded buffer
  bool between = false;        // walk position lies between two entries
};

// One handle slot: free, or the state of the one kind of file it holds. The
// alternatives are in TfKind's order, so that the index is the kind.
class TfSlot {
 public:
  TfKind kind() const { return static_cast<TfKind>(state_.index()); }
  template <class T> T* as() { return std::get_if<T>(&state_); }
  template <class T> const T* as() const { return std::get_if<T>(&state_); }
  // The file part of whatever the slot holds; nullptr when free.
  TfSlotFile* file() {
    return std::visit([](auto& v) -> TfSlotFile* {
      if constexpr (std::is_base_of_v<TfSlotFile, std::decay_t<decltype(v)>>) return &v;
      else return nullptr;
    }, state_);
  }
  // Claims the slot for a kind with a fresh state.
  template <class T> T& hold() { return state_.template emplace<T>(); }

 private:
  using State = std::variant<std::monostate, TfTableState, TfMemoState, TfIndexState>;
  static_assert(std::is_same_v<std::variant_alternative_t<TF_TABLE, State>, TfTableState> &&
                std::is_same_v<std::variant_alternative_t<TF_MEMO, State>, TfMemoState> &&
                std::is_same_v<std::variant_alternative_t<TF_INDEX, State>, TfIndexState>);
  State state_;
};

extern TfSlot TfFile[TF_SLOTS];

// Lowest free slot, or -1 when all 14 are taken.
int16_t TFGETFSTRUCT();
// Releases a slot: frees its buffers and marks it free.
void TFPUTFSTRUCT(int16_t hdl);
// The state of a handle when it is open with that kind, else nullptr.
TfTableState* TFTABLE(int16_t hdl);
TfMemoState* TFMEMO(int16_t hdl);
TfIndexState* TFINDEX(int16_t hdl);

// Copies a NUL-terminated text into a buffer of `size` bytes, cutting it
// to fit; the result is always NUL-terminated.
void TFCOPYTEXT(char* dst, const char* src, int size);
// memcpy kept out of line, for the record's fields and the index blocks:
// the compiler inlines a copy whose length it knows or can bound (a field is
// at most 255 bytes, a block 512) as `rep movsb`/`rep movsq`, whose start-up
// costs more than the C library's vector copy of so few bytes.
void tfCopyBytes(void* dst, const void* src, size_t n);

// Bring one slot's header up to date in its file (the writes a close would
// make; after them the slot has nothing left to store). 0, or the TfErr code
// of the close step that failed.
int16_t tfStoreTableHeader(TfTableState& s);
int16_t tfStoreMemoNext(TfMemoState& s);
int16_t tfStoreIndexHeader(TfIndexState& s);  // after TFIFLUSH

// Remembers the slot's file as it is now (db/tfslotsync.cpp).
void tfNoteSeen(TfSlotFile& s);
