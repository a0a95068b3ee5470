// The walk of db/tfnwalk.h. Pairs are checked globally left to right (each
// leaf pair above the one before it) and each carried pair locally: not below
// the last pair of its own subtree, below the first pair after it. Together
// these give every bound of I4 that the ancestors pass down, without
// carrying them along, and tell each fault once, where it is.
#include "db/tfnwalk.h"

#include <compare>
#include <cstring>
#include <vector>

#include "db/tferr.h"

int16_t tfTreeCode(TfTreeFault f) {
  switch (f) {
    case TfTreeFault::TooMany:
    case TfTreeFault::Empty: return TFE_ICHECK_COUNT;
    case TfTreeFault::LeafNamesChild:
    case TfTreeFault::InnerNamesNone: return TFE_ICHECK_KIND;
    case TfTreeFault::OutOfOrder:
    case TfTreeFault::SamePair: return TFE_ICHECK_ORDER;
    case TfTreeFault::NotAbove:
    case TfTreeFault::CarriedBelow: return TFE_ICHECK_CARRIED;
    case TfTreeFault::NoNode:
    case TfTreeFault::PastFree:
    case TfTreeFault::Cycle:
    case TfTreeFault::Twice:
    case TfTreeFault::TooDeep: return TFE_ICHECK_BLOCKS;
    case TfTreeFault::Unread: return TFE_ICHECK_READ;
  }
  return TFE_ICHECK_READ;
}

TfHeaderFault tfTreeHeader(const uint8_t* h, TfTreeShape& t) {
  const auto get16 = [](const uint8_t* p) { return p[0] | p[1] << 8; };
  t.root = tfLong(h);
  t.nextFree = tfLong(h + 4);
  t.keyLen = h[12];
  t.maxEntries = get16(h + 14);
  t.keyType = get16(h + 16);
  t.entrySize = get16(h + 18);
  if (t.keyLen < 1 || t.keyLen > TF_MAXKEY || t.keyType > 1 || (t.keyType == 1 && t.keyLen != 8) ||
      t.entrySize != t.keyLen + 9 || t.maxEntries != 504 / t.entrySize)
    return TfHeaderFault::Sizes;
  if (t.root < 1 || t.nextFree <= t.root || t.nextFree > TF_LASTBLOCK) return TfHeaderFault::Blocks;
  return TfHeaderFault::None;
}

namespace {

class Walk {
 public:
  Walk(const TfTreeShape& shape, TfNodeSource& source, TfTreeVisitor& visitor)
      : t_(shape), source_(source), visitor_(visitor) {}

  bool run() { return node(t_.root, 0, 0, 0); }

 private:
  std::strong_ordering cmp(const TfTreePair& a, const TfTreePair& b) const {
    const std::strong_ordering c = tfKeyCmp(t_.keyType, t_.keyLen, a.key, b.key);
    if (c != 0) return c;
    return a.recno <=> b.recno;
  }

  TfTreePair pairOf(const uint8_t* e) const {
    TfTreePair p{};
    std::memcpy(p.key, tfKey(e), static_cast<size_t>(t_.keyLen));
    p.recno = tfRecno(e);
    return p;
  }

  // Marks grow with the blocks actually read, not with what a header claims.
  static bool marked(const std::vector<char>& v, int32_t block) {
    return static_cast<size_t>(block) < v.size() && v[static_cast<size_t>(block)];
  }
  static void mark(std::vector<char>& v, int32_t block, char on) {
    if (static_cast<size_t>(block) >= v.size()) v.resize(static_cast<size_t>(block) + 1, 0);
    v[static_cast<size_t>(block)] = on;
  }

  bool report(TfTreeFault fault, TfTreeFinding f) {
    f.fault = fault;
    return visitor_.found(f);
  }

