// 32-bit numbers (record counts, block numbers) in their stored form:
// four bytes, least significant first, whatever the machine's byte order;
// number texts in character fields, right-justified.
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

bool TFNUMLEFT(const char* field, int width) {
  int i = 0;
  while (i < width && field[i] == ' ') ++i;
  const int digits = i;
  while (i < width && field[i] >= '0' && field[i] <= '9') ++i;
  if (i == digits || i == width) return false;  // no number, or right-justified
  while (i < width && field[i] == ' ') ++i;
  return i == width;
}

void TFNUMRIGHT(char* field, int width) {
  if (!TFNUMLEFT(field, width)) return;
  int end = width;
  while (field[end - 1] == ' ') --end;
  const int shift = width - end;
  for (int i = end - 1; i >= 0; --i) field[i + shift] = field[i];
  for (int i = 0; i < shift; ++i) field[i] = ' ';
}
