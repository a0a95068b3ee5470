// The news table's summary, kept beside NEWSTEXT.ndx (see news_summary.h).
#include "news/news_summary.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "db/tfile.h"
#include "news/news_table.h"
#include "os/file.h"

namespace {

constexpr const char* kAttr = "user.korvelan.summary";
// The array has nine bytes for the literal's closing NUL; only the first eight are written or
// compared.
constexpr char kMagic[9] = "KVNSUM01";

// The table file's identity and state, as the attribute holds them.
bool tableState(uint64_t (&state)[7]) {
  const std::string name = TFLFINDNAME(TFLFIXF(NEWS_TABLE, "dbf"));
  if (name.empty()) return false;
  // Without O_NONBLOCK, opening a FIFO that stands under this name would wait for a writer; with
  // it the open returns and the S_ISREG test below turns the FIFO away.
  const os::Fd fd = os::open(name.c_str(), O_RDONLY | O_NONBLOCK);
  struct stat st {};
  if (!fd || os::stat(fd.get(), st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The order is the stored order, compared position by position. Index 2, the size, also bounds
  // the record numbers in NEWSSUMMARYFOR.
  const uint64_t s[7] = {static_cast<uint64_t>(st.st_dev),          static_cast<uint64_t>(st.st_ino),
                         static_cast<uint64_t>(st.st_size),         static_cast<uint64_t>(st.st_mtim.tv_sec),
                         static_cast<uint64_t>(st.st_mtim.tv_nsec), static_cast<uint64_t>(st.st_ctim.tv_sec),
                         static_cast<uint64_t>(st.st_ctim.tv_nsec)};
  std::copy(s, s + 7, state);
  return true;
}

os::Fd indexFile() {
  const std::string name = TFLFINDNAME(TFLFIXF(NEWS_TABLE, "ndx"));
  return name.empty() ? os::Fd() : os::open(name.c_str(), O_RDONLY | O_NONBLOCK);
}

// The cast to uint8_t keeps bytes from 0x80 up from being sign-extended into the upper bits where
// char is signed; the product wraps modulo 2^32.
uint32_t fnv(const std::string& bytes) {
  uint32_t h = 2166136261u;
  for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// Low byte first, whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01 00 00.
void put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
}

// Reads the attribute's fields in turn; every read past its end fails.
class Reader {
 public:
  // Only a reference is kept, so the string must outlive the reader.
  explicit Reader(const std::string& b) : b_(b) {}
  bool get(uint64_t& v, int bytes) {
    // at_ never passes the size, so the subtraction cannot wrap; a refused read leaves v and the
    // position as they were.
    if (b_.size() - at_ < static_cast<size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<uint8_t>(b_[at_++])} << (8 * i);
    return true;
  }
  bool take(char* to, size_t n) {
    if (b_.size() - at_ < n) return false;
    std::memcpy(to, b_.data() + at_, n);
    at_ += n;
    return true;
  }
  size_t at() const { return at_; }

 private:
  const std::string& b_;
  size_t at_ = 0;
};

}  // namespace

int32_t NewsSummary::liveOf(const char* conf) const {
  std::array<char, 4> k;
  std::memcpy(k.data(), conf, 4);
  // A lookup with find, as operator[] would add an entry of 0 for each text asked about.
  const auto it = perConf.find(k);
  return it == perConf.end() ? 0 : it->second;
}

void NewsSummary::countLive(const char* conf) {
  std::array<char, 4> k;
  std::memcpy(k.data(), conf, 4);
  ++perConf[k];
}

bool NEWSSUMMARYFOR(NewsSummary& out) {
  uint64_t now[7];
  const os::Fd ndx = indexFile();
  std::string b;
  if (!ndx || !os::getAttr(ndx.get(), kAttr, b, kNewsSummaryMax) || !tableState(now)) return false;
  // 76 bytes is the form with no runs and no conferences: mark, state, two counts and checksum.
  // Anything shorter would also make the offsets from the end below meaningless.
  if (b.size() < 8 + 56 + 12 || std::memcmp(b.data(), kMagic, 8) != 0) return false;
  if (fnv(b.substr(0, b.size() - 4)) != (static_cast<uint32_t>(static_cast<uint8_t>(b[b.size() - 4])) |
                                         static_cast<uint32_t>(static_cast<uint8_t>(b[b.size() - 3])) << 8 |
                                         static_cast<uint32_t>(static_cast<uint8_t>(b[b.size() - 2])) << 16 |
                                         static_cast<uint32_t>(static_cast<uint8_t>(b[b.size() - 1])) << 24))
    return false;
  Reader r(b);
  char magic[8];
  r.take(magic, 8);
  for (const uint64_t want : now) {
    uint64_t got = 0;
    if (!r.get(got, 8) || got != want) return false;
  }
  NewsSummary s;
  uint64_t n = 0, v = 0;
  if (!r.get(n, 4)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t length = 0;
    // Both are 4-byte values held in 64 bits, so the sums below cannot wrap. An overlarge run
    // count ends here, when the bytes run out.
    if (!r.get(v, 4) || !r.get(length, 4)) return false;
    // Runs out of order, longer than the table file could hold records for
    // or naming records past its end are no summary of ours (nor memory to
    // take: the export sizes a map by the last record left out).
    if (v < 1 || length < 1 || v + length > uint64_t{INT32_MAX} ||
        s.excluded.size() + length > now[2] / static_cast<uint64_t>(NEWS_RECLEN) ||
        v + length - 1 > now[2] / static_cast<uint64_t>(NEWS_RECLEN) ||
        (!s.excluded.empty() && static_cast<int64_t>(v) <= s.excluded.back()))
      return false;
    for (uint64_t k = 0; k < length; ++k) s.excluded.push_back(static_cast<int32_t>(v + k));
  }
  if (!r.get(n, 4)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    std::array<char, 4> conf;
    if (!r.take(conf.data(), 4) || !r.get(v, 4)) return false;
    s.perConf[conf] = static_cast<int32_t>(v);
  }
  // The reader can also run on into the checksum, so the fields must end exactly where it begins;
  // leftover bytes are refused too.
  if (r.at() != b.size() - 4) return false;
  // The caller's summary is replaced only after every check has passed.
  out = std::move(s);
  return true;
}

bool NEWSSUMMARYKEEP(const NewsSummary& s) {
  std::vector<std::pair<int32_t, int32_t>> runs;  // first, length
  // Records 3, 4, 5, 9 become the runs (3, 3) and (9, 1); a repeated number falls below the next
  // expected one and is refused.
  for (const int32_t r : s.excluded) {
    if (!runs.empty() && r == runs.back().first + runs.back().second)
      ++runs.back().second;
    else if (runs.empty() || r > runs.back().first + runs.back().second)
      runs.emplace_back(r, 1);
    else
      return false;  // not ascending: not what the table holds
  }
  // One run and two conferences, for example, take 8 + 56 + 4 + 8 + 4 + 16 + 4 = 100 bytes.
  const size_t size = 8 + 56 + 4 + 8 * runs.size() + 4 + 8 * s.perConf.size() + 4;
  uint64_t now[7];
  const os::Fd ndx = indexFile();
  if (size > kNewsSummaryMax || !ndx || !tableState(now)) return false;
  std::string b(kMagic, 8);
  for (const uint64_t v : now) put(b, v, 8);
  put(b, runs.size(), 4);
  for (const auto& [first, length] : runs) {
    put(b, static_cast<uint32_t>(first), 4);
    put(b, static_cast<uint32_t>(length), 4);
  }
  put(b, s.perConf.size(), 4);
  for (const auto& [conf, count] : s.perConf) {
    b.append(conf.data(), 4);
    put(b, static_cast<uint32_t>(count), 4);
  }
  // The checksum is computed before put appends to b, so it covers everything but itself.
  put(b, fnv(b), 4);
  // Set on the index, since an attribute set on the table would move the table's own change time
  // and so void the state just stored.
  return os::setAttr(ndx.get(), kAttr, b);
}
