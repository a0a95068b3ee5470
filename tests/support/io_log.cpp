#include "support/io_log.h"

#include <algorithm>
#include <random>
#include <set>

namespace kvtest {

namespace {

uint64_t get(const std::string& b, size_t& at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(b[at + static_cast<size_t>(i)])) << (8 * i);
  at += static_cast<size_t>(bytes);
  return v;
}

std::string text(const std::string& b, size_t& at, size_t len) {
  std::string s = b.substr(at, len);
  at += len;
  return s;
}

bool isSync(const IoOp& op) { return op.kind == 'S' || op.kind == 'D'; }
bool isName(const IoOp& op) { return op.kind == 'C' || op.kind == 'U' || op.kind == 'R'; }

// Which parts of op i are kept: all, none, or (writes) a mask of sectors.
struct Keep {
  bool whole = true;
  std::vector<bool> sectors;  // empty: whole or nothing as `whole` says
};

// The sector pieces of a write: [from, to) in the data, cut at multiples of
// 512 in the file.
std::vector<std::pair<size_t, size_t>> sectorsOf(const IoOp& op) {
  std::vector<std::pair<size_t, size_t>> pieces;
  size_t from = 0;
  while (from < op.data.size()) {
    const int64_t pos = op.at + static_cast<int64_t>(from);
    const size_t room = static_cast<size_t>(512 - pos % 512);
    const size_t to = std::min(op.data.size(), from + room);
    pieces.push_back({from, to});
    from = to;
  }
  return pieces;
}

void write(Bytes& file, int64_t at, const char* p, size_t n) {
  const size_t end = static_cast<size_t>(at) + n;
  if (file.size() < end) file.resize(end, 0);
  std::copy(p, p + n, file.begin() + at);
}

// The directory after the ops before `cut`, those of `pending` as `keep`
// says, the others whole.
DirFiles replay(const DirFiles& start, const std::vector<IoOp>& ops, size_t cut,
                const std::map<size_t, Keep>& keep) {
  DirFiles d = start;
  for (size_t i = 0; i < cut; ++i) {
    const IoOp& op = ops[i];
    const auto k = keep.find(i);
    if (k != keep.end() && !k->second.whole && k->second.sectors.empty()) continue;  // lost
    switch (op.kind) {
      case 'C': d[op.name] = {}; break;  // a new file, whatever the name held
      case 'U': d.erase(op.name); break;
      case 'R': {
        auto it = d.find(op.name);
        if (it == d.end()) break;
        Bytes b = std::move(it->second);
        d.erase(it);
        d[op.name2] = std::move(b);
        break;
      }
      case 'T': {
        auto it = d.find(op.name);
        if (it != d.end()) it->second.resize(static_cast<size_t>(op.at), 0);
        break;
      }
      case 'W': {
        auto it = d.find(op.name);
        if (it == d.end()) break;  // its name never reached the disk
        if (k == keep.end() || k->second.whole) {
          write(it->second, op.at, op.data.data(), op.data.size());
        } else {
          const auto pieces = sectorsOf(op);
          for (size_t s = 0; s < pieces.size(); ++s)
            if (k->second.sectors[s])
              write(it->second, op.at + static_cast<int64_t>(pieces[s].first),
                    op.data.data() + pieces[s].first, pieces[s].second - pieces[s].first);
        }
        break;
      }
      default: break;
    }
  }
  return d;
}

}  // namespace

std::vector<IoOp> readIoLog(const std::string& path) {
  const Bytes raw = readFile(path);
  const std::string b(raw.begin(), raw.end());
  std::vector<IoOp> ops;
  size_t at = 0;
  while (at + 1 + 4 + 4 + 8 + 4 <= b.size()) {
    IoOp op;
    op.kind = b[at++];
    op.name = text(b, at, get(b, at, 4));
    op.name2 = text(b, at, get(b, at, 4));
    op.at = static_cast<int64_t>(get(b, at, 8));
    op.data = text(b, at, get(b, at, 4));
    ops.push_back(std::move(op));
  }
  return ops;
}

