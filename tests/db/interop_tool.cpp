// Helper of the interoperability tests run by Debian's python3:
//   interop_tool write DIR       writes the table PEOPLE (with memo texts) in
//                                DIR and prints what a reader must find, as JSON
//   interop_tool read DIR NAME   reads table NAME of DIR through the layer and
//                                prints its fields and records as JSON
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "db/tfslot.h"

namespace {

std::string quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char esc[8];
      snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Day number 0 stands for a blank date and gives a bare null; any other is quoted, 12/10/1815
// becoming 1815-12-10.
std::string isoDate(int32_t jd) {
  if (jd == 0) return "null";
  std::string mdy = TFDATE2CHR(jd);  // mm/dd/yyyy
  return quote(mdy.substr(6, 4) + "-" + mdy.substr(0, 2) + "-" + mdy.substr(3, 2));
}

// Returns 1 so that a caller can pass it on as the exit status. The message goes to stderr, apart
// from the JSON on stdout.
int fail(const char* what) {
  fprintf(stderr, "%s failed, TfErr %d\n", what, TfErr);
  return 1;
}

struct Person {
  const char* name;
  const char* born;  // mm/dd/yyyy or blank
  bool active;
  std::string notes;  // as handed to the layer: lines ended by LF, then 0x1A
  double score;
  bool deleted;
};

std::string lines(const char* word, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(word) + " line " + std::to_string(i) + "\n";
  return s;
}

int writePeople() {
  // The notes vary in length around the memo file's 512-byte blocks. The 200 lines for Charles
  // Babbage make 5290 bytes, more than ten blocks; 511 letters with LF and 0x1A make 513, one byte
  // over a block, and the text after them shows whether the next one still starts in the right
  // place.
  const std::vector<Person> people = {
      {"Ada Lovelace", "12/10/1815", true, lines("analytical", 40) + "\x1a", 99.5, false},
      {"Blaise Pascal", "06/19/1623", false, "short note\n\x1a", -12.25, false},
      {"Deleted Person", "01/01/2000", true, lines("gone", 30) + "\x1a", 1.0, true},
      {"No Notes", "  /  /    ", true, "", 0.0, false},
      {"Charles Babbage", "12/26/1791", true, lines("difference engine", 200) + "\x1a", 12345.67, false},
      {"Exactly 511", "03/04/1999", false, std::string(511, 'x') + "\n\x1a", 7.0, false},
      {"After 511", "03/05/1999", false, "follows\n\x1a", 8.0, false},
  };
  TvarT fields[5] = {};
  auto set = [&](int i, const char* name, char type, uint8_t width, uint8_t dec) {
    strncpy(fields[i].fnam, name, 10);
    fields[i].ftyp = type;
    fields[i].flen = width;
    fields[i].fdec = dec;
  };
  set(0, "NAME", 'C', 20, 0);
  set(1, "BORN", 'D', 8, 0);
  set(2, "ACTIVE", 'L', 1, 0);
  set(3, "NOTES", 'M', 10, 0);
  set(4, "SCORE", 'N', 10, 2);
  if (TFDCREATE("PEOPLE", 5, fields) != 0) return fail("TFDCREATE");
  int16_t h = TFDOPEN("PEOPLE");
  if (h < 0) return fail("TFDOPEN");
  std::string json = "[";
  for (size_t i = 0; i < people.size(); ++i) {
    const Person& p = people[i];
    // The record has no padding: NAME with its NUL at 0, BORN as a day number at 21, ACTIVE at 25,
    // the memo's block number at 26 and SCORE as a double at 30, 38 bytes in all. The numbers are
    // not aligned, hence memcpy.
    char rec[21 + 4 + 1 + 4 + 8] = {};
    strncpy(rec, p.name, 20);
    int32_t born = TFCHR2DATE(p.born);
    memcpy(rec + 21, &born, 4);
    rec[25] = p.active ? 1 : 0;
    // The text is written before the record, because the record has to hold the block number this
    // call hands back.
    int32_t block = 0;
    if (TFDMEMOWRITE(h, &block, p.notes.c_str()) != 0) return fail("TFDMEMOWRITE");
    memcpy(rec + 26, &block, 4);
    memcpy(rec + 30, &p.score, 8);
    int32_t no = TFDNEWREC(h);
    if (no < 0 || TFDWRITE(h, no, rec, TF_LIVE) != 0) return fail("TFDWRITE");
    // The stored text: up to the 0x1A, without the character just before it.
    std::string stored = p.notes.substr(0, p.notes.find('\x1a'));
    if (!stored.empty() && p.notes.find('\x1a') != std::string::npos) stored.pop_back();
    if (i) json += ",";
    json += "{\"deleted\":" + std::string(p.deleted ? "true" : "false") +
            ",\"NAME\":" + quote(p.name) + ",\"BORN\":" + isoDate(born) +
            ",\"ACTIVE\":" + (p.active ? "true" : "false") + ",\"NOTES\":" + quote(stored) +
            ",\"SCORE\":" + std::to_string(p.score) + "}";
  }
  // Deleting waits until everyone is added, since person i is taken to be record i + 1, which
  // holds while records are only appended. Here it removes record 3.
  for (size_t i = 0; i < people.size(); ++i)
    if (people[i].deleted && TFDDELREC(h, int32_t(i + 1)) != 0) return fail("TFDDELREC");
  if (TFDCLOSE(h) != 0) return fail("TFDCLOSE");
  // Printed only after the close succeeded, so a failed run leaves no JSON on stdout.
  printf("%s]\n", json.c_str());
  return 0;
}

int readTable(const char* name) {
  int16_t h = TFDOPEN(name);
  if (h < 0) return fail("TFDOPEN");
  const std::vector<TfField> fields = TFTABLE(h)->fields;
  // Sizes are those of the record in memory, not the widths in the file: for PEOPLE 21 + 4 + 1 + 4
  // + 8 = 38. The loop that reads the fields must advance m by the same amounts.
  size_t size = 0;
  for (const TfField& f : fields) {
    switch (f.type) {
      case 'C': size += f.width + 1; break;
      case 'D': case 'M': size += 4; break;
      case 'L': size += 1; break;
      case 'N': size += 8; break;
    }
  }
  std::string json = "{\"fields\":[";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) json += ',';
    json += quote(fields[i].name);
  }
  json += "],\"records\":[";
  std::vector<char> rec(size + 1);
  // Room for the longest text, 30000 characters, and its NUL.
  std::vector<char> text(30001);
  const int32_t count = TFDRECCOUNT(h);
  for (int32_t no = 1; no <= count; ++no) {
    // Negative means failure, 0 a live record and above 0 a deleted one, whose fields are still
    // printed.
    int16_t deleted = TFDREAD(h, no, rec.data());
    if (deleted < 0) return fail("TFDREAD");
    json += no > 1 ? "," : "";
    json += "{\"deleted\":" + std::string(deleted ? "true" : "false");
    const char* m = rec.data();
    for (const TfField& f : fields) {
      json += ',';
      json += quote(f.name);
      json += ':';
      int32_t v;
      switch (f.type) {
        case 'C':
          json += quote(m);
          m += f.width + 1;
          break;
        case 'D':
          memcpy(&v, m, 4);
          json += isoDate(v);
          m += 4;
          break;
        case 'L':
          json += *m ? "true" : "false";
          m += 1;
          break;
        case 'M':
          memcpy(&v, m, 4);
          if (TFDMEMOREAD(h, v, text.data()) != 0) return fail("TFDMEMOREAD");
          json += quote(text.data());
          m += 4;
          break;
        case 'N': {
          double d;
          memcpy(&d, m, 8);
          char num[64];
          // Ten significant digits give 12345.67 where the writer's to_string gives 12345.670000,
          // so the two outputs agree as numbers, not as text.
          snprintf(num, sizeof num, "%.10g", d);
          json += num;
          m += 8;
          break;
        }
        default:
          json += "null";
      }
    }
    json += "}";
  }
  json += "]}";
  if (TFDCLOSE(h) != 0) return fail("TFDCLOSE");
  printf("%s\n", json.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is tested first, so argv[2] exists when chdir uses it. After that, table names are
  // relative to DIR.
  if (argc < 3 || chdir(argv[2]) != 0) {
    fprintf(stderr, "usage: interop_tool write DIR | read DIR NAME\n");
    return 2;
  }
  std::string mode = argv[1];
  if (mode == "write") return writePeople();
  if (mode == "read" && argc == 4) return readTable(argv[3]);
  fprintf(stderr, "usage: interop_tool write DIR | read DIR NAME\n");
  return 2;
}
