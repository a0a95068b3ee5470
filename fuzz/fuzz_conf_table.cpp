// Arbitrary bytes as the conference table and index files (the first
// two bytes, little-endian, give the table's length): opening it for the picker must fail
// cleanly or list what it can, never crash.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "settings/conf_pick.h"
#include "settings/conf_table.h"

namespace {

void put(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

const std::string& scratch() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/kvfuzz_conf.XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (::chdir(scratch().c_str()) != 0) return 0;
  if (size < 2) return 0;
  const size_t rest = size - 2;
  size_t split = static_cast<size_t>(data[0] | data[1] << 8);
  if (split > rest) split = rest;
  put("KORVELAN.dbf", data + 2, split);
  put("KORVELAN.ndx", data + 2 + split, rest - split);
  auto list = CONFENTRIES();
  for (const auto& e : list) {
    if (e.text.size() > 80) __builtin_trap();
  }
  ConfFiles f;
  if (OPENCONF(f)) {
    ConfRec r {};
    FINDCONF(f, "   1", r);
    CLOSECONF(f);
  }
  return 0;
}