  // The subtree of block, named by entry byEntry of byBlock (0: the header).
  bool node(int32_t block, int depth, int32_t byBlock, int byEntry) {
    TfTreeFinding at;
    at.named = block;
    at.byBlock = byBlock;
    at.byEntry = byEntry;
    if (block < 1) return report(TfTreeFault::NoNode, at);
    // Not walked: the next new node is written there, whatever it holds.
    if (block >= t_.nextFree) return report(TfTreeFault::PastFree, at);
    if (marked(onPath_, block)) return report(TfTreeFault::Cycle, at);
    if (marked(seen_, block)) return report(TfTreeFault::Twice, at);
    if (depth >= TF_LEVELS) return report(TfTreeFault::TooDeep, at);
    uint8_t n[TF_BLOCK];
    if (!source_.read(block, n)) return report(TfTreeFault::Unread, at);
    mark(seen_, block, 1);
    mark(onPath_, block, 1);
    visitor_.reached(block, depth);

    const bool inner = tfInner(n);
    const int count = tfCount(n);
    at.block = block;
    bool go = true;
    if (count > t_.maxEntries) {
      at.count = count;
      go = report(TfTreeFault::TooMany, at);
    } else if (count == 0 && depth > 0) {
      go = report(TfTreeFault::Empty, at);
    } else if (inner) {
      go = innerNode(n, block, depth, count, at);
    } else {
      go = leaf(n, block, depth, count, at);
    }
    mark(onPath_, block, 0);
    return go;
  }

  bool leaf(const uint8_t* n, int32_t block, int depth, int count, const TfTreeFinding& here) {
    for (int i = 1; i <= count; ++i) {
      const uint8_t* e = tfEntry(n, t_.entrySize, i);
      TfTreeFinding at = here;
      at.entry = i;
      if (tfChild(e) != 0) {
        at.named = tfChild(e);
        if (!report(TfTreeFault::LeafNamesChild, at)) return false;
      }
      const TfTreePair p = pairOf(e);
      at.pair = &p;
      std::strong_ordering toPrev = std::strong_ordering::greater;
      if (havePrev_) {
        toPrev = cmp(p, prev_);
        at.other = &prev_;
        if (toPrev < 0 && !report(TfTreeFault::OutOfOrder, at)) return false;
        if (toPrev == 0 && !report(TfTreeFault::SamePair, at)) return false;
      }
      // Below the pair before it is told once, as order.
      if (haveBound_ && toPrev >= 0 && cmp(p, bound_) <= 0) {
        at.other = &bound_;
        at.byBlock = boundBlock_;
        at.byEntry = boundEntry_;
        if (!report(TfTreeFault::NotAbove, at)) return false;
      }
      haveBound_ = false;
      prev_ = p;
      havePrev_ = true;
      ++leafEntries_;
      visitor_.leafEntry(p, block, depth);
    }
    return true;
  }

  bool innerNode(const uint8_t* n, int32_t block, int depth, int count,
                 const TfTreeFinding& here) {
    for (int i = 1; i <= count; ++i) {
      const uint8_t* e = tfEntry(n, t_.entrySize, i);
      const int64_t before = leafEntries_;
      TfTreeFinding at = here;
      at.entry = i;
      if (tfChild(e) == 0) {
        at.named = 0;
        at.byBlock = block;
        at.byEntry = i;
        if (!report(TfTreeFault::InnerNamesNone, at)) return false;
      } else if (!node(tfChild(e), depth + 1, block, i)) {
        return false;
      }
      // The last entry's key is never compared.
      if (i == count) continue;
      const TfTreePair carried = pairOf(e);
      if (leafEntries_ > before && cmp(prev_, carried) > 0) {
        at.pair = &carried;
        at.other = &prev_;
        if (!report(TfTreeFault::CarriedBelow, at)) return false;
      }
      bound_ = carried;
      boundBlock_ = block;
      boundEntry_ = i;
      haveBound_ = true;
    }
    return true;
  }

  const TfTreeShape& t_;
  TfNodeSource& source_;
  TfTreeVisitor& visitor_;
  std::vector<char> seen_, onPath_;
  TfTreePair prev_{};  // the leaf pair before, once there is one
  bool havePrev_ = false;
  TfTreePair bound_{};  // what the entry before the coming subtree carries
  int32_t boundBlock_ = 0;
  int boundEntry_ = 0;
  bool haveBound_ = false;
  int64_t leafEntries_ = 0;
};

}  // namespace

bool tfWalkTree(const TfTreeShape& shape, TfNodeSource& source, TfTreeVisitor& visitor) {
  return Walk(shape, source, visitor).run();
}
