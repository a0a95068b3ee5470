// Terminal input of any shape decodes without crashing, always to keys the
// program knows, and nothing stays stuck once the short wait has run out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "screen/platform/key_decoder.h"

namespace {

// Every key handed out is a real key code (0 is no key at all).
void drain(scr::KeyDecoder& d) {
  while (auto k = d.next())
    if (*k == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  scr::KeyDecoderConfig cfg;
  cfg.backspace = (data[0] & 1) ? 0x08 : 0x7F;
  // A terminal whose codeset is not UTF-8: single bytes above 127, some of
  // which stand for nothing.
  if (data[0] & 2) {
    cfg.utf8 = false;
    for (std::size_t b = 0; b < cfg.high.size(); ++b)
      cfg.high[b] = (data[0] & 4) && b % 3 == 0 ? 0 : static_cast<uint8_t>(0x80 + b);
  }
  scr::KeyDecoder d(cfg);
  // Split the input into reads at the positions the input itself names.
  std::size_t i = 1;
  while (i < size) {
    std::size_t n = 1 + data[i] % 16;
    ++i;
    if (i + n > size) n = size - i;
    d.feed(reinterpret_cast<const char*>(data + i), n);
    i += n;
    drain(d);
    if (n % 3 == 0) d.expire();
  }
  d.expire();
  drain(d);
  if (d.pending()) std::abort();
  return 0;
}
