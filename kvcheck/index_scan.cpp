/*
 * Judges an index file already held in memory: the header first and, once that proves sound, the
 * whole tree of blocks below it. The walk itself is tfWalkTree's; it takes blocks from FileNodes
 * and reports to Findings, which turns faults into lines of text and gathers leaf entries, depths
 * and a node count in the IndexScan. The header has to come first, because the key length, entry
 * limit and next free block read from it are used throughout the walk and its messages. Both
 * helpers keep references to the caller's objects, so they live no longer than one SCANINDEX call.
 */
#include "kvcheck/index_scan.h"

#include <cstring>

#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfnwalk.h"

namespace kvc {

namespace {

// The whole key length is handed over, but QUOTED stops at the first NUL, so padding zeros do not
// show; two keys that differ only after a NUL read alike here.
std::string describe(const TfTreePair& p, int keyLen) {
  return "key " + QUOTED(p.key, static_cast<std::size_t>(keyLen)) + " (record " +
         std::to_string(p.recno) + ")";
}

// The file's whole blocks; a block it cuts short is not there.
class FileNodes final : public TfNodeSource {
 public:
  // The division drops a remainder: with two and a half blocks in memory, blocks_ is 2 and only
  // blocks 0 and 1 can be read.
  explicit FileNodes(const DataFile& file)
      : file_(file), blocks_(static_cast<int32_t>(file.bytes.size() / TF_BLOCK)) {}

  bool read(int32_t block, uint8_t* out) override {
    if (block >= blocks_) return false;
    std::memcpy(out, file_.bytes.data() + static_cast<std::size_t>(block) * TF_BLOCK, TF_BLOCK);
    return true;
  }
  int32_t blocks() const { return blocks_; }

 private:
  const DataFile& file_;
  int32_t blocks_;
};

// Every finding of the walk, told in the SysOp's words, and every leaf
// entry kept for the check against the table.
class Findings final : public TfTreeVisitor {
 public:
  Findings(const DataFile& file, const FileNodes& nodes, IndexScan& ix,
           std::vector<std::string>& findings)
      : file_(file), nodes_(nodes), ix_(ix), findings_(findings) {}

  bool found(const TfTreeFinding& f) override {
    // Block 0 is the header's own block and no node, so byBlock 0 means that the header's root
    // number led here rather than an entry of a node.
    const std::string by = f.byBlock == 0 ? std::string("the header") : entry(f.byBlock, f.byEntry);
    const std::string names = by + " names block " + std::to_string(f.named);
    const std::string here = "block " + std::to_string(f.block);
    switch (f.fault) {
      case TfTreeFault::NoNode:
      case TfTreeFault::InnerNamesNone: add(names + ", which is no node"); break;
      case TfTreeFault::PastFree:
        add(names + ", at or past the next free block " + std::to_string(ix_.header.nextFree));
        break;
      case TfTreeFault::Unread:
        add(names + ", past the end of the file (" + std::to_string(nodes_.blocks()) +
            " blocks)");
        break;
      case TfTreeFault::Cycle: add(names + ", which lies above it in the tree (a cycle)"); break;
      case TfTreeFault::Twice: add(names + ", which is already part of the tree elsewhere"); break;
      case TfTreeFault::TooDeep:
        add("block " + std::to_string(f.named) + " lies deeper than the " +
            std::to_string(TF_LEVELS) + " levels the database layer can walk");
        break;
      case TfTreeFault::TooMany:
        add(here + " holds " + std::to_string(f.count) + " entries, more than the " +
            std::to_string(ix_.header.maxEntries) + " a node can hold");
        break;
      case TfTreeFault::Empty: add(here + " is empty, yet " + by + " names it"); break;
      case TfTreeFault::LeafNamesChild:
        add(here + " is a leaf, yet its entry " + std::to_string(f.entry) + " names block " +
            std::to_string(f.named));
        break;
      case TfTreeFault::OutOfOrder:
        add(pair(*f.pair) + " in " + here + " is out of order after " + pair(*f.other));
        break;
      case TfTreeFault::SamePair: break;  // told by the key check, record by record
      // An inner entry's key bounds its own subtree from above and the next subtree from below.
      // With neighbouring entries carrying F and M, a C found under M is NotAbove, since it should
      // exceed F, while a P found under M makes that entry CarriedBelow.
      case TfTreeFault::NotAbove:
        add(pair(*f.pair) + " in " + here + " is not above " + pair(*f.other) + " that " + by +
            " carries for the subtree before it");
        break;
      case TfTreeFault::CarriedBelow:
        add(entry(f.block, f.entry) + " carries " + pair(*f.pair) + ", below " + pair(*f.other) +
            " in the subtree it names");
        break;
    }
    // The same answer after each kind of fault, so that one damaged place does not hide the
    // findings that follow it.
    return true;
  }

