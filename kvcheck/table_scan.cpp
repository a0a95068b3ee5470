/*
 * Takes a table file's bytes apart into header numbers, field descriptors and a count of complete
 * records, and measures them against the file's length. SCANTABLE tests each number before using
 * it as an offset or divisor and returns early, with usable false, once the rest could not be
 * read. Too few or too many bytes for the records is only a finding, and the table stays usable.
 * The result points into the DataFile's bytes, so that object must outlive it. TABLEEXTENT does
 * the length sum from the first bytes alone, and LAYOUTIS compares the fields found with an
 * expected layout.
 */
#include "kvcheck/table_scan.h"

#include <strings.h>

#include <cstring>

namespace kvc {

namespace {

constexpr std::size_t kHeader = 32;
constexpr std::size_t kDesc = 32;
constexpr uint8_t kDescEnd = 0x0D;

}  // namespace

// Where two fields share a name, the first in descriptor order is returned.
const TableField* TableScan::field(const char* name) const {
  for (const TableField& f : fields)
    if (::strcasecmp(f.name.c_str(), name) == 0) return &f;
  return nullptr;
}

uint64_t TABLEEXTENT(const std::vector<uint8_t>& head) {
  if (head.size() < kHeader) return UINT64_MAX;
  const uint64_t count = le32(&head[4]);
  const uint64_t hdrLen = le16(&head[8]);
  const uint64_t recLen = le16(&head[10]);
  // In 64 bits the sum cannot overflow, as the product stays below 2^48. A header length of 97
  // with 10 records of 50 bytes gives 597, and READDATAFILE then reads at most 598.
  return hdrLen + count * recLen;
}

TableScan SCANTABLE(const DataFile& file, std::vector<std::string>& findings) {
  TableScan t;
  const std::vector<uint8_t>& b = file.bytes;
  const std::string& name = file.name;
  if (b.size() < kHeader) {
    findings.push_back(name + ": the file is " + std::to_string(b.size()) +
                       " bytes, too short for a table header");
    return t;
  }
  t.data = b.data();
  t.version = b[0];
  // A stored count of 2^31 or more turns negative here and is refused below.
  t.count = static_cast<int32_t>(le32(&b[4]));
  t.hdrLen = le16(&b[8]);
  t.recLen = le16(&b[10]);
  if (t.version != 0x03 && t.version != 0x83) {
    char v[8];
    std::snprintf(v, sizeof v, "0x%02X", t.version);
    findings.push_back(name + ": version byte " + v + " is not that of a dBASE III table");
    return t;
  }
  // The header length must leave room for at least one byte after the fixed 32. A record has at
  // least its flag byte, and a zero length would also break the division further down.
  if (t.count < 0 || t.hdrLen < kHeader + 1 || t.recLen < 1) {
    findings.push_back(name + ": the header's numbers cannot describe a table (" +
                       std::to_string(t.count) + " records, header length " +
                       std::to_string(t.hdrLen) + ", record length " +
                       std::to_string(t.recLen) + ")");
    return t;
  }
  // From here on, each offset below hdrLen lies inside the bytes read, which the descriptor loop
  // relies on.
  if (b.size() < t.hdrLen) {
    findings.push_back(name + ": the file is " + std::to_string(b.size()) +
                       " bytes, shorter than its header length " + std::to_string(t.hdrLen));
    return t;
  }

  int used = 1;  // the flag byte
  // Ends at the end mark or, if there is none, where no whole descriptor fits before hdrLen.
  // Offsets are running sums: widths 8 and 20 give offsets 1 and 9 and leave used at 29.
  for (std::size_t at = kHeader; at + kDesc <= t.hdrLen; at += kDesc) {
    if (b[at] == kDescEnd) break;
    TableField f;
    char fname[11] = {};
    // Ten bytes at most, so the eleventh of fname stays NUL and ends a name that fills its place.
    std::memcpy(fname, &b[at], 10);
    f.name = fname;
    f.type = static_cast<char>(b[at + 11]);
    f.width = b[at + 16];
    f.offset = used;
    used += f.width;
    t.fields.push_back(f);
  }
  // Keeps each field inside its record, so a reader can use offset and width without a further
  // test. Unused bytes at a record's end are accepted.
  if (t.fields.empty() || used > t.recLen) {
    findings.push_back(name + ": the field descriptors do not fit the record length " +
                       std::to_string(t.recLen));
    return t;
  }

  const std::size_t room = b.size() - t.hdrLen;
  const std::size_t held = room / t.recLen;
  // Never more than the header counts, whatever follows. With 230 bytes of room and records of 50,
  // four are complete: a count of 10 gives held 4 and "part of one", a count of 3 gives held 3.
  t.held = held < static_cast<std::size_t>(t.count) ? static_cast<int32_t>(held) : t.count;
  if (t.held < t.count) {
    findings.push_back(name + ": the header counts " + std::to_string(t.count) +
                       " records, the file holds " + std::to_string(t.held) +
                       (room % t.recLen ? " and part of one" : "") + " (" +
                       std::to_string(b.size()) + " bytes, " +
                       std::to_string(static_cast<std::size_t>(t.hdrLen) +
                                      static_cast<std::size_t>(t.count) * t.recLen) +
                       " needed)");
  }
  // The other way: bytes past the records and their end mark are no part
  // of the table, and were not read.
  const uint64_t whole = static_cast<uint64_t>(t.hdrLen) + static_cast<uint64_t>(t.count) * t.recLen;
  // The one byte allowed is the end mark, which may also be absent: where the records end at 597,
  // lengths 597 and 598 pass and 599 is reported. The test needs file.size, since bytes may stop
  // short of it.
  if (file.size > whole + 1)
    findings.push_back(name + ": the file is " + std::to_string(file.size) +
                       " bytes, longer than the " + std::to_string(whole + 1) +
                       " its header's " + std::to_string(t.count) + " records take");
  t.usable = true;
  return t;
}

bool LAYOUTIS(const TableScan& t, const std::string& file, const TvarT* fields, int n,
              const char* what, std::vector<std::string>& findings) {
  std::string why;
  // Compared before the loop, which indexes both lists up to n.
  if (static_cast<int>(t.fields.size()) != n) {
    why = std::to_string(t.fields.size()) + " fields instead of " + std::to_string(n);
  } else {
    // Fields are matched by position, so the right fields in another order fail too. The loop
    // stops at the first difference, and only that one is told.
    for (int i = 0; i < n && why.empty(); ++i) {
      const TableField& f = t.fields[static_cast<std::size_t>(i)];
      if (::strcasecmp(f.name.c_str(), fields[i].fnam) != 0 || f.type != fields[i].ftyp ||
          f.width != fields[i].flen)
        why = "field " + std::to_string(i + 1) + " is " + f.name + " " + f.type + " " +
              std::to_string(f.width) + ", not " + fields[i].fnam + " " + fields[i].ftyp + " " +
              std::to_string(fields[i].flen);
    }
  }
  if (why.empty()) return true;
  findings.push_back(file + ": not laid out as the " + what + " (" + why + ")");
  return false;
}

}  // namespace kvc
