// Opens and reads a table with its memo file built from the input:
// byte 0-1 give the length of the table file's part, the rest is the memo
// file. Every record is read, every memo text behind an M field is measured
// and read, then a record is appended, one deleted and a text stored.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "db/tfslot.h"

namespace {

void writeFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = fopen(name, "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

// A scratch directory without a '.' in its path (the layer cuts names at
// the first one). The current directory is left alone for libFuzzer's own
// relative paths.
char scratchDir[] = "/tmp/fuzztableXXXXXX";

void removeScratch() {
  const std::string base = std::string(scratchDir) + "/F";
  unlink((base + ".dbf").c_str());
  unlink((base + ".dbt").c_str());
  rmdir(scratchDir);
}

const char* scratch() {
  static bool made = false;
  if (!made) {
    if (!mkdtemp(scratchDir)) abort();
    atexit(removeScratch);
    made = true;
  }
  return scratchDir;
}

size_t memberSize(const TfField& f) {
  switch (f.type) {
    case 'C': return f.width + 1u;
    case 'D': case 'M': return 4;
    case 'L': return 1;
    case 'N': return 8;
    default: return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string base = std::string(scratch()) + "/F";
  size_t split = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
  writeFile((base + ".dbf").c_str(), data + 2, split);
  writeFile((base + ".dbt").c_str(), data + 2 + split, size - 2 - split);

  int16_t h = TFDOPEN(base.c_str());
  if (h < 0) return 0;
  const std::vector<TfField> fields = TFTABLE(h)->fields;
  size_t recSize = 0;
  for (const TfField& f : fields) recSize += memberSize(f);
  std::vector<char> rec(recSize + 1);
  std::vector<char> text(30001);
  int32_t count = TFDRECCOUNT(h);
  for (int32_t no = 0; no <= count + 1 && no < 64; ++no) {
    if (TFDREAD(h, no, rec.data()) < 0) continue;
    const char* m = rec.data();
    for (const TfField& f : fields) {
      if (f.type == 'M') {
        int32_t block;
        memcpy(&block, m, 4);
        int16_t len = 0;
        if (TFDMEMOLEN(h, block, &len) == 0) TFDMEMOREAD(h, block, text.data());
      }
      m += memberSize(f);
    }
  }
  size_t formSize = 1;  // a form image holds a slot of width + 1 per C field
  for (const TfField& f : fields)
    if (f.type == 'C') formSize += f.width + 1u;
  std::vector<char> form(formSize);
  TFDREC2FORM(h, form.data(), rec.data(), int(form.size()));
  TFDFORM2REC(h, rec.data(), form.data());
  int32_t no = TFDNEWREC(h);
  if (no > 0) TFDWRITE(h, no, rec.data(), TF_LIVE);
  if (count > 0) TFDDELREC(h, 1);
  int32_t block = 0;
  TFDMEMOWRITE(h, &block, "a stored text\n\x1a");
  TFDCLOSE(h);
  return 0;
}
