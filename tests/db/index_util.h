// Helpers for the index tests: stored numbers and node entries read straight
// from the file bytes, and news-style keys.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/file_bytes.h"

namespace idx {

inline int32_t le32(const kvtest::Bytes& b, size_t at) {
  return static_cast<int32_t>(uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 |
                              uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24);
}
inline int le16(const kvtest::Bytes& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }
inline void put32(kvtest::Bytes& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(uint32_t(v) >> (8 * i));
}

// One entry of a node in the file: block, entry index from 1, entry size.
struct Entry {
  int32_t child;
  int32_t recno;
  std::string key;
  uint8_t after;  // the byte after the key
};
inline Entry entryAt(const kvtest::Bytes& f, int block, int i, int keyLen) {
  const size_t at = 512 * size_t(block) + 4 + size_t(i - 1) * (keyLen + 9);
  Entry e;
  e.child = le32(f, at);
  e.recno = le32(f, at + 4);
  e.key.assign(reinterpret_cast<const char*>(f.data() + at + 8), keyLen);
  e.after = f.at(at + 8 + keyLen);
  return e;
}
inline int countAt(const kvtest::Bytes& f, int block) { return f.at(512 * size_t(block)); }

// News-style key: two numbers right-justified in 4 characters each.
inline std::string newsKey(int conf, int seq) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4d%4d", conf, seq);
  return buf;
}

}  // namespace idx
