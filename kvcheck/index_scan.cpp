#include "kvcheck/index_scan.h"

#include <optional>

#include "db/tfile.h"
#include "db/tfnode.h"

namespace kvc {

namespace {

struct Pair {
  std::string key;
  int32_t recno = 0;
};

class Walk {
 public:
  Walk(const DataFile& file, IndexScan& ix, std::vector<std::string>& findings)
      : file_(file), ix_(ix), findings_(findings),
        blocks_(static_cast<int32_t>(file.bytes.size() / TF_BLOCK)),
        seen_(static_cast<std::size_t>(blocks_), 0), onPath_(seen_.size(), 0) {}

  void run() { node(ix_.root, 0, "the header"); }

 private:
  void add(const std::string& text) { findings_.push_back(file_.name + ": " + text); }

  std::strong_ordering order(const Pair& a, const Pair& b) const {
    const std::strong_ordering c = KEYORDER(ix_, a.key, b.key);
    if (c != 0) return c;
    return a.recno <=> b.recno;
  }

  std::string describe(const Pair& p) const {
    return "key " + QUOTED(p.key.data(), p.key.size()) + " (record " + std::to_string(p.recno) +
           ")";
  }

  // Whether block may be read as a node; by names who names it.
  bool reachable(int32_t block, const std::string& by) {
    const std::string what = by + " names block " + std::to_string(block);
    if (block < 1) {
      add(what + ", which is no node");
      return false;
    }
    if (block >= blocks_) {
      add(what + ", past the end of the file (" + std::to_string(blocks_) + " blocks)");
      return false;
    }
    if (onPath_[static_cast<std::size_t>(block)]) {
      add(what + ", which lies above it in the tree (a cycle)");
      return false;
    }
    if (seen_[static_cast<std::size_t>(block)]) {
      add(what + ", which is already part of the tree elsewhere");
      return false;
    }
    // Still walked: its keys are there, but the next new node would be
    // written over it.
    if (block >= ix_.nextFree)
      add(what + ", at or past the next free block " + std::to_string(ix_.nextFree));
    return true;
  }

  void leafEntry(const Pair& p, int32_t block) {
    // The same pair twice is told by the key check, record by record.
    if (prev_ && order(p, *prev_) < 0)
      add(describe(p) + " in block " + std::to_string(block) + " is out of order after " +
          describe(*prev_));
    if (bound_ && order(p, bound_->pair) <= 0 && (!prev_ || order(p, *prev_) >= 0)) {
      add(describe(p) + " in block " + std::to_string(block) + " is not above " +
          describe(bound_->pair) + " that " + bound_->by + " carries for the subtree before it");
    }
    bound_.reset();
    prev_ = p;
    ix_.entries.push_back({p.key, p.recno, block});
  }

  void node(int32_t block, int depth, const std::string& by) {
    if (!reachable(block, by)) return;
    if (depth >= TF_LEVELS) {
      add("block " + std::to_string(block) + " lies deeper than the " +
          std::to_string(TF_LEVELS) + " levels the database layer can walk");
      return;
    }
    seen_[static_cast<std::size_t>(block)] = 1;
    onPath_[static_cast<std::size_t>(block)] = 1;
    ++ix_.nodes;
    const uint8_t* n = file_.bytes.data() + static_cast<std::size_t>(block) * TF_BLOCK;
    const bool inner = tfInner(n);
    const int count = tfCount(n) + (inner ? 1 : 0);
    const std::string here = "block " + std::to_string(block);
    if (count > ix_.maxEntries) {
      add(here + " holds " + std::to_string(count) + " entries, more than the " +
          std::to_string(ix_.maxEntries) + " a node can hold");
    } else if (count == 0 && depth > 0) {
      add(here + " is empty, yet " + by + " names it");
    } else if (!inner) {
      if (count > 0) {
        if (ix_.minDepth < 0 || depth < ix_.minDepth) ix_.minDepth = depth;
        if (depth > ix_.maxDepth) ix_.maxDepth = depth;
      }
      for (int i = 1; i <= count; ++i) {
        const uint8_t* e = tfEntry(n, ix_.entrySize, i);
        leafEntry({std::string(tfKey(e), static_cast<std::size_t>(ix_.keyLen)), tfRecno(e)},
                  block);
      }
    } else {
      for (int i = 1; i <= count; ++i) {
        const uint8_t* e = tfEntry(n, ix_.entrySize, i);
        const std::string entry = here + " entry " + std::to_string(i);
        const std::size_t before = ix_.entries.size();
        node(tfChild(e), depth + 1, entry);
        // The last entry's key is never compared; the others carry the
        // largest pair of their subtree, or one above it.
        if (i == count) continue;
        Pair carried{std::string(tfKey(e), static_cast<std::size_t>(ix_.keyLen)), tfRecno(e)};
        if (ix_.entries.size() > before && order(*prev_, carried) > 0)
          add(entry + " carries " + describe(carried) + ", below " + describe(*prev_) +
              " in the subtree it names");
        bound_ = Bound{carried, entry};
      }
    }
    onPath_[static_cast<std::size_t>(block)] = 0;
  }

  struct Bound {
    Pair pair;
    std::string by;
  };

  const DataFile& file_;
  IndexScan& ix_;
  std::vector<std::string>& findings_;
  int32_t blocks_;
  std::vector<char> seen_, onPath_;
  std::optional<Pair> prev_;
  std::optional<Bound> bound_;
};

// The header checks of TFIOPEN, each with its own finding.
bool headerSound(const DataFile& f, IndexScan& ix, std::vector<std::string>& findings) {
  const auto add = [&](const std::string& s) { findings.push_back(f.name + ": " + s); };
  if (f.bytes.size() < TF_BLOCK) {
    add("the file is " + std::to_string(f.bytes.size()) + " bytes, too short for an index header");
    return false;
  }
  const uint8_t* h = f.bytes.data();
  ix.root = static_cast<int32_t>(le32(h));
  ix.nextFree = static_cast<int32_t>(le32(h + 4));
  ix.keyLen = h[12];
  ix.maxEntries = le16(h + 14);
  ix.keyType = le16(h + 16);
  ix.entrySize = le16(h + 18);
  if (ix.keyLen < 1 || ix.keyLen > TF_MAXKEY || ix.keyType > 1 ||
      (ix.keyType == 1 && ix.keyLen != 8) || ix.entrySize != ix.keyLen + 9 ||
      ix.maxEntries != 504 / ix.entrySize) {
    add("the header's key sizes do not agree (key length " + std::to_string(ix.keyLen) +
        ", type " + std::to_string(ix.keyType) + ", entry size " + std::to_string(ix.entrySize) +
        ", " + std::to_string(ix.maxEntries) + " entries a node)");
    return false;
  }
  if (ix.root < 1 || ix.nextFree <= ix.root || ix.nextFree > TF_LASTBLOCK) {
    add("the header names root block " + std::to_string(ix.root) + " and next free block " +
        std::to_string(ix.nextFree));
    return false;
  }
  return true;
}

}  // namespace

std::strong_ordering KEYORDER(const IndexScan& ix, const std::string& a, const std::string& b) {
  return ix.keyType ? TFNCMP(a.data(), b.data()) : TFCCMP(a.data(), b.data(), ix.keyLen);
}

IndexScan SCANINDEX(const DataFile& file, std::vector<std::string>& findings) {
  IndexScan ix;
  if (!headerSound(file, ix, findings)) return ix;
  ix.usable = true;
  Walk(file, ix, findings).run();
  return ix;
}

}  // namespace kvc