CrashStates crashStates(const DirFiles& start, const std::vector<IoOp>& ops, int prefixes,
                        int subsets) {
  CrashStates out;
  std::set<DirFiles> seen;
  std::mt19937 random(2027);
  std::vector<size_t> cuts;
  for (size_t i = 0; i < ops.size(); ++i)
    if (isSync(ops[i])) cuts.push_back(i);
  cuts.push_back(ops.size());
  for (const size_t cut : cuts) {
    ++out.syncPoints;
    // The changes not yet on the disk at the cut: a file's since its last
    // sync, a name's since the directory's last sync.
    std::vector<size_t> pending;
    for (size_t i = 0; i < cut; ++i) {
      const IoOp& op = ops[i];
      if (isSync(op)) continue;
      bool synced = false;
      for (size_t j = i + 1; j < cut && !synced; ++j) {
        const IoOp& s = ops[j];
        if (isName(op)) synced = s.kind == 'D';
        else synced = s.kind == 'S' && s.name == op.name;
        // A file removed or renamed since: its own later syncs are another file's.
        if (!isName(op) && (s.kind == 'U' || s.kind == 'R') && s.name == op.name) break;
      }
      if (!synced) pending.push_back(i);
    }
    std::vector<std::map<size_t, Keep>> choices;
    std::map<size_t, Keep> none, all;
    for (size_t i : pending) none[i].whole = false;
    choices.push_back(none);
    choices.push_back(all);
    const int steps = std::min<int>(prefixes, static_cast<int>(pending.size()));
    for (int s = 1; s < steps; ++s) {
      std::map<size_t, Keep> prefix;
      const size_t kept = pending.size() * static_cast<size_t>(s) / static_cast<size_t>(steps);
      for (size_t p = kept; p < pending.size(); ++p) prefix[pending[p]].whole = false;
      choices.push_back(prefix);
    }
    // The sectors the unsynced writes touch, each with its pieces in order.
    std::map<std::pair<std::string, int64_t>, std::vector<std::pair<size_t, size_t>>> sectors;
    for (size_t i : pending) {
      if (ops[i].kind != 'W') continue;
      const auto pieces = sectorsOf(ops[i]);
      for (size_t p = 0; p < pieces.size(); ++p)
        sectors[{ops[i].name, (ops[i].at + static_cast<int64_t>(pieces[p].first)) / 512}]
            .push_back({i, p});
    }
    for (int r = 0; r < subsets && !pending.empty(); ++r) {
      std::map<size_t, Keep> subset;
      for (size_t i : pending) {
        if (ops[i].kind == 'W') {
          subset[i].whole = false;
          subset[i].sectors.assign(sectorsOf(ops[i]).size(), false);
        } else if (random() % 2 == 0) {
          subset[i].whole = false;  // a name or a length lost
        }
      }
      // A sector holds what it held at one moment: as after some of the
      // writes to it, in their order (none, some, all).
      for (const auto& [sector, pieces] : sectors) {
        const size_t upTo = random() % 2 ? pieces.size() : random() % (pieces.size() + 1);
        for (size_t k = 0; k < upTo; ++k) subset[pieces[k].first].sectors[pieces[k].second] = true;
      }
      for (auto& [i, k] : subset) {
        if (k.sectors.empty()) continue;
        if (std::all_of(k.sectors.begin(), k.sectors.end(), [](bool b) { return b; })) {
          k.whole = true;
          k.sectors.clear();
        } else if (std::none_of(k.sectors.begin(), k.sectors.end(), [](bool b) { return b; })) {
          k.sectors.clear();  // lost whole
        }
      }
      choices.push_back(subset);
    }
    for (const auto& c : choices) {
      ++out.built;
      DirFiles d = replay(start, ops, cut, c);
      if (seen.insert(d).second) out.states.push_back(std::move(d));
    }
  }
  return out;
}

}  // namespace kvtest
