// 32-bit numbers (record counts, block numbers) in their stored form:
// four bytes, least significant first, whatever the machine's byte order.
#include "db/tfile.h"

void TFLNG2IEEE(int32_t value, unsigned char* place) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) place[i] = static_cast<unsigned char>(v >> (8 * i));
}

int32_t TFIEEE2LNG(const unsigned char* place) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | place[i];
  return static_cast<int32_t>(v);
}
