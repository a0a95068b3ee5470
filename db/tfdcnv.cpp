// Records and the caller's record structures; form images (TFDREC2FORM,
// TFDFORM2REC).
//
// Record structure: one member per field in descriptor order, each directly
// after the one before (no padding):
//   C  width + 1 bytes, NUL-terminated text
//   D  4 bytes, Julian day number, 0 = no date     stored as yyyymmdd / blanks
//   L  1 byte, 0 false, else true                  stored as 'T' / 'F'
//   M  4 bytes, memo block number, 0 = none        stored as "%8ld", blank-padded
//   N  8 bytes, IEEE double                        stored as "%*.*lf"
// A field of another type has no member; its bytes in the record are kept.
// Numbers are formatted and read without regard to the locale, so that the
// stored text is always what dBASE readers expect.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "db/tferr.h"
#include "db/tftable.h"

namespace {

void storeText(char* field, int width, const char* text, size_t len) {
  memset(field, ' ', width);
  tfCopyBytes(field, text, len < static_cast<size_t>(width) ? len : width);
}

// The field's bytes as a NUL-terminated text (width is at most 255).
void fieldText(const char* field, int width, char* out) {
  tfCopyBytes(out, field, width);
  out[width] = '\0';
}

int32_t readLong(const char* text) {
  while (*text == ' ') ++text;
  if (*text == '+') ++text;
  long long v = 0;
  const char* end = text + strlen(text);
  std::from_chars(text, end, v);
  return static_cast<int32_t>(v);
}

double readDouble(const char* text) {
  while (*text == ' ') ++text;
  if (*text == '+') ++text;
  double v = 0;
  const char* end = text + strlen(text);
  std::from_chars(text, end, v, std::chars_format::general);
  return v;
}

}  // namespace

int TFMEMBERSIZE(const TfField& f) {
  switch (f.type) {
    case 'C': return f.width + 1;
    case 'D': return 4;
    case 'L': return 1;
    case 'M': return 4;
    case 'N': return 8;
    default: return 0;
  }
}

void TFSTRUCT2REC(TfTableState& s, const void* rec) {
  const char* m = static_cast<const char*>(rec);
  char* r = s.rec.data() + 1;
  char text[320];
  for (const TfField& f : s.fields) {
    const int w = f.width;
    switch (f.type) {
      case 'C':
        storeText(r, w, m, strnlen(m, w));
        break;
      case 'D': {
        int32_t v;
        memcpy(&v, m, 4);
        char ymd[8];
        memset(ymd, ' ', 8);
        if (v != 0) {
          const std::string mdy = TFDATE2CHR(v);  // mm/dd/yyyy
          if (mdy.size() == 10) {
            memcpy(ymd, mdy.data() + 6, 4);
            memcpy(ymd + 4, mdy.data(), 2);
            memcpy(ymd + 6, mdy.data() + 3, 2);
          }
        }
        storeText(r, w, ymd, 8);
        break;
      }
      case 'L':
        storeText(r, w, *m ? "T" : "F", 1);
        break;
      case 'M': {
        int32_t v;
        memcpy(&v, m, 4);
        // As "%8ld" gives it: right-justified in at least 8 characters.
        char digits[16];
        const auto res = std::to_chars(digits, digits + sizeof digits, v);
        const auto len = static_cast<size_t>(res.ptr - digits);
        const size_t pad = len < 8 ? 8 - len : 0;
        memset(text, ' ', pad);
        memcpy(text + pad, digits, len);
        storeText(r, w, text, pad + len);
        break;
      }
      case 'N': {
        double v;
        memcpy(&v, m, 8);
        char digits[700];  // room for any double at 255 decimals
        auto res = std::to_chars(digits, digits + sizeof digits, v,
                                 std::chars_format::fixed, f.decimals);
        size_t len = res.ec == std::errc() ? static_cast<size_t>(res.ptr - digits) : 0;
        if (len < static_cast<size_t>(w)) {  // right-justified in the width
          memset(r, ' ', w - len);
          memcpy(r + (w - len), digits, len);
        } else {
          storeText(r, w, digits, len);
        }
        break;
      }
      default:
        break;
    }
    m += TFMEMBERSIZE(f);
    r += w;
  }
}

void TFREC2STRUCT(TfTableState& s, void* rec) {
  char* m = static_cast<char*>(rec);
  const char* r = s.rec.data() + 1;
  char text[260];
  for (const TfField& f : s.fields) {
    const int w = f.width;
    switch (f.type) {
      case 'C':
        tfCopyBytes(m, r, w);
        m[w] = '\0';
        break;
      case 'D': {
        int32_t v = 0;
        if (w >= 8 && strspn(r, " ") < 8) {
          char mdy[11] = {r[4], r[5], '/', r[6], r[7], '/', r[0], r[1], r[2], r[3], '\0'};
          v = TFCHR2DATE(mdy);
        }
        memcpy(m, &v, 4);
        break;
      }
      case 'L':
        *m = (w > 0 && (r[0] == 'T' || r[0] == 'Y')) ? 1 : 0;
        break;
      case 'M': {
        fieldText(r, w, text);
        int32_t v = readLong(text);
        memcpy(m, &v, 4);
        break;
      }
      case 'N': {
        fieldText(r, w, text);
        double v = readDouble(text);
        memcpy(m, &v, 8);
        break;
      }
      default:
        break;
    }
    m += TFMEMBERSIZE(f);
    r += w;
  }
}

int16_t TFDREC2FORM(int16_t hdl, char* form, const void* rec, int size) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_REC2FORM_HANDLE;
    return -1;
  }
  if (!form || !rec || size <= 0) return 0;
  memset(form, 0, size);
  const char* m = static_cast<const char*>(rec);
  int at = 0;
  for (const TfField& f : s->fields) {
    if (f.type == 'C') {
      const int w = f.width;
      if (at + w + 1 > size) break;  // the image ends here
      char* slot = form + at;
      size_t n = strnlen(m, w);
      memcpy(slot, m, n);
      slot[n] = '\0';
      while (n > 0 && static_cast<unsigned char>(slot[n - 1]) <= 32) slot[--n] = '\0';
      at += w + 1;
    }
    m += TFMEMBERSIZE(f);
  }
  return 0;
}

int16_t TFDFORM2REC(int16_t hdl, void* rec, const char* form) {
  TfTableState* s = TFTABLE(hdl);
  if (!s) {
    TfErr = TFE_FORM2REC_HANDLE;
    return -1;
  }
  if (!form || !rec) return 0;
  char* m = static_cast<char*>(rec);
  const char* slot = form;
  for (const TfField& f : s->fields) {
    if (f.type == 'C') {
      const int w = f.width;
      size_t n = strnlen(slot, w);
      memcpy(m, slot, n);
      memset(m + n, 0, w - n);
      slot += w + 1;
    }
    m += TFMEMBERSIZE(f);
  }
  return 0;
}
