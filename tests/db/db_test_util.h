// Small helpers shared by the database layer's tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "support/file_bytes.h"

namespace dbtest {

inline TvarT field(const char* name, char type, uint8_t width, uint8_t dec = 0) {
  TvarT f{};
  std::strncpy(f.fnam, name, sizeof f.fnam - 1);
  f.ftyp = type;
  f.flen = width;
  f.fdec = dec;
  return f;
}

// The news table's seven fields.
inline std::vector<TvarT> newsFields() {
  return {field("Conf_Nbr", 'C', 4), field("Seq_Nbr", 'C', 4), field("Fmt_Date", 'C', 20),
          field("Title", 'C', 50),   field("Time", 'C', 11),    field("Include", 'L', 1),
          field("Text", 'M', 8)};
}

// The bytes of the news table, memo file and index, to compare whole.
struct NewsSnapshot {
  kvtest::Bytes files[3];
  bool operator==(const NewsSnapshot&) const = default;
};

inline NewsSnapshot newsSnapshot() {
  static const char* const names[] = {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx"};
  NewsSnapshot s;
  for (int i = 0; i < 3; ++i) s.files[i] = kvtest::readFile(names[i]);
  return s;
}

// Stores one news item as kvintake does: the text (ended by the end mark)
// in the memo file, a record number, the key, the record. Its record
// number, or -1 when a step failed (TfErr says which); the record written
// goes to written when given (99 bytes).
inline int32_t addNewsItem(int16_t dbf, int16_t ndx, int conf, int seq, const std::string& text,
                           char* written = nullptr) {
  char rec[99] = {};
  char num[12];
  std::snprintf(num, sizeof num, "%4d", conf);
  std::memcpy(rec, num, 4);
  std::snprintf(num, sizeof num, "%4d", seq % 10000);
  std::memcpy(rec + 5, num, 4);
  std::snprintf(rec + 31, 51, "Title %d", seq);
  const std::string stored = text + "\n\x1a";
  int32_t block = 0;
  if (TFDMEMOWRITE(dbf, &block, stored.c_str()) != 0) return -1;
  std::memcpy(rec + 95, &block, 4);
  const int32_t no = TFDNEWREC(dbf);
  if (no <= 0) return -1;
  char key[9];
  std::memcpy(key, rec, 4);
  std::memcpy(key + 4, rec + 5, 4);
  key[8] = 0;
  if (TFIPUTKEY(ndx, key, no) != 0 || TFDWRITE(dbf, no, rec, TF_LIVE) != 0) return -1;
  if (written) std::memcpy(written, rec, sizeof rec);
  return no;
}

// An empty news table and index in the current directory.
inline bool createNews() {
  auto fields = newsFields();
  return TFDCREATE("NEWSTEXT", 7, fields.data()) == 0 &&
         TFICREATE("NEWSTEXT", 8, 'C', 0, "Conf_Seq") == 0;
}

inline uint32_t le32(const kvtest::Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
inline uint16_t le16(const kvtest::Bytes& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline void put32(kvtest::Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A dBASE III file image built from the layout rules, for tests that need a
// file this layer did not write: fields given as (name, type, width, dec).
struct RawField {
  std::string name;
  char type;
  uint8_t width, dec;
};
inline kvtest::Bytes rawTable(const std::vector<RawField>& fields,
                              const std::vector<std::string>& records, bool extended,
                              uint8_t version = 0x03) {
  size_t hdr = 32 + 32 * fields.size() + 1;
  size_t rec = 1;
  for (auto& f : fields) rec += f.width;
  kvtest::Bytes b(hdr, 0);
  b[0] = version;
  b[1] = 124;
  b[2] = 5;
  b[3] = 6;
  put32(b, 4, uint32_t(records.size()));
  b[8] = uint8_t(hdr);
  b[9] = uint8_t(hdr >> 8);
  b[10] = uint8_t(rec);
  b[11] = uint8_t(rec >> 8);
  if (extended) {
    b[13] = 1;
    b[16] = 'T';
    b[17] = 'F';
    put32(b, 22, uint32_t(records.size()));
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    uint8_t* d = b.data() + 32 + 32 * i;
    std::memcpy(d, fields[i].name.data(), fields[i].name.size());
    d[11] = uint8_t(fields[i].type);
    d[16] = fields[i].width;
    d[17] = fields[i].dec;
  }
  b[hdr - 1] = 0x0D;
  for (auto& r : records) {
    std::string padded = r;
    padded.resize(rec, ' ');
    b.insert(b.end(), padded.begin(), padded.end());
  }
  return b;
}

}  // namespace dbtest
