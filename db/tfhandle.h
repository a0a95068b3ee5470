// The layer's C interface wrapped for its callers: owners of open handles
// that close them on every way out of a scope, typed record transfers, and
// what a walk or find result means. Nothing here changes what the layer
// stores or how its functions behave.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "db/tferr.h"
#include "db/tfile.h"

// An open table (TFDCLOSE) or index (TFICLOSE), closed when the owner goes;
// moved, never copied, so that one handle is closed once.
template <int16_t (*Close)(int16_t)>
class TfOwned {
 public:
  TfOwned() = default;
  explicit TfOwned(int16_t hdl) : hdl_(hdl) {}
  TfOwned(TfOwned&& o) noexcept : hdl_(std::exchange(o.hdl_, int16_t{-1})) {}
  TfOwned& operator=(TfOwned&& o) noexcept {
    if (this != &o) {
      close();
      hdl_ = std::exchange(o.hdl_, int16_t{-1});
    }
    return *this;
  }
  TfOwned(const TfOwned&) = delete;
  TfOwned& operator=(const TfOwned&) = delete;
  ~TfOwned() { close(); }

  int16_t get() const { return hdl_; }
  bool isOpen() const { return hdl_ >= 0; }
  // Closes now; the layer's result (0, or -1 with TfErr), 0 when not open.
  int16_t close() { return hdl_ >= 0 ? Close(std::exchange(hdl_, int16_t{-1})) : 0; }

 private:
  int16_t hdl_ = -1;
};

using TfTable = TfOwned<TFDCLOSE>;
using TfIndex = TfOwned<TFICLOSE>;

// Records go straight into the caller's structure, as TFREC2STRUCT lays it
// out: only a plain structure can take them. TFDHASLAYOUT checks the file.
template <class Rec>
constexpr bool kTfRecord = std::is_trivially_copyable_v<Rec> && std::is_standard_layout_v<Rec>;

// TFDREAD into rec: 0 live, 1 deleted, -1 failure.
template <class Rec>
int16_t TFDREADREC(int16_t hdl, int32_t recno, Rec& rec) {
  static_assert(kTfRecord<Rec>, "a record structure is plain data");
  return TFDREAD(hdl, recno, &rec);
}

// TFDWRITE from rec with `flag`: 0, or -1 with TfErr.
template <class Rec>
int16_t TFDWRITEREC(int16_t hdl, int32_t recno, const Rec& rec, TfRecFlag flag) {
  static_assert(kTfRecord<Rec>, "a record structure is plain data");
  return TFDWRITE(hdl, recno, &rec, flag);
}

// What a find or walk result says.
enum class TfWalk {
  Entry,   // a record number
  End,     // no entry there: an end of the index, an empty index, or no key at or after the one asked for
  Failed,  // the index could not be read (TfErr says why)
};

// The meaning of a result of TFIFINDKEY, TFIFIRST, TFINEXT, TFILAST or
// TFIPREV, with TfErr as that call left it.
inline TfWalk TFIWALK(int32_t result) {
  if (result > 0) return TfWalk::Entry;
  if (result == 0) return TfWalk::End;
  return TfErr == 0 || TfErr == TFE_IFIND_EMPTY || TfErr == TFE_IFIND_NONE ? TfWalk::End
                                                                           : TfWalk::Failed;
}
