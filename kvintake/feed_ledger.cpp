/*
 * Keeps the feed entries already stored as lines of a text file, mirrored in a sorted set for
 * lookup. load comes first: it fills the set and notes the file's length, which is where add
 * appends, while has and seqOf look only at the set. Keys pass through keyOf both when added and
 * when looked up, so a shortened or cleaned key is still found.
 */
#include "kvintake/feed_ledger.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/tfile.h"

std::string FeedLedger::keyOf(const std::string& key) {
  std::string k = key.substr(0, kLedgerKeyMax);
  // A line break inside a key would split its line in the file.
  for (char& c : k)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return k;
}

bool FeedLedger::load() {
  lines_.clear();
  const std::string name = TFLFINDNAME(kLedgerName);
  // fd_ stays -1 here, which tells add to create the file at the first entry.
  if (name.empty()) return true;
  fd_ = TFLOPEN(name.c_str());
  if (fd_ < 0) return false;
  const int32_t size = TFLSEEK(fd_, 0, SEEK_END);
  if (size < 0) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0 && TFLREAD(fd_, 0, bytes.data(), size) != size) return false;
  size_ = size;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    char* p = nullptr;
    const long conf = std::strtol(line.c_str(), &p, 10);
    if (p == line.c_str() || *p != ' ') continue;
    char* q = nullptr;
    const long seq = std::strtol(p + 1, &q, 10);
    if (q == p + 1 || *q != ' ') continue;
    // "12 345 urn:x y" gives conference 12, number 345 and the key "urn:x y": everything after the
    // second blank, further blanks included.
    lines_.insert({static_cast<int32_t>(conf), std::string(q + 1), static_cast<int32_t>(seq)});
  }
  return true;
}

bool FeedLedger::has(int32_t conf, const std::string& key) const {
  // The 0 is a filler, since Line's ordering ignores seq.
  return lines_.count({conf, keyOf(key), 0}) > 0;
}

int32_t FeedLedger::seqOf(int32_t conf, const std::string& key) const {
  const auto it = lines_.find({conf, keyOf(key), 0});
  return it == lines_.end() ? 0 : it->seq;
}

bool FeedLedger::add(int32_t conf, int32_t seq, const std::string& key) {
  if (fd_ < 0) {
    fd_ = TFLCREATE(kLedgerName);
    if (fd_ < 0) return false;
    size_ = 0;
  }
  const std::string k = keyOf(key);
  const std::string line = std::to_string(conf) + " " + std::to_string(seq) + " " + k + "\r\n";
  const auto n = static_cast<int32_t>(line.size());
  if (TFLWRITE(fd_, size_, line.data(), n) != n) return false;
  size_ += n;
  lines_.insert({conf, k, seq});
  return true;
}

bool FeedLedger::close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  return TFLCLOSE(fd) == 0;
}
