// The journal's records: writing them, reading them back, undoing them.
// Layout and invariants: db/tfjournal.h.
#include "db/tfjournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "db/tferr.h"
#include "db/tflkind.h"
#include "db/tfile.h"
#include "os/file.h"

namespace {

constexpr char kMagic[8] = {'K', 'V', 'J', 'N', 'L', '0', '1', '\n'};

std::array<uint32_t, 256> crcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

void put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

uint32_t get32(const std::string& in, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data() + at);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t saltedCrc(uint32_t salt, const char* data, size_t len) {
  unsigned char s[4] = {static_cast<unsigned char>(salt), static_cast<unsigned char>(salt >> 8),
                        static_cast<unsigned char>(salt >> 16),
                        static_cast<unsigned char>(salt >> 24)};
  return TFCRC32(data, len, TFCRC32(s, 4));
}

// The record starting at `at`, when it is whole and passes its checksum.
bool recordAt(const std::string& in, size_t at, uint32_t salt, TfJournalRecord& r, size_t& next) {
  if (in.size() - at < TF_JOURNAL_RECORD + 4) return false;
  const auto kind = static_cast<unsigned char>(in[at]);
  // The fixed bytes first: cheap, and they keep the search past a torn
  // record from summing up every stretch of garbage.
  if (kind < TF_JLENGTH || kind > TF_JREPLACED || in[at + 1] != 0 || get32(in, at + 12) != 0)
    return false;
  const size_t nameLen = static_cast<unsigned char>(in[at + 2]) |
                         static_cast<size_t>(static_cast<unsigned char>(in[at + 3])) << 8;
  const uint32_t value = get32(in, at + 4);
  const uint32_t dataLen = get32(in, at + 8);
  const size_t body = TF_JOURNAL_RECORD + nameLen + static_cast<size_t>(dataLen);
  if (in.size() - at < body + 4) return false;
  if (saltedCrc(salt, in.data() + at, body) != get32(in, at + body)) return false;
  if (nameLen == 0) return false;
  r.kind = static_cast<TfJournalKind>(kind);
  r.name.assign(in, at + TF_JOURNAL_RECORD, nameLen);
  r.value = value;
  const auto* d = reinterpret_cast<const uint8_t*>(in.data() + at + TF_JOURNAL_RECORD + nameLen);
  r.data.assign(d, d + dataLen);
  next = at + body + 4;
  return true;
}

// A name the journal may point at: a plain name inside the data directory.
bool plainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
         name.find('\0') == std::string::npos;
}


}  // namespace

