// Opens an index built from the input, checks its tree, walks it both ways,
// finds keys and adds and removes a few. A character index whose tree was
// sound must still be sound after the additions and removals.
// Byte 0 odd: the rest of the input is the whole file. Byte 0 even: a sound
// header is made from bytes 1-4 (key length, key type, root, next free) and
// the rest is blocks 1, 2, ... The last 8 bytes also serve as keys.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "db/tfslot.h"

namespace {

// A scratch directory without a '.' in its path (the layer cuts names at
// the first one), removed at exit.
char scratchDir[] = "/tmp/fuzzindexXXXXXX";

void removeScratch() {
  unlink((std::string(scratchDir) + "/FZ.ndx").c_str());
  rmdir(scratchDir);
}

std::string scratch() {
  static bool made = false;
  if (!made) {
    if (!mkdtemp(scratchDir)) abort();
    atexit(removeScratch);
    made = true;
  }
  return scratchDir;
}

void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(name.c_str(), "wb");
  if (!f) abort();
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

void put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(uint32_t(v) >> (8 * i));
}

std::vector<uint8_t> buildFile(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  if (data[0] & 1) return {data + 1, data + size};
  ++data;
  --size;
  std::vector<uint8_t> f(512, 0);
  if (size < 4) return f;
  const bool numeric = data[1] & 1;
  const int keyLen = numeric ? 8 : data[0] % 100 + 1;
  const int entry = keyLen + 9;
  const int32_t blocks = static_cast<int32_t>((size - 4 + 511) / 512);
  const int32_t root = 1 + data[2] % (blocks > 0 ? blocks : 1);
  const int32_t next = std::max(root + 1, blocks + 1 + data[3] % 3);
  put32(&f[0], root);
  put32(&f[4], next);
  f[12] = static_cast<uint8_t>(keyLen);
  f[14] = static_cast<uint8_t>(504 / entry);
  f[16] = numeric ? 1 : 0;
  f[18] = static_cast<uint8_t>(entry);
  f.insert(f.end(), data + 4, data + size);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string base = scratch() + "/FZ";
  writeFile(base + ".ndx", buildFile(data, size));

  const int16_t h = TFIOPEN(base.c_str());
  if (h < 0) return 0;
  // Numeric keys may be NaN, which has no order: only character trees are
  // held to staying sound.
  const bool soundBefore = TFICHECK(h) == 0 && TFINDEX(h)->keyType == 0;
  bool failed = false;
  char key[128] = {};
  char probe[128] = {};
  if (size >= 8) std::memcpy(probe, data + size - 8, 8);

  int32_t r = TFIFIRST(h, key);
  for (int i = 0; r > 0 && i < 5000; ++i) r = TFINEXT(h, key);
  r = TFILAST(h, key);
  for (int i = 0; r > 0 && i < 5000; ++i) r = TFIPREV(h, key);

  std::memcpy(key, probe, sizeof key);
  TFIFINDKEY(h, key);
  TFINEXT(h, key);
  TFIPREV(h, key);
  for (int32_t rec = 1; rec <= 40; ++rec) {
    probe[rec % 8] = static_cast<char>(probe[rec % 8] + rec);
    if (TFIPUTKEY(h, probe, rec) != 0) failed = true;
    if (rec % 3 == 0 && TFIDELKEY(h, probe, rec - 1) != 0 && TfErr != 0) failed = true;
    TFINEXT(h, key);
  }
  std::memcpy(key, probe, sizeof key);
  TFIFINDKEY(h, key);
  TFIDELKEY(h, probe, 40);
  TFIPREV(h, key);
  if (soundBefore && !failed && TFICHECK(h) != 0) abort();
  TFICLOSE(h);
  return 0;
}
