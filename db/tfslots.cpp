// Handle slots, the layer's globals, today's date and text copying.
#include <cstring>
#include <ctime>

#include "db/tfslot.h"

// Open files live in one fixed table reached by handle, and a lookup gives nullptr for a handle
// out of range, a free slot or another kind.
int16_t TfErr = 0;

TfSlot TfFile[TF_SLOTS];

// Reserves nothing: until the caller's hold() gives the slot a kind, the next call returns the
// same number.
int16_t TFGETFSTRUCT() {
  for (int16_t h = 1; h < TF_SLOTS; ++h)
    if (TfFile[h].kind() == TF_FREE) return h;
  return -1;
}

void TFPUTFSTRUCT(int16_t hdl) {
  if (hdl < 1 || hdl >= TF_SLOTS) return;
  // The fd is a plain number in the state, so this does not close the file.
  TfFile[hdl] = TfSlot{};  // frees the record buffer, field table and node buffers
}

namespace {

template <class T> T* slotAs(int16_t hdl) {
  return hdl < 1 || hdl >= TF_SLOTS ? nullptr : TfFile[hdl].as<T>();
}

}  // namespace

TfTableState* TFTABLE(int16_t hdl) { return slotAs<TfTableState>(hdl); }
TfMemoState* TFMEMO(int16_t hdl) { return slotAs<TfMemoState>(hdl); }
TfIndexState* TFINDEX(int16_t hdl) { return slotAs<TfIndexState>(hdl); }

void tfCopyBytes(void* dst, const void* src, size_t n) { std::memcpy(dst, src, n); }

void TFCOPYTEXT(char* dst, const char* src, int size) {
  if (!dst || size < 1) return;
  // One byte is kept for the NUL: size 4 cuts "ABCDE" to "ABC".
  size_t n = src ? strnlen(src, static_cast<size_t>(size) - 1) : 0;
  if (n) memcpy(dst, src, n);
  dst[n] = '\0';
}

int16_t TFGETDATE(uint8_t* month, uint8_t* day, uint8_t* year) {
  time_t now = time(nullptr);
  struct tm t {};
  gmtime_r(&now, &t);
  if (month) *month = static_cast<uint8_t>(t.tm_mon + 1);
  if (day) *day = static_cast<uint8_t>(t.tm_mday);
  // tm_year counts from 1900: 2024 is stored as 124.
  if (year) *year = static_cast<uint8_t>(t.tm_year);
  return 0;
}