  void leafEntry(const TfTreePair& p, int32_t block, int depth) override {
    // -1 means no leaf entry seen yet, which the minimum has to test for, while the maximum simply
    // grows from it. Entries at depths 2, 1 and 2 leave minDepth 1 and maxDepth 2; unequal values
    // mean the tree is not level.
    if (ix_.minDepth < 0 || depth < ix_.minDepth) ix_.minDepth = depth;
    if (depth > ix_.maxDepth) ix_.maxDepth = depth;
    // Copied by length, not as a C string, so zeros after the key's end are kept and it can be
    // compared byte for byte with a key built from a record.
    ix_.entries.push_back(
        {std::string(p.key, static_cast<std::size_t>(ix_.header.keyLen)), p.recno, block});
  }

  void reached(int32_t, int) override { ++ix_.nodes; }

 private:
  void add(const std::string& text) { findings_.push_back(file_.name + ": " + text); }
  static std::string entry(int32_t block, int i) {
    return "block " + std::to_string(block) + " entry " + std::to_string(i);
  }
  std::string pair(const TfTreePair& p) const { return describe(p, ix_.header.keyLen); }

  const DataFile& file_;
  const FileNodes& nodes_;
  IndexScan& ix_;
  std::vector<std::string>& findings_;
};

// The header judged by TFIOPEN's rules, each broken one with its own finding.
bool headerSound(const DataFile& f, TfTreeShape& t, std::vector<std::string>& findings) {
  const auto add = [&](const std::string& s) { findings.push_back(f.name + ": " + s); };
  // This must precede tfTreeHeader, which gets a bare pointer and no length and so cannot notice a
  // short file itself.
  if (f.bytes.size() < TF_BLOCK) {
    add("the file is " + std::to_string(f.bytes.size()) + " bytes, too short for an index header");
    return false;
  }
  // t is filled in for a refused header too; the messages below quote the numbers from it.
  switch (tfTreeHeader(f.bytes.data(), t)) {
    case TfHeaderFault::None: return true;
    case TfHeaderFault::Sizes:
      add("the header's key sizes do not agree (key length " + std::to_string(t.keyLen) +
          ", type " + std::to_string(t.keyType) + ", entry size " + std::to_string(t.entrySize) +
          ", " + std::to_string(t.maxEntries) + " entries a node)");
      return false;
    case TfHeaderFault::Blocks:
      add("the header names root block " + std::to_string(t.root) + " and next free block " +
          std::to_string(t.nextFree));
      return false;
  }
  return false;
}

}  // namespace

IndexScan SCANINDEX(const DataFile& file, std::vector<std::string>& findings) {
  IndexScan ix;
  if (!headerSound(file, ix.header, findings)) return ix;
  // Set before the walk and not taken back: usable says that the header could be followed, while
  // faults of the tree show only in findings.
  ix.usable = true;
  FileNodes nodes(file);
  // told writes into ix while the walk reads ix.header; that works because the visitor changes
  // only the entries, depths and node count.
  Findings told(file, nodes, ix, findings);
  tfWalkTree(ix.header, nodes, told);
  return ix;
}

}  // namespace kvc
