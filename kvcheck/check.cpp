/*
 * Checks a table together with its index and, where it has one, its memo file, and collects what
 * is wrong as lines of text in a report. CHECKTABLE scans the table first and stops if its layout
 * cannot be relied on; it then gathers the live records and the keys they should have. The memo
 * check follows those live records to their texts, and the index check compares the expected keys
 * with the entries found. Both append to the same findings, so the order of the calls is the order
 * of the lines.
 */
#include "kvcheck/check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "db/tfmemo.h"
#include "db/tfslot.h"
#include "kvcheck/data_file.h"
#include "kvcheck/index_scan.h"
#include "kvcheck/table_scan.h"
#include "news/news_table.h"
#include "settings/conf_rec.h"

namespace kvc {

namespace {

constexpr uint8_t kMemoEnd = 0x1A;

// A character key as TFIPUTKEY stores it: up to the first NUL, zeros after.
std::string stored(const char* text, int keyLen) {
  // The full keyLen is kept so that comparing strings also compares the padding: "AB" with a
  // length of 4 becomes A, B and two zero bytes.
  std::string k(static_cast<std::size_t>(keyLen), '\0');
  for (std::size_t i = 0; i < k.size() && text[i] != '\0'; ++i) k[i] = text[i];
  return k;
}

// A C field as the layer hands it to a record structure: its bytes with a NUL.
void fieldText(const uint8_t* record, int offset, int width, char* out) {
  std::memcpy(out, record + offset, static_cast<std::size_t>(width));
  out[width] = '\0';
}

// The offsets in at follow the order of the expected table's key fields, here conference number
// and then sequence number. Each buffer holds four characters and a NUL.
std::string newsKey(const uint8_t* record, const std::vector<int>& at) {
  char conf[5], seq[5], key[NEWS_KEYLEN + 1];
  fieldText(record, at[0], 4, conf);
  fieldText(record, at[1], 4, seq);
  NEWSKEY(conf, seq, key);
  return stored(key, NEWS_KEYLEN);
}

// The conference screen stores the Conf_Nr text of the form as the key,
// and the same text as the field.
std::string confKey(const uint8_t* record, const std::vector<int>& at) {
  char nr[CONF_KEYLEN + 1];
  fieldText(record, at[0], CONF_KEYLEN, nr);
  return stored(nr, CONF_KEYLEN);
}

std::string quotedKey(const std::string& k) { return QUOTED(k.data(), k.size()); }

// A memo field's block number: blanks, or blanks and digits.
bool memoBlock(const uint8_t* field, int width, int32_t* block) {
  int i = 0;
  while (i < width && field[i] == ' ') ++i;
  // Stays 0 when the field is all blanks, which the caller takes as a record with no text.
  int64_t n = 0;
  int digits = 0;
  for (; i < width && field[i] >= '0' && field[i] <= '9'; ++i, ++digits)
    n = n * 10 + (field[i] - '0');
  while (i < width && field[i] == ' ') ++i;
  // Anything left after the trailing blanks, such as a letter, a minus sign or a second number,
  // refuses the field and leaves *block unchanged. "  12 " gives 12, "1 2" is refused.
  if (i != width || n > INT32_MAX) return false;
  *block = static_cast<int32_t>(n);
  return true;
}

// What the headers say the files hold: a memo file ends before its next
// free block, an index before its next free block.
uint64_t memoExtent(const std::vector<uint8_t>& head) {
  // A head too short to hold the number gives the largest value, so the header then sets no bound.
  return head.size() < 4 ? UINT64_MAX : static_cast<uint64_t>(le32(head.data())) * TF_BLOCK;
}

// The index header has its root block in the first four bytes, so the next free block is read from
// offset 4.
uint64_t indexExtent(const std::vector<uint8_t>& head) {
  return head.size() < 8 ? UINT64_MAX : static_cast<uint64_t>(le32(head.data() + 4)) * TF_BLOCK;
}

// Runs after the layout check, as it goes straight to the Text field. A missing, unreadable or
// headerless memo file ends the check with one finding, since no block could be judged against it.
void checkMemo(const TableScan& t, const std::vector<int32_t>& live, TableReport& r) {
  const TableField* text = t.field("Text");
  const DataFile memo = READDATAFILE(r.expected->base, "dbt", memoExtent);
  auto add = [&](const std::string& s) { r.findings.push_back(memo.name + ": " + s); };
  if (!memo.present) {
    add("missing: the texts of the table's items are lost");
    return;
  }
  if (!memo.readable) {
    add("cannot be read (" + memo.error + ")");
    return;
  }
  const std::vector<uint8_t>& b = memo.bytes;
  const int64_t size = static_cast<int64_t>(b.size());
  if (size < 4) {
    add("the file is " + std::to_string(size) + " bytes, too short for its header");
    return;
  }
  const int32_t next = static_cast<int32_t>(le32(b.data()));
  // A stored value above INT32_MAX turns negative in the cast and is refused here too, before the
  // number is used to work out sizes.
  if (next < 1 || next > TF_MEMO_MAXBLOCK) {
    add("the header names next free block " + std::to_string(next));
    return;
  }
  // The last text before the next free block starts in block next - 1.
  const int64_t needed = next > 1 ? static_cast<int64_t>(next - 1) * TF_BLOCK + 1 : 4;
  // A wrong file size is reported but does not end the check: the texts that are there can still
  // be judged one by one. With next at 5, four whole blocks and one byte are needed; with next at
  // 1, just the 4-byte header.
  if (size < needed)
    add("the file is " + std::to_string(size) + " bytes, shorter than its next free block " +
        std::to_string(next) + " says (at least " + std::to_string(needed) + ")");
  const uint64_t most = static_cast<uint64_t>(next) * TF_BLOCK;
  if (memo.size > most)
    add("the file is " + std::to_string(memo.size) + " bytes, longer than the " +
        std::to_string(most) + " before its next free block " + std::to_string(next));

  for (int32_t recno : live) {
    const uint8_t* field = t.record(recno) + text->offset;
    const std::string rec = "record " + std::to_string(recno);
    int32_t block = 0;
    if (!memoBlock(field, text->width, &block)) {
      add(rec + ": memo field " + QUOTED(reinterpret_cast<const char*>(field),
                                         static_cast<std::size_t>(text->width)) +
          " is no block number");
      continue;
    }
    if (block == 0) continue;  // no text
    const std::string at = rec + ": memo block " + std::to_string(block);
    // A block below next can still lie outside a file that was cut short, so the start is also
    // compared with the real size before any byte is read.
    if (block >= next) {
      add(at + " is at or past the next free block " + std::to_string(next));
      continue;
    }
    const int64_t start = static_cast<int64_t>(block) * TF_BLOCK;
    if (start >= size) {
      add(at + " lies past the end of the file");
      continue;
    }
    // Readable as TFMREAD reads it: an end mark within the longest text,
    // before the free blocks where the next text will go.
    const int64_t limit = std::min<int64_t>(size, static_cast<int64_t>(next) * TF_BLOCK);
    // The scan can go one character past the longest text, which tells a text of exactly
    // TF_MEMO_MAXTEXT characters with its end mark from one that is too long. Length is tested
    // first afterwards, because pos may have reached limit at the same moment.
    int64_t pos = start;
    while (pos < limit && b[static_cast<std::size_t>(pos)] != kMemoEnd &&
           pos - start <= TF_MEMO_MAXTEXT)
      ++pos;
    if (pos - start > TF_MEMO_MAXTEXT)
      add(at + ": the text is longer than " + std::to_string(TF_MEMO_MAXTEXT) + " characters");
    else if (pos == limit)
      add(at + ": the text has no end mark before " +
          std::string(limit == size ? "the end of the file" : "the next free block"));
  }
}

// Needs r.liveKeys complete, since the index entries are compared with it in both directions: live
// records without their key, then entries that lead to the wrong place.
void checkIndex(const TableScan& t, TableReport& r) {
  const ExpectedTable& expected = *r.expected;
  // Findings added from here on, including those from SCANINDEX, mark the index as damaged at the
  // end.
  const std::size_t before = r.findings.size();
  const DataFile file = READDATAFILE(expected.base, "ndx", indexExtent);
  auto add = [&](const std::string& s) { r.findings.push_back(file.name + ": " + s); };
  if (!file.present) {
    add("missing");
  } else if (!file.readable) {
    add("cannot be read (" + file.error + ")");
  } else {
    IndexScan ix = SCANINDEX(file, r.findings);
    const uint64_t most = static_cast<uint64_t>(ix.header.nextFree) * TF_BLOCK;
    if (ix.usable && file.size > most)
      add("the file is " + std::to_string(file.size) + " bytes, longer than the " +
          std::to_string(most) + " before its next free block " + std::to_string(ix.header.nextFree));
    // With another key type or length no entry could match, so one finding replaces a complaint
    // for each record, and r.keys is not set.
    if (ix.usable && (ix.header.keyType != 0 || ix.header.keyLen != expected.keyLen)) {
      add("keys of " + std::to_string(ix.header.keyLen) + (ix.header.keyType ? " numeric" : "") +
          " bytes, not the " + std::to_string(expected.keyLen) + "-character keys of the " +
          expected.what + "'s index");
    } else if (ix.usable) {
      r.keys = static_cast<int32_t>(ix.entries.size());
      // Counts equal pairs of key and record: a sound index has 1 for each live record, 0 means
      // the key is missing and 2 that it was entered twice.
      std::map<std::pair<std::string, int32_t>, int> count;
      for (const IndexEntry& e : ix.entries) ++count[{e.key, e.recno}];
      // Points into r.liveKeys, so that vector must not grow while this map is in use.
      std::map<int32_t, const std::string*> keyOf;
      for (const LiveKey& k : r.liveKeys) keyOf[k.recno] = &k.key;

      for (const LiveKey& k : r.liveKeys) {
        const auto it = count.find({k.key, k.recno});
        const int n = it == count.end() ? 0 : it->second;
        const std::string rec =
            "record " + std::to_string(k.recno) + " (key " + quotedKey(k.key) + ")";
        if (n == 0) add(rec + " has no key");
        if (n > 1) add(rec + " has " + std::to_string(n) + " keys");
      }
      std::set<std::pair<std::string, int32_t>> told;
      for (const IndexEntry& e : ix.entries) {
        // A pair that occurs several times is described once.
        if (!told.insert({e.key, e.recno}).second) continue;
        const std::string key = "key " + quotedKey(e.key) + " names ";
        const std::string rec = "record " + std::to_string(e.recno);
        // The order of these cases matters: a key is looked up in keyOf only after the record is
        // known to be held and live, as other records have no entry there. With 10 records in the
        // header and 8 held, an entry for 11 is past the end and one for 9 is not held.
        if (e.recno < 1 || e.recno > t.count) {
          add(key + rec + ", past the end of the table (" + std::to_string(t.count) +
              " records)");
        } else if (e.recno > t.held) {
          add(key + rec + ", which the short table file does not hold");
        } else if (!t.live(e.recno)) {
          add(key + "deleted " + rec);
        } else if (*keyOf[e.recno] != e.key) {
          add(key + rec + ", whose key is " + quotedKey(*keyOf[e.recno]));
        }
      }
    }
  }
  r.indexDamaged = r.findings.size() > before;
}

}  // namespace

// A static object, because a TableReport keeps a pointer to it and reads it again when the summary
// is made.
const ExpectedTable& EXPECTEDNEWS() {
  static const ExpectedTable s{NEWS_TABLE,   "news table", TextDef, NEWS_NFIELDS,
                               NEWS_KEYLEN,  NEWS_KEYEXPR, true,    newsKey,
                               {"Conf_Nbr", "Seq_Nbr"},    {"Conf_Nbr", "Seq_Nbr"}};
  return s;
}

// Seqnc is checked for its justification like Conf_Nr, but the key is made from Conf_Nr alone.
const ExpectedTable& EXPECTEDCONF() {
  static const ExpectedTable s{CONF_TABLE,  "conference table", ConfFields, CONF_NFIELDS,
                               CONF_KEYLEN, CONF_KEYEXPR,       false,      confKey,
                               {"Conf_Nr"}, {"Conf_Nr", "Seqnc"}};
  return s;
}

// A missing table is no finding, just a report with present unset. The early returns before
// rebuildable is set leave the memo and index files unexamined.
TableReport CHECKTABLE(const ExpectedTable& expected) {
  TableReport r;
  r.expected = &expected;
  const DataFile table = READDATAFILE(expected.base, "dbf", TABLEEXTENT);
  r.present = table.present;
  if (!table.present) return r;
  if (!table.readable) {
    r.findings.push_back(table.name + ": cannot be read (" + table.error + ")");
    return r;
  }
  const TableScan t = SCANTABLE(table, r.findings);
  if (!t.usable) return r;
  if (!LAYOUTIS(t, table.name, expected.fields, expected.nFields, expected.what, r.findings))
    return r;
  r.rebuildable = true;
  r.records = t.held;

  std::vector<int> offsets;
  for (const char* f : expected.keyFields) offsets.push_back(t.field(f)->offset);
  std::vector<const TableField*> numbers;
  for (const char* f : expected.numberFields) numbers.push_back(t.field(f));
  r.tableName = table.name;
  std::vector<int32_t> live;
  // A working copy of one record, so that numbers can be moved for the key while the scanned table
  // keeps its bytes.
  std::vector<uint8_t> fixed(t.recLen);
  for (int32_t recno = 1; recno <= t.held; ++recno) {
    if (!t.live(recno)) continue;
    live.push_back(recno);
    // Numbers as other dBASE tools store them ("7   ") are found by no key
    // the programs make: named, and the key the repair gives them is used.
    std::copy_n(t.record(recno), t.recLen, fixed.begin());
    for (const TableField* f : numbers) {
      auto* field = reinterpret_cast<char*>(fixed.data() + f->offset);
      if (!TFNUMLEFT(field, f->width)) continue;
      r.findings.push_back(table.name + ": record " + std::to_string(recno) + ": " + f->name +
                           " " + QUOTED(field, static_cast<std::size_t>(f->width)) +
                           " is a number not right-justified");
      // Comes after the finding is worded, which quotes the field as stored, and before the fix is
      // saved, which takes the moved text: "7   " becomes "   7".
      TFNUMRIGHT(field, f->width);
      // The position is counted from the start of the file: header length, plus the distance from
      // record 1, plus the field's offset. With a header of 200, records of 100 and an offset of
      // 5, record 3 gives 405.
      r.numberFixes.push_back({static_cast<uint64_t>(t.record(recno) - t.record(1)) + t.hdrLen +
                                   static_cast<uint64_t>(f->offset),
                               std::string(field, static_cast<std::size_t>(f->width))});
    }
    r.liveKeys.push_back({expected.key(fixed.data(), offsets), recno});
  }
  r.live = static_cast<int32_t>(live.size());
  if (expected.memo) checkMemo(t, live, r);
  checkIndex(t, r);
  // Set after checkIndex, which assigns the flag from its own findings and would overwrite it.
  if (!r.numberFixes.empty()) r.indexDamaged = true;  // its keys follow the repaired numbers
  return r;
}

std::string SUMMARY(const TableReport& r) {
  if (!r.present) return std::string("no ") + r.expected->what;
  // The record count includes deleted ones: 12 held with 10 live reads "12 records (2 deleted)".
  // The counts are left out when the table's layout was not accepted.
  std::string s = std::string(r.expected->what) + ": ";
  if (r.rebuildable)
    s += std::to_string(r.records) + " records (" + std::to_string(r.records - r.live) +
         " deleted), " + std::to_string(r.keys) + " keys, ";
  if (r.findings.empty()) return s + "sound";
  return s + std::to_string(r.findings.size()) +
         (r.findings.size() == 1 ? " finding" : " findings");
}

}  // namespace kvc