uint32_t TFCRC32(const void* data, size_t len, uint32_t crc) {
  static const std::array<uint32_t, 256> table = crcTable();
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (size_t i = 0; i < len; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string tfJournalHeader(uint32_t salt) {
  std::string h(kMagic, sizeof kMagic);
  put32(h, salt);
  put32(h, TFCRC32(h.data(), h.size()));
  return h;
}

void tfJournalAppend(std::string& out, uint32_t salt, TfJournalKind kind, const std::string& name,
                     uint32_t value, const uint8_t* data, uint32_t len) {
  const size_t start = out.size();
  out.push_back(static_cast<char>(kind));
  out.push_back('\0');
  put16(out, static_cast<uint32_t>(name.size()));
  put32(out, value);
  put32(out, len);
  put32(out, 0);
  out += name;
  if (len > 0) out.append(reinterpret_cast<const char*>(data), len);
  put32(out, saltedCrc(salt, out.data() + start, out.size() - start));
}

TfJournalRead tfJournalParse(const std::string& bytes, std::vector<TfJournalRecord>& records) {
  records.clear();
  if (bytes.size() < TF_JOURNAL_HEADER) return TfJournalRead::Empty;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      TFCRC32(bytes.data(), 12) != get32(bytes, 12))
    return TfJournalRead::Damaged;
  const uint32_t salt = get32(bytes, 8);
  size_t at = TF_JOURNAL_HEADER;
  while (at < bytes.size()) {
    TfJournalRecord r;
    size_t next = 0;
    if (!recordAt(bytes, at, salt, r, next)) {
      // The unsynced tail starts here, unless a synced record after it
      // says these bytes had been synced: then they were damaged since.
      for (size_t later = at + 1; later + TF_JOURNAL_RECORD + 4 <= bytes.size(); ++later) {
        TfJournalRecord probe;
        size_t skip = 0;
        if (recordAt(bytes, later, salt, probe, skip) && probe.kind == TF_JSYNCED &&
            probe.value > at)
          return TfJournalRead::Damaged;
      }
      break;
    }
    // A replacement names a directory outside: tfReplaceOf checks its names.
    if (r.kind != TF_JREPLACED && !plainName(r.name)) return TfJournalRead::Damaged;
    records.push_back(std::move(r));
    at = next;
  }
  return TfJournalRead::Sound;
}

namespace {

// A rollback puts back only what the files had when the session began: each
// file's original bytes lie within the length its length record gives (which
// the session writes before anything else of the file), and that length is
// no longer than the file now is or its original bytes reach. A journal that
// claims more (forged, or damaged past its checksums) would grow a file to
// any size: it is damage, and nothing is touched.
bool withinOriginals(const std::string& base, const std::vector<TfJournalRecord>& records) {
  std::map<std::string, uint32_t> length;
  std::map<std::string, uint64_t> reach;
  for (const auto& r : records) {
    if (r.kind == TF_JLENGTH) {
      length.emplace(r.name, r.value);
    } else if (r.kind == TF_JBYTES) {
      const auto it = length.find(r.name);
      const uint64_t end = static_cast<uint64_t>(r.value) + r.data.size();
      if (it == length.end() || end > it->second) return false;
      reach[r.name] = std::max(reach[r.name], end);
    }
  }
  for (const auto& [name, len] : length) {
    struct stat st {};
    // Gone: nothing to cut back.
    if (os::statAt(AT_FDCWD, (base + name).c_str(), st) != 0) continue;
    if (len > static_cast<uint64_t>(st.st_size) && len > reach[name]) return false;
  }
  return true;
}

// Every replacement is whole, and lies in a directory the journal's owner
// owns unless the journal is this user's own (see tfJournalUndo). Checked
// before anything is undone.
bool replacementsAllowed(const std::vector<TfJournalRecord>& records, uid_t owner) {
  const bool own = owner == ::geteuid();
  for (const auto& rec : records) {
    if (rec.kind != TF_JREPLACED) continue;
    TfReplace rep;
    if (!tfReplaceOf(rec, rep)) {
      TfErr = TFE_JOURNAL_DAMAGED;
      return false;
    }
    struct stat st {};
    if (!own && (os::statAt(AT_FDCWD, rep.dir.c_str(), st) != 0 || st.st_uid != owner)) {
      TfErr = TFE_JOURNAL_FOREIGN;
      return false;
    }
  }
  return true;
}

// What the name itself is (a link not followed); false when nothing is.
bool named(const std::string& path, struct stat& st) {
  return os::statAt(AT_FDCWD, path.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool sameInode(const struct stat& st, uint64_t dev, uint64_t ino) {
  return static_cast<uint64_t>(st.st_dev) == dev && static_cast<uint64_t>(st.st_ino) == ino;
}

}  // namespace

// Puts one replacement back: the old file under its name again, or a name
// that held none freed of the new file. Only names that still hold the
// inodes recorded are touched, so that a name reused since (or a record
// forged) moves or removes nobody else's file. Done twice, it does nothing
// more.
bool tfUndoReplace(const TfReplace& r) {
  const std::string dir = r.dir + "/";
  const std::string name = dir + r.name;
  struct stat st {};
  if (!r.temp.empty() && named(dir + r.temp, st) &&
      sameInode(st, r.newDev, r.newIno) && !os::unlink((dir + r.temp).c_str()) &&
      errno != ENOENT)
    return false;
  if (r.hadOld) {
    if (!named(dir + r.backup, st) || !sameInode(st, r.oldDev, r.oldIno))
      return true;  // never moved, or put back already
    const struct stat looked = st;
    if (!os::rename((dir + r.backup).c_str(), name.c_str())) return false;
    // A backup swapped for something else in the moment since the look (its
    // inode number perhaps given again to the newcomer): the name goes
    // rather than lead there.
    if (!named(name, st) || !sameInode(st, r.oldDev, r.oldIno) ||
        st.st_mode != looked.st_mode || st.st_mtim.tv_sec != looked.st_mtim.tv_sec ||
        st.st_mtim.tv_nsec != looked.st_mtim.tv_nsec)
      os::unlink(name.c_str());
    return true;
  }
  if (!r.temp.empty() && named(name, st) && sameInode(st, r.newDev, r.newIno))
    return os::unlink(name.c_str()) || errno == ENOENT;
  return true;
}

std::string tfReplaceName(const TfReplace& r) {
  return r.dir + "\n" + r.name + "\n" + r.temp + "\n" + r.backup + "\n";
}

std::vector<uint8_t> tfReplaceData(const TfReplace& r) {
  std::vector<uint8_t> d(32);
  const uint64_t v[4] = {r.newDev, r.newIno, r.oldDev, r.oldIno};
  for (size_t i = 0; i < 4; ++i)
    for (size_t b = 0; b < 8; ++b) d[i * 8 + b] = static_cast<uint8_t>(v[i] >> (8 * b));
  return d;
}

bool tfReplaceOf(const TfJournalRecord& rec, TfReplace& r) {
  if (rec.kind != TF_JREPLACED || rec.data.size() != 32 || rec.value > 1) return false;
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t nl; (nl = rec.name.find('\n', from)) != std::string::npos; from = nl + 1)
    parts.push_back(rec.name.substr(from, nl - from));
  if (parts.size() != 4 || from != rec.name.size()) return false;
  r.dir = parts[0];
  r.name = parts[1];
  r.temp = parts[2];
  r.backup = parts[3];
  r.hadOld = rec.value == 1;
  // Plain names within one absolute directory, the hidden ones the export's own.
  if (r.dir.empty() || r.dir[0] != '/' || r.name.empty() || r.backup.empty()) return false;
  for (const std::string* n : {&r.name, &r.temp, &r.backup})
    if (n->find('/') != std::string::npos || *n == "." || *n == "..") return false;
  if (r.backup[0] != '.' || (!r.temp.empty() && r.temp[0] != '.')) return false;
  uint64_t v[4] = {};
  for (size_t i = 0; i < 4; ++i)
    for (size_t b = 0; b < 8; ++b) v[i] |= static_cast<uint64_t>(rec.data[i * 8 + b]) << (8 * b);
  r.newDev = v[0];
  r.newIno = v[1];
  r.oldDev = v[2];
  r.oldIno = v[3];
  return true;
}

bool tfJournalUndo(const std::string& dir, const std::vector<TfJournalRecord>& records,
                   uid_t owner) {
  const std::string base = dir.empty() || dir == "." ? "" : dir + "/";
  if (!withinOriginals(base, records)) {
    TfErr = TFE_JOURNAL_DAMAGED;
    return false;
  }
  if (!replacementsAllowed(records, owner)) return false;
  // The files put in place outside the directory first, newest first.
  std::vector<std::string> syncDirs;
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    if (r->kind != TF_JREPLACED) continue;
    TfReplace rep;
    if (!tfReplaceOf(*r, rep)) {
      TfErr = TFE_JOURNAL_DAMAGED;
      return false;
    }
    if (!tfUndoReplace(rep)) {
      TfErr = TFE_JOURNAL_UNDO;
      return false;
    }
    syncDirs.push_back(rep.dir);
  }
  for (const std::string& d : syncDirs) {
    if (const os::Fd fd = os::open(d.c_str(), O_RDONLY | O_DIRECTORY)) os::fullSync(fd.get());
  }
  std::set<std::string> restored;
  // Newest first, so that where a range was taken twice the oldest bytes
  // are the ones left.
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    if (r->kind != TF_JBYTES) continue;
    const std::string path = base + r->name;
    const os::Fd fd = os::open(path.c_str(), O_WRONLY | TF_OPEN_NOWAIT);
    if (!fd && errno == ENOENT) continue;  // removed since: nothing to put back into
    if (fd && !TFLREGULAR(fd.get(), path.c_str())) return false;
    if (!fd || os::writeAt(fd.get(), r->value, r->data.data(), r->data.size()) !=
                   static_cast<ssize_t>(r->data.size())) {
      TfErr = TFE_JOURNAL_UNDO;
      return false;
    }
    restored.insert(r->name);
  }
  bool removed = false;  // a file the session created
  for (const auto& r : records) {
    const std::string path = base + r.name;
    if (r.kind == TF_JLENGTH) {
      if (::truncate(path.c_str(), static_cast<off_t>(r.value)) != 0 && errno != ENOENT) {
        TfErr = TFE_JOURNAL_UNDO;
        return false;
      }
      restored.insert(r.name);
    } else if (r.kind == TF_JCREATED) {
      if (!os::unlink(path.c_str()) && errno != ENOENT) {
        TfErr = TFE_JOURNAL_UNDO;
        return false;
      }
      restored.erase(r.name);
      removed = true;
    }
  }
  // The removals reach the disk before the journal's does: after a power
  // cut no file is left that the journal no longer names.
  if (removed) {
    const os::Fd d = os::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (!d || !os::syncDir(d.get())) {
      TfErr = TFE_JOURNAL_UNDO;
      return false;
    }
  }
  for (const auto& name : restored) {
    const std::string path = base + name;
    const os::Fd fd = os::open(path.c_str(), O_RDONLY | TF_OPEN_NOWAIT);
    if (!fd && errno == ENOENT) continue;
    if (fd && !TFLREGULAR(fd.get(), path.c_str())) return false;
    if (!fd || !os::fullSync(fd.get())) {
      TfErr = TFE_JOURNAL_UNDO;
      return false;
    }
  }
  return true;
}
